#pragma once
// An object's storage: its class id and named streams, kept as an OLE 2 compound file image.
#include "sysutils.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>

// A failure of the object layer's storage ("Error creating storage", "Error saving embedded object").
using EBolero = ExceptionOf<"EBolero">;

using TClassId = std::array<std::uint8_t, 16>;

// A storage of one object: which kind it is, the streams it keeps and the storages nested in
// it (those an object does not know are kept as they came, to be written back on save).
class TOleStorage {
public:
    TClassId classId{};
    std::map<String, QByteArray> streams;
    std::map<String, TOleStorage> storages;

    // The compound file image of this storage; raises EBolero "Error saving embedded object".
    QByteArray toImage() const;
    // Reads a compound file image; raises EBolero "Error creating storage" when image is no
    // compound file, nests storages deeper than 16, or holds streams that together are larger
    // than the image itself (sectors a well-formed image shares among none).
    static TOleStorage fromImage(const QByteArray &image);
};
