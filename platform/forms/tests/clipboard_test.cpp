#include "application.h"
#include "clipbrd.h"
#include "formstesting.h"
#include "qtstring.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <cstring>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartTestPlatform();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime().path()));
    }
    static QTemporaryDir &runtime()
    {
        static QTemporaryDir dir;
        return dir;
    }
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    // The caller gives the returned block away with SetAsHandle and does not free it, even when
    // the placement is refused.
    static HGLOBAL block(const QByteArray &bytes)
    {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::size_t(bytes.size()));
        std::memcpy(GlobalLock(h), bytes.constData(), std::size_t(bytes.size()));
        GlobalUnlock(h);
        return h;
    }
    static QByteArray bytesOf(HGLOBAL h)
    {
        // Copies the whole block, which may be larger than the size asked for; that is why the
        // tests compare only the leading bytes.
        QByteArray bytes(static_cast<const char *>(GlobalLock(h)), GlobalSize(h));
        GlobalUnlock(h);
        return bytes;
    }
};

TEST_F(ClipboardTest, RegisteredFormatsAreSharedByNameAcrossPrograms)
{
    std::uint16_t a = RegisterClipboardFormat("CF_ALPHA");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("cf_alpha"), a);
    std::uint16_t b = RegisterClipboardFormat("CF_BETA");
    EXPECT_NE(b, a);
    EXPECT_GE(b, 0xC000);
    EXPECT_EQ(ClipboardFormatMimeType(a), "CF_ALPHA");

    // Another program of the session registered a name first: this one gets the same number.
    QFile registry(runtime().path() + "/quillmark-clipboard-formats");
    ASSERT_TRUE(registry.open(QIODevice::Append));
    registry.write("D123 CF_FROM_ELSEWHERE\n");
    registry.close();
    EXPECT_EQ(RegisterClipboardFormat("CF_FROM_ELSEWHERE"), 0xD123);
    EXPECT_EQ(RegisterClipboardFormat("CF_GAMMA"), 0xD124);
    // A program that died while writing left its line unfinished: later entries still hold.
    ASSERT_TRUE(registry.open(QIODevice::Append));
    registry.write("D300 CF_UNFINISHED");
    registry.close();
    EXPECT_EQ(RegisterClipboardFormat("CF_AFTER"), 0xD301);
    EXPECT_EQ(RegisterClipboardFormat("cf_after"), 0xD301);
    EXPECT_EQ(RegisterClipboardFormat("CF_UNFINISHED"), 0xD300);

    EXPECT_EQ(RegisterClipboardFormat(""), 0);
    EXPECT_EQ(RegisterClipboardFormat("bad\nname"), 0);
    // A registry that cannot be written refuses with 0.
    QTemporaryDir broken;
    QDir(broken.path()).mkdir("quillmark-clipboard-formats");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(broken.path()));
    EXPECT_EQ(RegisterClipboardFormat("CF_NOWHERE"), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime().path()));
}

// The registry is outside input: a file planted in its place, a directory others may use, a
// second spelling or a number written twice must not let one name or one file stand for another.
TEST_F(ClipboardTest, RegistryRefusesFilesAndLinesItCannotTrust)
{
    const QString name = "/quillmark-clipboard-formats";
    QTemporaryDir session;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
    auto writeRegistry = [&](const QByteArray &text) {
        QFile registry(session.path() + name);
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        registry.write(text);
    };

    // Another spelling of a name in the file: its number, published under the file's spelling.
    writeRegistry("C010 Cf_Mixed\nC011 " + QByteArray::fromStdString(fromQt("CF_ÄPFEL")) + "\n");
    EXPECT_EQ(RegisterClipboardFormat("CF_MIXED"), 0xC010);
    EXPECT_EQ(ClipboardFormatMimeType(0xC010), "Cf_Mixed");
    EXPECT_EQ(RegisterClipboardFormat(fromQt("cf_äpfel")), 0xC011);

    // A number that a later line gives to another name stays the first name's, and no new
    // name is given a number that any line holds.
    writeRegistry("C020 CF_FIRST\nC020 CF_SECOND\nC021 CF_FIRST\n");
    EXPECT_EQ(RegisterClipboardFormat("CF_FIRST"), 0xC020);
    EXPECT_EQ(RegisterClipboardFormat("CF_SECOND"), 0xC022);
    EXPECT_EQ(RegisterClipboardFormat("CF_THIRD"), 0xC023);

    // A symbolic link in the registry's place, or something that is not a regular file, is
    // refused, and the file a link points to is left as it was.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/victim";
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("precious\n");
    }
    QFile::remove(session.path() + name);
    ASSERT_TRUE(QFile::link(target, session.path() + name));
    EXPECT_EQ(RegisterClipboardFormat("CF_LINKED"), 0);
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "precious\n");
    QFile::remove(session.path() + name);
    ASSERT_EQ(mkfifo(QFile::encodeName(session.path() + name).constData(), 0600), 0);
    EXPECT_EQ(RegisterClipboardFormat("CF_PIPED"), 0);
    QFile::remove(session.path() + name);

    // A runtime directory that others may write into is not used, as the /tmp one would not be.
    writeRegistry("C030 CF_PLANTED\n");
    ASSERT_TRUE(QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                          QFileDevice::ExeOther));
    EXPECT_EQ(RegisterClipboardFormat("CF_PLANTED"), 0);
    ASSERT_TRUE(QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    EXPECT_EQ(RegisterClipboardFormat("CF_PLANTED"), 0xC030);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime().path()));
}

TEST_F(ClipboardTest, OneOpenEmptiesOnceAndPublishesEveryFormatTogether)
{
    std::uint16_t fmt = RegisterClipboardFormat("CF_TESTBLOCK");
    TClipboard *clip = Clipboard();
    clip->Open();
    clip->SetAsHandle(fmt, block("first"));
    clip->setAsText("text");
    // Data placed during an open can be seen through HasFormat before Close.
    EXPECT_TRUE(clip->HasFormat(fmt));
    clip->Close();
    clip->Close(); // at count 0 nothing happens
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->data("CF_TESTBLOCK").left(5), "first");
    EXPECT_EQ(mime->text(), "text");

    // Each placement outside an open empties the clipboard first.
    clip->SetAsHandle(fmt, block("second"));
    // The text from the earlier open is gone, since this placement emptied the clipboard.
    EXPECT_FALSE(clip->HasFormat(CF_TEXT));
    EXPECT_EQ(bytesOf(clip->GetAsHandle(fmt)).left(6), "second");
    EXPECT_EQ(clip->GetAsHandle(CF_TEXT), 0u);
}

TEST_F(ClipboardTest, BlocksReadBackStayTheClipboardsUntilItChanges)
{
    std::uint16_t fmt = RegisterClipboardFormat("CF_TESTBLOCK");
    auto *mime = new QMimeData;
    mime->setData("CF_TESTBLOCK", QByteArray(300, 'q'));
    mime->setText(QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5"));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_TRUE(Clipboard()->HasFormat(fmt));
    std::size_t before = GlobalBlockCount();
    HGLOBAL h = Clipboard()->GetAsHandle(fmt);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(bytesOf(h).left(300), QByteArray(300, 'q'));
    EXPECT_EQ(Clipboard()->GetAsHandle(fmt), h) << "a second request made a second block";
    EXPECT_EQ(Clipboard()->asText(), "caf\xc3\xa9 \xe6\x97\xa5");
    EXPECT_EQ(GlobalBlockCount(), before + 2);
    QGuiApplication::clipboard()->setText("another program");
    EXPECT_EQ(GlobalBlockCount(), before);
    EXPECT_FALSE(Clipboard()->HasFormat(fmt));
}

TEST_F(ClipboardTest, RefusedPlacementsFreeTheBlockTheyWereGiven)
{
    std::size_t before = GlobalBlockCount();
    // Format 0 is what a failed registration returns; the block must be freed although nothing was
    // placed.
    Clipboard()->SetAsHandle(0, block("nobody's format"));
    EXPECT_EQ(GlobalBlockCount(), before);
    TClipboard::setHeldByOtherProgram(true);
    Clipboard()->setAsText("while held");
    TClipboard::setHeldByOtherProgram(false);
    EXPECT_EQ(GlobalBlockCount(), before);
    EXPECT_NE(QGuiApplication::clipboard()->text(), "while held");
}

} // namespace
