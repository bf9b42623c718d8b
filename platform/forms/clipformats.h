#pragma once
// Clipboard format numbers: the standard ones and those registered by name for the session.
#include "sysutils.h"

#include <cstdint>

constexpr std::uint16_t CF_TEXT = 1;

// The number of the clipboard format named name, the same in every program of the user's
// desktop session (0xC000 and up); 0 when the name is empty or the registry cannot be used.
std::uint16_t RegisterClipboardFormat(const String &name);
// The MIME type a format travels under: "text/plain" for CF_TEXT, a registered format's own
// name; empty for a format that is not known.
String ClipboardFormatMimeType(std::uint16_t format);
