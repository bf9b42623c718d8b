#pragma once
// The initialisation record by which the OLE dialogs describe the object chosen, and the
// entries of the paste-special dialog's format list.
#include "clipbrd.h"

#include <QByteArray>
#include <cstdint>

class TOleKind;

// What a container needs to create an object: a new object of a kind, or the compound file
// image of an existing one (pasted embedded, or as a link).
struct TOleInitInfo {
    const TOleKind *kind = nullptr;
    QByteArray image;
    bool link = false;
};
using POleInitInfo = TOleInitInfo *;

// Frees the record and what it refers to; null does nothing.
void ReleaseOleInitInfo(POleInitInfo info);

// The storage media of a clipboard format's data.
constexpr std::uint16_t BOLE_MED_HGLOBAL = 1, BOLE_MED_STREAM = 4, BOLE_MED_STORAGE = 8;

// One entry of the paste-special dialog: the format, its name and result text ("%s" stands for
// the kind of object on the clipboard, 31 characters at most), its medium and whether it may
// be pasted as a link.
struct TBOleFormat {
    std::uint16_t fmtId = 0;
    char fmtName[32] = {};
    char fmtResultName[32] = {};
    std::uint16_t fmtMedium = 0;
    std::uint16_t fmtIsLinkable = 0;
};

// The entry for format with the medium filled in from the format: storage for "Embedded
// Object", a stream for "Link Source", a memory block for anything else.
TBOleFormat BOleFormat(std::uint16_t format, const String &name, const String &resultName, bool linkable);
