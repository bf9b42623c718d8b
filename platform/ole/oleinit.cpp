/*
 * Frees initialisation records and builds paste-special entries, deriving each entry's medium by
 * comparing its format with the ids the service registered.
 */
#include "oleinit.h"

#include "oleservice.h"

#include <cstring>

void ReleaseOleInitInfo(POleInitInfo info)
{
    delete info;
}

TBOleFormat BOleFormat(std::uint16_t format, const String &name, const String &resultName, bool linkable)
{
    TBOleFormat entry;
    entry.fmtId = format;
    // The entry starts zeroed and at most 31 bytes are copied, so the last byte stays the
    // terminator; a longer name is cut.
    std::strncpy(entry.fmtName, name.c_str(), sizeof entry.fmtName - 1);
    std::strncpy(entry.fmtResultName, resultName.c_str(), sizeof entry.fmtResultName - 1);
    TOleService *ole = OleService();
    // A format of 0 is ruled out first, so it cannot match a service id that is itself 0.
    entry.fmtMedium = format != 0 && format == ole->embeddedObjectFormat() ? BOLE_MED_STORAGE
                      : format != 0 && format == ole->linkSourceFormat()   ? BOLE_MED_STREAM
                                                                           : BOLE_MED_HGLOBAL;
    entry.fmtIsLinkable = linkable ? 1 : 0;
    return entry;
}
