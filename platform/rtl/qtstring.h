#pragma once
// Texts crossing between the platform's UTF-8 strings and Qt, and file names.
#include "sysutils.h"

#include <QString>

// The text as a Qt string: UTF-8 as such, a text that is not valid UTF-8 as Windows-1252.
QString toQt(const String &s);
// The Qt string as UTF-8.
String fromQt(const QString &s);
// A file name as the file system holds it (its bytes, exactly), from the name a dialog gives.
String fileNameFromQt(const QString &name);
// The file name's bytes as a Qt file name.
QString fileNameToQt(const String &name);
