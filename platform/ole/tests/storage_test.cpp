#include "oleobject.h"
#include "olestream.h"

#include "qtstring.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small valid image, which the tests below wrap in a container stream or damage.
QByteArray sampleImage()
{
    TOleStorage storage;
    storage.classId = TOleKind::findByName("Text Note")->classId();
    storage.streams["Text"] = "hello";
    return storage.toImage();
}

TEST(OleStorage, CompoundImageKeepsClassIdAndStreams)
{
    TOleStorage storage;
    storage.classId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    storage.streams["Text"] = "some text";
    storage.streams["Big"] = QByteArray(100000, 'x'); // past the small-block limit
    // A stream without bytes must still come back as an entry, because the whole maps are
    // compared.
    storage.streams["Empty"] = QByteArray();
    QByteArray image = storage.toImage();
    ASSERT_GE(image.size(), 512);
    EXPECT_EQ(image.left(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); // compound file signature

    TOleStorage back = TOleStorage::fromImage(image);
    EXPECT_EQ(back.classId, storage.classId);
    EXPECT_EQ(back.streams, storage.streams);
}

TEST(OleStorage, ImagesThatAreNoCompoundFileFailAsStorageErrors)
{
    QByteArray good = sampleImage();
    QByteArray badSectors = good;
    // Overwrites 28 bytes and leaves the signature at the start intact, so the image passes for a
    // compound file until its sector numbers are followed.
    for (int i = 0x30; i < 0x4C; ++i) // first directory and FAT sector numbers
        badSectors[i] = char(0xEE);
    // Cuts at two depths: 100 bytes end inside the 512-byte header, 600 keep the header but break
    // off in the first sector after it.
    const QByteArray cases[] = {QByteArray(), QByteArray("not a compound file"), good.left(100),
                                good.left(600), badSectors, QByteArray(4096, '\0')};
    for (const QByteArray &image : cases) {
        SCOPED_TRACE(image.size());
        // A plain EXPECT_THROW would not check the message, which must be the same for each case.
        try {
            TOleStorage::fromImage(image);
            ADD_FAILURE() << "read without failing";
        } catch (const EBolero &e) {
            EXPECT_EQ(e.message(), "Error creating storage");
        }
    }
}

// An object reads what it knows of its storage and keeps the rest, nested storages too, for
// the next save.
TEST(OleStorage, StreamsAndStoragesAnObjectDoesNotKnowAreKeptOnSave)
{
    TOleStorage note;
    note.classId = TOleKind::findByName("Text Note")->classId();
    note.streams["Text"] = "hello";
    note.streams["\x05SummaryInformation"] = QByteArray("summary", 7);
    TOleStorage& extra = note.storages["Extra"];
    extra.classId = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    extra.streams["Inner"] = QByteArray(5000, 'i');
    extra.storages["Deeper"].streams["Leaf"] = "leaf";

    std::unique_ptr<TOleObject> object = TOleKind::createFrom(TOleStorage::fromImage(note.toImage()));
    EXPECT_EQ(object->plainText(), "hello");
    TOleStorage saved = TOleStorage::fromImage(object->storage().toImage());
    EXPECT_EQ(saved.classId, note.classId);
    EXPECT_EQ(saved.streams, note.streams);
    ASSERT_EQ(saved.storages.count("Extra"), 1u);
    EXPECT_EQ(saved.storages.at("Extra").classId, extra.classId);
    EXPECT_EQ(saved.storages.at("Extra").streams, extra.streams);
    EXPECT_EQ(saved.storages.at("Extra").storages.at("Deeper").streams.at("Leaf"), "leaf");
}

TEST(OleStreamLayout, EmptyContainerIsTwelveBytes)
{
    TMemoryStream out;
    TOleStreamImage empty;
    empty.left = 0;
    empty.top = 0;
    empty.right = 421;
    empty.bottom = -2;
    WriteOleStream(out, empty);
    // Four 16-bit values and a 32-bit length, low byte first: 421 is hex 01A5, so A5 01, and -2 is
    // FE FF. The explicit 12 is needed because the text starts with a zero byte, where a C string
    // would end.
    EXPECT_EQ(out.bytes(), String("\0\0\0\0\xA5\x01\xFE\xFF\0\0\0\0", 12));
}

TEST(OleStreamLayout, ObjectIsRectangleLengthAndCompoundImage)
{
    TOleStreamImage content;
    content.left = 1;
    content.top = 2;
    content.right = 300;
    content.bottom = 200;
    content.image = sampleImage();
    TMemoryStream out;
    WriteOleStream(out, content);
    const String &bytes = out.bytes();
    ASSERT_EQ(bytes.size(), 12 + std::size_t(content.image.size()));
    // 300 is hex 012C, stored as 2C 01, and 200 is C8 00.
    EXPECT_EQ(bytes.substr(0, 8), String("\x01\0\x02\0\x2C\x01\xC8\0", 8));
    auto n = std::uint32_t(content.image.size());
    EXPECT_EQ(bytes.substr(8, 4), String({char(n), char(n >> 8), char(n >> 16), char(n >> 24)}));
    // What follows the 12 bytes is a complete compound file, readable without the container.
    TOleStorage back = TOleStorage::fromImage(QByteArray::fromStdString(bytes.substr(12)));
    EXPECT_EQ(back.streams.at("Text"), "hello");

    TMemoryStream in(bytes);
    TOleStreamImage read = ReadOleStream(in);
    EXPECT_EQ(read.right, 300);
    EXPECT_EQ(read.image, content.image);
}

TEST(OleStreamLayout, LengthOfZeroOrLessIsEmptyAndShortFilesFail)
{
    // As signed numbers these are 0, -1 and the lowest 32-bit value. The bytes after them must not
    // be taken for an image.
    for (const char *length : {"\0\0\0\0", "\xFF\xFF\xFF\xFF", "\0\0\0\x80"}) {
        TMemoryStream in(String(8, '\x07') + String(length, 4) + "trailing");
        EXPECT_TRUE(ReadOleStream(in).image.isEmpty());
    }
    // In order: nothing at all, one byte less than the header, a length of 16 with 3 bytes behind
    // it, and the largest positive length with none.
    const String shortFiles[] = {String(), String(11, '\0'), String(8, '\0') + String("\x10\0\0\0", 4) + "abc",
                                 String(8, '\0') + String("\xFF\xFF\xFF\x7F", 4)};
    for (const String &bytes : shortFiles) {
        TMemoryStream in(bytes);
        EXPECT_THROW(ReadOleStream(in), EReadError) << bytes.size();
    }
}

// A file as long as the 2 GB its header claims, sparse on disk, is refused before its image
// is read.
TEST(OleStreamLayout, ImagesBeyondTheLimitAreRefusedUnread)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/huge.ole");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8, '\0') + QByteArray("\xF0\xFF\xFF\x7F", 4));
    ASSERT_TRUE(file.resize(12 + 0x7FFFFFF0LL));
    file.close();
    TFileStream in(fromQt(file.fileName()), fmOpenRead);
    try {
        ReadOleStream(in);
        ADD_FAILURE() << "read without failing";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.message(), "The file's object image of 2147483632 bytes is larger than 268435456 bytes, the "
                               "most this program reads");
    }
    EXPECT_EQ(in.position(), 12);
}

TEST(OleKinds, EachKindStoresAndRestoresItself)
{
    // Without this an empty registry would pass, as the loop would check nothing.
    ASSERT_GE(TOleKind::all().size(), 2u);
    for (const TOleKind *kind : TOleKind::all()) {
        SCOPED_TRACE(kind->name());
        std::unique_ptr<TOleObject> object = kind->create();
        TOleStorage storage = TOleStorage::fromImage(object->storage().toImage());
        std::unique_ptr<TOleObject> back = TOleKind::createFrom(storage);
        // Compares addresses, which works because a kind is a single static object.
        EXPECT_EQ(&back->kind(), kind);
        EXPECT_EQ(back->plainText(), object->plainText());
    }
}

TEST(OleKinds, UnknownKindsAndBadContentFail)
{
    TOleStorage unknown;
    unknown.classId[0] = 0x99;
    EXPECT_THROW(TOleKind::createFrom(unknown), EBolero);

    TOleStorage sketch;
    sketch.classId = TOleKind::findByName("Sketch")->classId();
    const QByteArray badStrokes[] = {QByteArray(), QByteArray("\x01\0\0\0", 4),
                                     QByteArray("\x01\0\0\0\xFF\xFF\xFF\xFF\x01\0\x02\0", 12),
                                     QByteArray("\x01\0\0\0\0\0\0\0", 8)};
    for (const QByteArray &strokes : badStrokes) {
        sketch.streams["Strokes"] = strokes;
        EXPECT_THROW(TOleKind::createFrom(sketch), EBolero) << strokes.size();
    }
    sketch.streams["Strokes"] = QByteArray("\x01\0\0\0\x02\0\0\0\x01\0\x02\0\x10\x27\x10\x27", 16);
    EXPECT_EQ(TOleKind::createFrom(sketch)->plainText(), "Sketch of 1 stroke");
}

} // namespace
