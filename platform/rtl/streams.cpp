#include "streams.h"

#include "qtstring.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

TFileWriteHook &writeHook()
{
    static TFileWriteHook hook;
    return hook;
}

} // namespace

void SetFileWriteHook(TFileWriteHook hook)
{
    writeHook() = std::move(hook);
}

std::int64_t THandleStream::Read(void *buffer, std::int64_t count)
{
    qint64 n = device().read(static_cast<char *>(buffer), count);
    return n < 0 ? 0 : n;
}

// Writes what the fault hook lets through; the number written, short on a fault.
std::int64_t THandleStream::Write(const void *buffer, std::int64_t count)
{
    std::int64_t allowed = count;
    if (writeHook())
        allowed = std::clamp<std::int64_t>(writeHook()(fileName_, count), 0, count);
    qint64 n = allowed > 0 ? device().write(static_cast<const char *>(buffer), allowed) : 0;
    return n < 0 ? 0 : n;
}

std::int64_t THandleStream::position() const
{
    return device().pos();
}

void THandleStream::setPosition(std::int64_t position)
{
    device().seek(position);
}

std::int64_t THandleStream::size() const
{
    return device().size();
}

struct TFileStream::Private {
    QFile file;
};

namespace {

// Opens the file by its name's bytes without waiting on it (a FIFO without a writer would
// hold the program for good), and keeps it only when it is a regular file: its descriptor,
// -1 when it cannot be opened, NotRegular for a FIFO, device, directory or the like.
constexpr int NotRegular = -2;

int openRegular(const String &fileName, int flags)
{
    int fd = ::open(fileName.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EISDIR || errno == ENXIO ? NotRegular : -1; // ENXIO: a FIFO without a reader
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

// Opens or creates the file named by fileName's bytes, exactly; fails with EFOpenError
// "Cannot open file %s" or, for fmCreate, EFCreateError "Cannot create file %s", before any
// read or write, also when the name is no regular file ("... It is not a regular file").
TFileStream::TFileStream(const String &fileName, unsigned mode) : THandleStream(fileName), d_(new Private)
{
    const bool create = mode == fmCreate;
    // Opening for writing must not create a missing file.
    int flags = create                          ? O_RDWR | O_CREAT | O_TRUNC
                : (mode & 3) == fmOpenWrite     ? O_WRONLY
                : (mode & 3) == fmOpenReadWrite ? O_RDWR
                                                : O_RDONLY;
    QIODevice::OpenMode qtMode = (flags & O_ACCMODE) == O_WRONLY ? QIODevice::WriteOnly
                                 : (flags & O_ACCMODE) == O_RDWR ? QIODevice::ReadWrite
                                                                 : QIODevice::ReadOnly;
    int fd = fileName.empty() || fileName.find('\0') != String::npos ? -1 : openRegular(fileName, flags);
    if (fd < 0 || !d_->file.open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
        bool notRegular = fd == NotRegular;
        if (fd >= 0)
            ::close(fd);
        String message = Format(create ? "Cannot create file %s" : "Cannot open file %s", {fileName});
        if (notRegular)
            message += ". It is not a regular file";
        if (create)
            throw EFCreateError(message);
        throw EFOpenError(message);
    }
}

TFileStream::~TFileStream() = default;

QFileDevice &TFileStream::device() const
{
    return d_->file;
}

struct TFileReplaceStream::Private {
    QSaveFile file;
    bool failed = false; // a write fell short: the new content is not whole
};

TFileReplaceStream::TFileReplaceStream(const String &fileName) : THandleStream(fileName), d_(new Private)
{
    d_->file.setFileName(fileNameToQt(fileName));
    // A name that exists but is no file (a directory, a device, a pipe) is not replaced.
    QFileInfo existing(d_->file.fileName());
    if ((existing.exists() && !existing.isFile()) || !d_->file.open(QIODevice::WriteOnly))
        throw EFCreateError(Format("Cannot create file %s", {fileName}));
}

// Without a commit QSaveFile removes its temporary file.
TFileReplaceStream::~TFileReplaceStream() = default;

std::int64_t TFileReplaceStream::Write(const void *buffer, std::int64_t count)
{
    std::int64_t n = THandleStream::Write(buffer, count);
    if (n < count)
        d_->failed = true;
    return n;
}

QFileDevice &TFileReplaceStream::device() const
{
    return d_->file;
}

void TFileReplaceStream::Commit()
{
    if (d_->failed || !d_->file.commit()) {
        QString reason = d_->failed || d_->file.error() == QFileDevice::NoError
                             ? QString("not all of it could be written")
                             : d_->file.errorString();
        d_->file.cancelWriting();
        throw EWriteError(Format("Cannot write file %s: %s", {fileName(), fromQt(reason)}));
    }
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
