#include "application.h"
#include "clipbrd.h"
#include "formstesting.h"
#include "qmkcbu.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One slot of a block as a program writes it: the length byte, the characters, zeros.
QByteArray slot(const String &text)
{
    // The cut to 255 characters makes the length fit its one byte. "b" becomes 1, 'b' and 254
    // zeros.
    String cut = ShortString(text);
    QByteArray bytes(256, '\0');
    bytes[0] = char(cut.size());
    std::copy(cut.begin(), cut.end(), bytes.begin() + 1);
    return bytes;
}

class CliptrioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        StartTestPlatform();
        RegisterPrivateFormat();
    }
    void SetUp() override
    {
        ASSERT_GE(QmkFormatId, 0xC000);
        QGuiApplication::clipboard()->clear();
        form = new TForm1(Application);
        form->Show();
    }
    void TearDown() override { delete form; }

    void setEdits(const String &a, const String &b, const String &c)
    {
        form->Edit1->setText(a);
        form->Edit2->setText(b);
        form->Edit3->setText(c);
    }
    std::vector<String> edits() const { return {form->Edit1->text(), form->Edit2->text(), form->Edit3->text()}; }
    // Places data as another program would: straight on the desktop clipboard.
    static void placeFromOutside(const std::vector<std::pair<QString, QByteArray>> &formats)
    {
        // The clipboard takes ownership of the object, so it is not deleted here.
        auto *mime = new QMimeData;
        for (const auto &[type, bytes] : formats)
            mime->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    static QByteArray desktopData(const QString &type) { return QGuiApplication::clipboard()->mimeData()->data(type); }

    TForm1 *form = nullptr;
};

// Checks what ReadForm loaded. Later tests rely on the starting texts Edit1, Edit2 and Edit3 to
// see that nothing was changed.
TEST_F(CliptrioTest, FormAsItsFileHoldsIt)
{
    EXPECT_EQ(form->caption(), "Form1");
    EXPECT_EQ(std::vector<int>({form->left(), form->top(), form->width(), form->height()}),
              std::vector<int>({77, 117, 435, 300}));
    EXPECT_EQ(form->Button1->caption(), "Copy");
    EXPECT_EQ(form->Button2->widget()->geometry(), QRect(104, 88, 89, 33));
    EXPECT_EQ(form->Edit3->widget()->geometry(), QRect(224, 104, 121, 24));
    EXPECT_EQ(edits(), (std::vector<String>{"Edit1", "Edit2", "Edit3"}));
    EXPECT_EQ(form->Edit1->maxLength(), 0);
    EXPECT_EQ(form->Edit1->widget()->font().pixelSize(), 13);
}

TEST_F(CliptrioTest, CopyPlacesTheCrossedBlockAndTheTextCopy)
{
    const String hundred1(100, '1'), hundred2(100, '2'), hundred3(100, '3'), long300(300, 'L');
    struct Case {
        String e1, e2, e3;
        String text;
    };
    // The text copy is cut to 255 characters as a whole. In the third case Edit1's text uses them
    // all up, so even the line breaks are lost; in the fourth, 100 + 2 + 100 + 2 = 204 leave 51
    // for Edit3.
    const Case cases[] = {
        {"", "", "", "\r\n\r\n\r\n"},
        {"a", "b", "c", "a\r\nb\r\nc\r\n"},
        {long300, "x", "", String(255, 'L')},
        {hundred1, hundred2, hundred3, hundred1 + "\r\n" + hundred2 + "\r\n" + String(51, '3')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        setEdits(c.e1, c.e2, c.e3);
        std::size_t blocksBefore = GlobalBlockCount();
        ClickControl(form->Button1);
        QByteArray block = desktopData("CF_QMK");
        // Edit2's text comes first in the block, while the text copy keeps the order of the edits.
        EXPECT_EQ(block, slot(c.e2) + slot(c.e1) + slot(c.e3));
        EXPECT_EQ(Clipboard()->asText(), c.text);
        EXPECT_EQ(desktopData("text/plain").toStdString(), c.text);
        HGLOBAL handle = Clipboard()->GetAsHandle(CF_TEXT);
        ASSERT_NE(handle, 0u);
        auto *bytes = static_cast<const char *>(GlobalLock(handle));
        // CF_TEXT ends with a zero byte, and the block may be larger than the text needs, hence
        // the test for at least size + 1.
        EXPECT_EQ(bytes[c.text.size()], '\0');
        EXPECT_GE(GlobalSize(handle), c.text.size() + 1);
        GlobalUnlock(handle);
        // The previous copy's two blocks are gone with the emptying; this copy's two remain.
        EXPECT_LE(GlobalBlockCount(), blocksBefore + 2);
    }
    // Pins the layout in plain offsets, independent of the slot helper used above: Edit2's text
    // starts at 0 and Edit1's at 256.
    QByteArray abc = slot("b") + slot("a") + slot("c");
    EXPECT_EQ(abc[0], 1);
    EXPECT_EQ(abc[1], 'b');
    EXPECT_EQ(abc[256], 1);
    EXPECT_EQ(abc[257], 'a');
}

TEST_F(CliptrioTest, CopyThenPasteGivesEveryEditItsOwnText)
{
    setEdits(String(300, 'p'), "second", "third");
    ClickControl(form->Button1);
    // Other texts in between, so the paste has to restore all three.
    setEdits("x", "y", "z");
    ClickControl(form->Button2);
    EXPECT_EQ(edits(), (std::vector<String>{String(255, 'p'), "second", "third"}));
}

TEST_F(CliptrioTest, PasteTakesAnyProgramsBlockByItsLengthBytes)
{
    // 300 bytes hold the first slot and 44 of the second: the length 200 and 43 characters. The
    // rest of the record stays zero, so the edit shows 43 of them.
    QByteArray shortBlock = slot("hello") + slot(String(200, 'k'));
    shortBlock.truncate(300);
    // The explicit 5 keeps the zero byte in the text; the edit is expected to end at it and show
    // "ab".
    QByteArray junk = slot("ab") + slot("") + slot(String("ab\0cd", 5));
    junk[3] = 'X'; // bytes behind a text's characters are ignored
    junk[4] = 'Y';
    // 768 + 232 = 1000 bytes; the paste copies no more than the first 768.
    QByteArray longBlock = slot("one") + slot("two") + slot("three") + QByteArray(232, 'Z');
    struct Case {
        const char *what;
        QByteArray block;
        std::vector<String> edits;
    };
    const Case cases[] = {
        {"300 bytes", shortBlock, {String(43, 'k'), "hello", ""}},
        {"junk and a zero byte", junk, {"", "ab", "ab"}},
        {"1000 bytes", longBlock, {"two", "one", "three"}},
        {"empty block", QByteArray(), {"", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setEdits("Edit1", "Edit2", "Edit3");
        placeFromOutside({{"CF_QMK", c.block}, {"text/plain", "other"}});
        ClickControl(form->Button2);
        EXPECT_EQ(edits(), c.edits);
    }
}

// The block holds one byte a character in Windows-1252 ('?' for a character outside it); the
// plain text beside it keeps every character. Paste reads the block as Windows-1252.
TEST_F(CliptrioTest, TheBlockIsWindows1252AndTheTextCopyKeepsEveryCharacter)
{
    String e256;
    for (int i = 0; i < 256; ++i)
        e256 += "\xc3\xa9";
    struct Case {
        String e1, e2, e3;
        QByteArray slot0, slot1, slot2; // Edit2's, Edit1's and Edit3's
        String pasted1, pasted2, pasted3;
    };
    const auto bytes = [](const char *text, int size) {
        QByteArray slot(256, '\0');
        slot.replace(0, size, QByteArray(text, size));
        return slot;
    };
    const Case cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac", "\xe6\x97\xa5\xe6\x9c\xac", "5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d \xf0\x9f\x98\x80",
         bytes("\x02??", 3), bytes("\x06" "caf\xe9 \x80", 7), bytes("\x08" "5\x80 \x93q\x94 ?", 9),
         "caf\xc3\xa9 \xe2\x82\xac", "??", "5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d ?"},
        {e256, "Zo\xc3\xab", "\xc5\x81\xc3\xb3" "d\xc5\xba", bytes("\x03Zo\xeb", 4), QByteArray(1, '\xff') + QByteArray(255, '\xe9'),
         bytes("\x04?\xf3" "d?", 5),
         e256.substr(0, 510), "Zo\xc3\xab", "?\xc3\xb3" "d?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.e1.substr(0, 10));
        setEdits("", "", "");
        TypeText(form->Edit1, c.e1);
        TypeText(form->Edit2, c.e2);
        TypeText(form->Edit3, c.e3);
        ClickControl(form->Button1);
        QByteArray block = desktopData("CF_QMK");
        ASSERT_EQ(block.size(), 768);
        EXPECT_EQ(block.left(256), c.slot0);
        EXPECT_EQ(block.mid(256, 256), c.slot1);
        EXPECT_EQ(block.mid(512), c.slot2);
        const String text = ShortString(c.e1 + "\r\n" + c.e2 + "\r\n" + c.e3 + "\r\n");
        EXPECT_EQ(desktopData("text/plain").toStdString(), text);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text.c_str())) << "the desktop's text target";

        setEdits("x", "y", "z");
        ClickControl(form->Button2);
        EXPECT_EQ(edits(), (std::vector<String>{c.pasted1, c.pasted2, c.pasted3}));
    }

    // Another program's block, in the same set.
    placeFromOutside({{"CF_QMK", bytes("\x05\x80uro!", 6) + bytes("\x05\xe9t\xe9\x85\x99", 6) + bytes("", 0)}});
    ClickControl(form->Button2);
    EXPECT_EQ(edits(), (std::vector<String>{"\xc3\xa9t\xc3\xa9\xe2\x80\xa6\xe2\x84\xa2", "\xe2\x82\xacuro!", ""}));
}

// Unlike the empty block above, which clears the edits, a missing format makes the paste return
// before it touches them.
TEST_F(CliptrioTest, PasteWithoutTheFormatChangesNothing)
{
    placeFromOutside({{"text/plain", "just text"}});
    ClickControl(form->Button2);
    EXPECT_EQ(edits(), (std::vector<String>{"Edit1", "Edit2", "Edit3"}));
}

TEST_F(CliptrioTest, CopyReplacesWhatAnotherProgramPlacedInEveryFormat)
{
    placeFromOutside({{"text/html", "<b>x</b>"}, {"application/x-other", "y"}, {"text/plain", "z"}});
    setEdits("a", "b", "c");
    ClickControl(form->Button1);
    // Sorted because the order in which formats are listed does not matter here.
    QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
    formats.sort();
    EXPECT_EQ(formats, QStringList({"CF_QMK", "text/plain"}));
}

TEST_F(CliptrioTest, CopyWhileAnotherProgramHoldsTheClipboardPlacesNothingAndLeaksNothing)
{
    placeFromOutside({{"text/plain", "before"}});
    std::size_t blocksBefore = GlobalBlockCount();
    TClipboard::setHeldByOtherProgram(true);
    // Arms an answer, so that an unexpected box would be recorded instead of holding up the test.
    auto seen = AnswerNextBox("&OK");
    ClickControl(form->Button1);
    // Released before the checks, since the setting is static and would reach into later tests.
    TClipboard::setHeldByOtherProgram(false);
    EXPECT_FALSE(seen->shown);
    EXPECT_EQ(desktopData("text/plain"), "before");
    EXPECT_EQ(GlobalBlockCount(), blocksBefore);
}

TEST_F(CliptrioTest, CopyWithoutMemoryReportsAndLeavesTheClipboard)
{
    placeFromOutside({{"text/plain", "before"}});
    std::size_t blocksBefore = GlobalBlockCount();
    // The copy allocates its block before it opens the clipboard, so this failure comes while the
    // other program's text is still untouched.
    GlobalAllocFailNext(1);
    auto seen = AnswerNextBox("&OK");
    ClickControl(form->Button1);
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "Out of memory.");
    EXPECT_EQ(desktopData("text/plain"), "before");
    EXPECT_EQ(GlobalBlockCount(), blocksBefore);
    EXPECT_EQ(edits(), (std::vector<String>{"Edit1", "Edit2", "Edit3"}));
}

} // namespace
