/*
 * Converts text between Latin-1 byte strings and Qt's Unicode strings.
 */
#include "qtstring.h"

QString toQt(const String &s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

String fromQt(const QString &s)
{
    return s.toLatin1().toStdString();
}
