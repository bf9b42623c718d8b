#pragma once
// Texts crossing into Qt: the text conversions and accelerator marks as rich text.
#include "qtstring.h"

// Rich text showing s with "&x" underlining x and "&&" showing one ampersand.
QString accelToRichText(const String &text);
