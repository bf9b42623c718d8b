// Every program's designed layout in the fonts that the desktop faces map to: each label's and
// button's caption fits the width its form file gives it.
#include "formstesting.h"
#include "graphics.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The caption as shown: "&x" underlines x, "&&" shows one ampersand.
QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The font of a component's properties, from the font it would take from its parent.
TFont fontOf(const QJsonObject &properties, const TFont &parent)
{
    TFont font;
    font.assign(parent);
    if (!properties.contains("Font"))
        return font;
    QJsonObject own = properties["Font"].toObject();
    if (own.contains("Name"))
        font.setName(own["Name"].toString().toStdString());
    if (own.contains("Height"))
        font.setHeight(own["Height"].toInt());
    TFontStyles style = 0;
    for (const QJsonValue &s : own["Style"].toArray())
        if (s.toString() == "fsBold")
            style |= 1u << fsBold;
    font.setStyle(style);
    return font;
}

// Checks the captions of the components under object (a form or a control holding others).
void checkCaptions(const QJsonObject &object, const TFont &font, const QString &file)
{
    for (const QJsonValue &value : object["components"].toArray()) {
        QJsonObject component = value.toObject();
        QJsonObject properties = component["properties"].toObject();
        TFont own = fontOf(properties, font);
        QString kind = component["class"].toString();
        bool label = kind == "TLabel" && !properties["WordWrap"].toBool();
        bool button = kind == "TButton" || kind == "TBitBtn";
        if ((label || button) && properties.contains("Width")) {
            QString caption = shownCaption(properties["Caption"].toString());
            // A button's text keeps clear of its bevel on either side.
            int needed = QFontMetrics(own.toQFont()).horizontalAdvance(caption) + (button ? 8 : 0);
            EXPECT_LE(needed, properties["Width"].toInt())
                << file.toStdString() << ": " << component["name"].toString().toStdString() << " \""
                << caption.toStdString() << "\" in " << own.toQFont().family().toStdString();
        }
        checkCaptions(component, own, file);
    }
}

TEST(Captions, EveryProgramsLabelsAndButtonsFitTheirDesignedWidths)
{
    StartTestPlatform();
    const QStringList files = QString(PROGRAM_FORMS).split(u'|', Qt::SkipEmptyParts);
    ASSERT_GE(files.size(), 7);
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonObject form = QJsonDocument::fromJson(file.readAll()).object();
        checkCaptions(form, fontOf(form["properties"].toObject(), TFont()), path);
    }
}

} // namespace
