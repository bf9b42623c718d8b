#include "streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

TEST(Streams, FileCreateWriteReopenRead)
{
    QTemporaryDir dir;
    String name = (dir.path() + "/a.bin").toStdString();
    {
        // The inner scope destroys the writer before the same file is opened for reading.
        TFileStream out(name, fmCreate);
        out.WriteBuffer("hello", 5);
    }
    TFileStream in(name, fmOpenRead);
    EXPECT_EQ(in.size(), 5);
    char buf[8] = {};
    in.ReadBuffer(buf, 5);
    EXPECT_STREQ(buf, "hello");
    // The five bytes are used up, so ReadBuffer throws where Read would return a short count.
    EXPECT_THROW(in.ReadBuffer(buf, 1), EReadError);
    { TFileStream again(name, fmCreate); } // fmCreate empties an existing file
    EXPECT_EQ(TFileStream(name, fmOpenRead).size(), 0);
}

TEST(Streams, OpenAndCreateFailuresNameTheFile)
{
    QTemporaryDir dir;
    String missing = (dir.path() + "/missing.ole").toStdString();
    try {
        TFileStream s(missing, fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.message(), "Cannot open file " + missing);
    }
    EXPECT_THROW(TFileStream(missing, fmOpenWrite), EFOpenError); // opening never creates
    String noDir = (dir.path() + "/no/such.ole").toStdString();
    try {
        TFileStream s(noDir, fmCreate);
        ADD_FAILURE();
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.message(), "Cannot create file " + noDir);
    }
}

// A name is used byte for byte: no character is replaced, and ':' and '\\' are letters.
TEST(Streams, FileNamesAreUsedExactly)
{
    QTemporaryDir dir;
    const String base = QFile::encodeName(dir.path()).toStdString();
    String deep = base;
    while (deep.size() < 300)
        deep += "/" + String(40, 'd');
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(deep.c_str())));
    const String names[] = {"\xe2\x82\xacuro.ole", "\xe6\x97\xa5\xe6\x9c\xac" "2.ole", "notes 10:30.ole",
                            "a\\b.ole", "caf\xe9.ole" /* not UTF-8 */};
    for (const String &name : names) {
        for (const String &where : {base, deep}) {
            const String path = where + "/" + name;
            {
                TFileStream out(path, fmCreate);
                out.WriteBuffer("x", 1);
            }
            struct stat st;
            EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(TFileStream(path, fmOpenRead).size(), 1) << path;
            EXPECT_EQ(::unlink(path.c_str()), 0) << path;
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << "a file under another name";
}

// A FIFO, a device or a directory is refused before anything is read or written, at once.
TEST(Streams, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    const String fifo = QFile::encodeName(dir.path()).toStdString() + "/.ole";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const String dirName = QFile::encodeName(dir.path()).toStdString();
    for (const String &name : {fifo, String("/dev/null"), dirName}) {
        for (unsigned mode : {fmOpenRead, fmOpenWrite, fmOpenReadWrite}) {
            try {
                TFileStream s(name, mode);
                ADD_FAILURE() << name << " opened";
            } catch (const EFOpenError &e) {
                EXPECT_EQ(e.message(), "Cannot open file " + name + ". It is not a regular file");
            }
        }
        try {
            TFileStream s(name, fmCreate);
            ADD_FAILURE() << name << " created";
        } catch (const EFCreateError &e) {
            EXPECT_EQ(e.message(), "Cannot create file " + name + ". It is not a regular file");
        }
    }
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST(Streams, MemoryStreamGrowsAndStopsAtItsEnd)
{
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    // Position 5 lies past the three bytes written, so the next write leaves zeros at offsets 3
    // and 4.
    m.setPosition(5);
    m.WriteBuffer("z", 1);
    // The explicit length keeps the embedded zeros, at which a plain C string would end.
    EXPECT_EQ(m.bytes(), String("abc\0\0z", 6));
    m.setPosition(4);
    char buf[4];
    // Six bytes less position 4 leaves two of the four asked for.
    EXPECT_EQ(m.Read(buf, 4), 2);
}

namespace {

String readAll(const String &name)
{
    TFileStream in(name, fmOpenRead);
    String bytes(std::size_t(in.size()), '\0');
    in.ReadBuffer(bytes.data(), in.size());
    return bytes;
}

// The files a directory holds, by name.
QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(Streams, ReplaceStreamReplacesTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    String name = (dir.path() + "/doc.ole").toStdString();
    { TFileStream(name, fmCreate).WriteBuffer("old content", 11); }
    {
        TFileReplaceStream out(name);
        out.WriteBuffer("new", 3);
        EXPECT_EQ(readAll(name), "old content"); // the old file stands while the new one is written
        out.Commit();
    }
    EXPECT_EQ(readAll(name), "new");
    { TFileReplaceStream(name).WriteBuffer("dropped", 7); } // never committed
    EXPECT_EQ(readAll(name), "new");
    EXPECT_EQ(entries(dir), QStringList{"doc.ole"});
}

// A disk that fills up part-way, at each point of the save: the old file stays byte for
// byte and no temporary file is left beside it.
TEST(Streams, FullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    String name = (dir.path() + "/doc.ole").toStdString();
    { TFileStream(name, fmCreate).WriteBuffer("old content", 11); }
    for (std::int64_t room : {0, 1, 5}) {
        SCOPED_TRACE(room);
        std::int64_t left = room;
        SetFileWriteHook([&left](const String &, std::int64_t count) {
            std::int64_t taken = std::min(left, count);
            left -= taken;
            return taken;
        });
        try {
            TFileReplaceStream out(name);
            out.WriteBuffer("new!", 4);
            out.WriteBuffer("more", 4);
            out.Commit();
            ADD_FAILURE() << "the save reported success";
        } catch (const EWriteError &) {
        }
        SetFileWriteHook(nullptr);
        EXPECT_EQ(readAll(name), "old content");
        EXPECT_EQ(entries(dir), QStringList{"doc.ole"});
    }
}

TEST(Streams, ReplaceStreamRefusesWhatItMayNotReplace)
{
    QTemporaryDir dir;
    String readOnly = (dir.path() + "/ro.ole").toStdString();
    { TFileStream(readOnly, fmCreate).WriteBuffer("kept", 4); }
    QFile::setPermissions(QString::fromStdString(readOnly), QFile::ReadOwner);
    String subdir = (dir.path() + "/sub").toStdString();
    QDir(dir.path()).mkdir("sub");
    std::vector<String> refused = {subdir, (dir.path() + "/no/such.ole").toStdString()};
    if (geteuid() != 0) // the superuser may write any file
        refused.push_back(readOnly);
    for (const String &name : refused) {
        SCOPED_TRACE(name);
        try {
            TFileReplaceStream out(name);
            ADD_FAILURE();
        } catch (const EFCreateError &e) {
            EXPECT_EQ(e.message(), "Cannot create file " + name);
        }
    }
    EXPECT_EQ(readAll(readOnly), "kept");
    EXPECT_EQ(entries(dir), QStringList{"ro.ole"});
}
