#pragma once
// Accelerator marks shown as rich text in Qt.
#include "sysutils.h"

#include <QString>

// Rich text showing s with "&x" underlining x and "&&" showing one ampersand.
QString accelToRichText(const String &text);
