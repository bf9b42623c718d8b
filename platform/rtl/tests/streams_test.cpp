/*
 * Exercises file and memory streams by writing bytes and reading them back. The file tests use a
 * temporary directory of their own and cover the round trip, truncation and the texts of both open
 * errors. The memory test covers writing past the end and reading up to it.
 */
#include "streams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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
