/*
 * Moves bytes from a current position, either through a QFile or in a string that grows in memory.
 * Both kinds report a short or failed transfer as a smaller count, and the buffer functions of the
 * base class turn such a count into an exception. Reading or writing advances the position by the
 * bytes handled.
 */
#include "streams.h"

#include "qtstring.h"

#include <QFile>
#include <algorithm>
#include <cstring>

void TStream::ReadBuffer(void *buffer, std::int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

struct TFileStream::Private {
    QFile file;
};

// Opens or creates the file; fails with EFOpenError "Cannot open file %s" or, for fmCreate,
// EFCreateError "Cannot create file %s".
TFileStream::TFileStream(const String &fileName, unsigned mode) : d_(new Private), fileName_(fileName)
{
    d_->file.setFileName(toQt(fileName));
    // The whole mode is compared before the low bits are masked: 0xFFFF & 3 is 3, which would end
    // up as read-only below.
    if (mode == fmCreate) {
        if (!d_->file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(Format("Cannot create file %s", {fileName}));
        return;
    }
    QIODevice::OpenMode qtMode = (mode & 3) == fmOpenWrite       ? QIODevice::WriteOnly
                                 : (mode & 3) == fmOpenReadWrite ? QIODevice::ReadWrite
                                                                 : QIODevice::ReadOnly;
    // Opening for writing must not create a missing file.
    if (!d_->file.open(qtMode | QIODevice::ExistingOnly))
        throw EFOpenError(Format("Cannot open file %s", {fileName}));
}

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    qint64 n = d_->file.read(static_cast<char *>(buffer), count);
    // Qt reports failure as -1; returning 0 makes ReadBuffer see a short read.
    return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    qint64 n = d_->file.write(static_cast<const char *>(buffer), count);
    return n < 0 ? 0 : n;
}

std::int64_t TFileStream::position() const
{
    return d_->file.pos();
}

void TFileStream::setPosition(std::int64_t position)
{
    d_->file.seek(position);
}

std::int64_t TFileStream::size() const
{
    return d_->file.size();
}

std::int64_t TMemoryStream::Read(void *buffer, std::int64_t count)
{
    // A negative count becomes 0, and a position past the end leaves a negative remainder that
    // clamps to 0. With 10 bytes, position 8 and count 5, n is 2.
    std::int64_t n = std::clamp<std::int64_t>(size() - position_, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, std::size_t(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // The position may lie past the end; resize then fills the gap with zero bytes. With 4 bytes,
    // position 6 and count 2, the block grows to 8.
    if (position_ + count > size())
        bytes_.resize(std::size_t(position_ + count));
    std::memcpy(bytes_.data() + position_, buffer, std::size_t(count));
    position_ += count;
    return count;
}

void TMemoryStream::setPosition(std::int64_t position)
{
    position_ = std::max<std::int64_t>(position, 0);
}
