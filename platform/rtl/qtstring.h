#pragma once
// Texts crossing between the platform's Latin-1 strings and Qt.
#include "sysutils.h"

#include <QString>

// The Latin-1 text as a Qt string.
QString toQt(const String &s);
// The Qt string as Latin-1 bytes (characters outside Latin-1 become '?').
String fromQt(const QString &s);
