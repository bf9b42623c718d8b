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

// The root storage of one object: which kind it is and the streams it keeps.
class TOleStorage {
public:
    TClassId classId{};
    std::map<String, QByteArray> streams;

    // The compound file image of this storage; raises EBolero "Error saving embedded object".
    QByteArray toImage() const;
    // Reads a compound file image; raises EBolero "Error creating storage" when image is no
    // compound file, or holds a stream that is nested or larger than the image itself.
    static TOleStorage fromImage(const QByteArray &image);
};
