#include "application.h"
#include "dialogs.h"
#include "forms.h"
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
    // The title follows from the type alone, while Cancel, Escape and the close box all have to
    // give mrCancel.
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
        // Names the pressed button in a failure, as all cases share the same checks.
        SCOPED_TRACE(c.press);
        // Must stay alive until MessageDlg returns, because dropping it withdraws the answer and
        // the box would wait on.
        auto seen = AnswerNextBox(c.press);
        EXPECT_EQ(MessageDlg("Delete \"Ann Lee\"?", c.type, {mbOK, mbCancel}, 0), c.result);
        EXPECT_EQ(seen->title, c.title);
        // The quotes come back as typed, so the recorded text is the message itself and not its
        // markup.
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

// Boxes, reports, captions and hints show every character; an accelerator mark underlines a
// whole character, also one beyond the first plane; the application's hint is cut at 255
// characters, never inside one.
TEST_F(DialogsTest, AnyTextShowsWholeInBoxesReportsCaptionsAndHints)
{
    const String text = "\xc5\x81\xc3\xb3" "d\xc5\xba &\xe6\x97\xa5\xe6\x9c\xac 5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d &\xf0\x9f\x98\x80!";
    QString shownText;
    QTimer::singleShot(20, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "qmkMessageBox" && w->isVisible()) {
                shownText = w->findChild<QLabel *>("qmkMessageText")->text();
                QTest::keyClick(w, Qt::Key_Return);
            }
    });
    MessageDlg(text, mtInformation, {mbOK}, 0);
    EXPECT_TRUE(shownText.contains(QString::fromUtf8("\xc5\x81\xc3\xb3" "d\xc5\xba <u>\xe6\x97\xa5</u>\xe6\x9c\xac 5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d <u>\xf0\x9f\x98\x80</u>!")))
        << shownText.toStdString();

    auto seen = AnswerNextBox("&OK");
    Application->ShowException(EConvertError("'\xe6\x97\xa5\xe6\x9c\xac' is not a valid integer value"));
    EXPECT_EQ(seen->text, "'\xe6\x97\xa5\xe6\x9c\xac' is not a valid integer value.");

    TForm form(nullptr);
    form.setCaption("Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(form.widget()->windowTitle(), QString::fromUtf8("Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_EQ(form.caption(), "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac");
    form.setShowHint(true);
    form.setHint("\xe2\x82\xac \xf0\x9f\x98\x80");
    EXPECT_EQ(form.widget()->toolTip(), QString::fromUtf8("\xe2\x82\xac \xf0\x9f\x98\x80"));

    String e256;
    for (int i = 0; i < 256; ++i)
        e256 += "\xc3\xa9";
    Application->setHint(e256);
    EXPECT_EQ(Application->hint(), e256.substr(0, 510));
}

TEST_F(DialogsTest, StartupFailureOfARealExecutableEndsWithCodeOneAndThreeLines)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its box without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Nobody can press a button in the child's box, so it has to be answered automatically.
    env.insert("QUILLMARK_AUTO_ANSWER", "1");
    program.setProcessEnvironment(env);
    program.start(BADFORM_PATH, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    // A crash would also end the program, so a normal exit is checked apart from the code.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    QString err = QString::fromLatin1(program.readAllStandardError());
    // The address differs between builds and runs, so any eight upper-case hex digits are
    // accepted.
    QRegularExpression lines("Exception EReadError in\nmodule forms_badform at [0-9A-F]{8}\\.\n"
                             "Form file TBADFORM: unknown class 'TNoSuchControl' of Gadget1\\.\n");
    EXPECT_TRUE(lines.match(err).hasMatch()) << err.toStdString();
    // The same report must also appear under the box's title, which the lines matched above do not
    // prove.
    EXPECT_TRUE(err.contains("Application Error\nException EReadError in")) << "the box was not shown";
}

} // namespace
