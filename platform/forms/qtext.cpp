#include "qtext.h"

#include "qtstring.h"

// Everything but the accelerator marks is escaped, so markup in a message is shown as typed.
QString accelToRichText(const String &text)
{
    const QString s = toQt(text);
    QString out;
    bool underline = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == '&' && !underline) {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += "&amp;";
                ++i;
            } else {
                underline = true;
            }
            continue;
        }
        QString piece = c == '\n' ? QString("<br>") : QString(c).toHtmlEscaped();
        if (c.isHighSurrogate() && i + 1 < s.size())
            piece += s[++i]; // a character beyond the first plane is underlined whole
        if (c == '\r')
            piece.clear();
        if (underline && c != '\n' && c != '\r')
            piece = "<u>" + piece + "</u>";
        underline = false;
        out += piece;
    }
    return "<span style=\"white-space:pre-wrap\">" + out + "</span>";
}
