#include "application.h"
#include "dialogs.h"
#include "formstesting.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartTestPlatform(); }
};

TEST_F(DialogsTest, MessageDlgTitlesButtonsAndAnswers)
{
    struct Case {
        TMsgDlgType type;
        const char *press;
        int result;
        const char *title;
    };
    const Case cases[] = {
        {mtConfirmation, "&OK", mrOk, "Confirm"},
        {mtConfirmation, "&Cancel", mrCancel, "Confirm"},
        {mtConfirmation, "Escape", mrCancel, "Confirm"},
        {mtConfirmation, "Close", mrCancel, "Confirm"},
        {mtInformation, "&OK", mrOk, "Information"},
        {mtWarning, "&OK", mrOk, "Warning"},
        {mtError, "&OK", mrOk, "Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        auto seen = AnswerNextBox(c.press);
        EXPECT_EQ(MessageDlg("Delete \"Ann Lee\"?", c.type, {mbOK, mbCancel}, 0), c.result);
        EXPECT_EQ(seen->title, c.title);
        EXPECT_EQ(seen->text, "Delete \"Ann Lee\"?");
    }
}

// Looks at the box while it is up, then presses Enter, which must take the default OK.
TEST_F(DialogsTest, BoxShowsAcceleratorsCentredAndWrappedWithOkAsDefault)
{
    QStringList captions;
    QString shownText;
    bool okDefault = false, centred = false, wrapped = false, fits = false;
    double lines = 0;
    QTimer::singleShot(20, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "qmkMessageBox" || !w->isVisible())
                continue;
            for (QPushButton *b : w->findChildren<QPushButton *>()) {
                captions << b->text();
                if (b->text() == "&OK")
                    okDefault = b->isDefault();
            }
            auto *label = w->findChild<QLabel *>("qmkMessageText");
            shownText = label->text();
            QRect screen = QGuiApplication::primaryScreen()->geometry();
            centred = (w->frameGeometry().center() - screen.center()).manhattanLength() <= 6;
            wrapped = label->wordWrap() && label->width() <= screen.width() / 2;
            // Laid out as the label lays out its text, a word wider than the label breaks too.
            QTextDocument layout;
            layout.setDefaultFont(label->font());
            layout.setDocumentMargin(0);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setDefaultTextOption(option);
            layout.setHtml(label->text());
            layout.setTextWidth(label->contentsRect().width());
            fits = layout.idealWidth() <= label->contentsRect().width();
            lines = layout.size().height() / label->fontMetrics().lineSpacing();
            QTest::keyClick(w, Qt::Key_Return);
        }
    });
    String longText = "Fish && chips for &Ann <b>now</b> " + String(300, 'w') + " end";
    EXPECT_EQ(MessageDlg(longText, mtInformation, {mbOK, mbCancel}, 0), mrOk);
    EXPECT_EQ(captions, QStringList({"&OK", "&Cancel"}));
    EXPECT_TRUE(okDefault);
    EXPECT_TRUE(centred);
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(fits);
    EXPECT_GE(lines, 2.5);
    EXPECT_TRUE(shownText.contains("Fish &amp; chips for <u>A</u>nn &lt;b&gt;now&lt;/b&gt;")) << shownText.toStdString();
}

TEST_F(DialogsTest, StartupFailureOfARealExecutableEndsWithCodeOneAndThreeLines)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLMARK_AUTO_ANSWER", "1");
    program.setProcessEnvironment(env);
    program.start(BADFORM_PATH, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    QString err = QString::fromLatin1(program.readAllStandardError());
    QRegularExpression lines("Exception EReadError in\nmodule forms_badform at [0-9A-F]{8}\\.\n"
                             "Form file TBADFORM: unknown class 'TNoSuchControl' of Gadget1\\.\n");
    EXPECT_TRUE(lines.match(err).hasMatch()) << err.toStdString();
    EXPECT_TRUE(err.contains("Application Error\nException EReadError in")) << "the box was not shown";
}

} // namespace
