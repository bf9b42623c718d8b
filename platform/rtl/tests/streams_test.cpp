#include "streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Streams, FileCreateWriteReopenRead)
{
    QTemporaryDir dir;
    String name = (dir.path() + "/a.bin").toStdString();
    {
        TFileStream out(name, fmCreate);
        out.WriteBuffer("hello", 5);
    }
    TFileStream in(name, fmOpenRead);
    EXPECT_EQ(in.size(), 5);
    char buf[8] = {};
    in.ReadBuffer(buf, 5);
    EXPECT_STREQ(buf, "hello");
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

TEST(Streams, MemoryStreamGrowsAndStopsAtItsEnd)
{
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    m.setPosition(5);
    m.WriteBuffer("z", 1);
    EXPECT_EQ(m.bytes(), String("abc\0\0z", 6));
    m.setPosition(4);
    char buf[4];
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
