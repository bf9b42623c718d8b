#include "qtstring.h"

#include "charset.h"

#include <QFile>

QString toQt(const String &s)
{
    if (IsUtf8(s))
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    String text = AnsiToUtf8(s);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

String fromQt(const QString &s)
{
    return s.toUtf8().toStdString();
}

String fileNameFromQt(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

QString fileNameToQt(const String &name)
{
    return QFile::decodeName(QByteArray(name.data(), qsizetype(name.size())));
}
