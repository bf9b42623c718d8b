#pragma once
// Byte streams: files on disk and blocks in memory, read and written from a position.
#include "classes.h"

#include <cstdint>
#include <functional>
#include <memory>

using EWriteError = ExceptionOf<"EWriteError", EStreamError>;

constexpr unsigned fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002, fmCreate = 0xFFFF;

// A sequence of bytes with a current position.
class TStream : public TObject {
public:
    // Reads up to count bytes at the position; the number read.
    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    // Writes count bytes at the position; the number written.
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    virtual std::int64_t position() const = 0;
    virtual void setPosition(std::int64_t position) = 0;
    virtual std::int64_t size() const = 0;
    // Reads exactly count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void *buffer, std::int64_t count);
    // Writes exactly count bytes or raises EWriteError "Stream write error".
    void WriteBuffer(const void *buffer, std::int64_t count);
};

class QFileDevice;

// A stream over a file of the file system, read and written at its position.
class THandleStream : public TStream {
public:
    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t position() const override;
    void setPosition(std::int64_t position) override;
    std::int64_t size() const override;
    const String &fileName() const { return fileName_; }

protected:
    explicit THandleStream(String fileName) : fileName_(std::move(fileName)) {}
    virtual QFileDevice &device() const = 0;

private:
    String fileName_;
};

// A file opened (fmOpenRead, fmOpenWrite, fmOpenReadWrite) or created anew (fmCreate).
class TFileStream : public THandleStream {
public:
    TFileStream(const String &fileName, unsigned mode);
    ~TFileStream() override;

protected:
    QFileDevice &device() const override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

// A file's new content, written to a temporary file in the file's directory. Commit flushes
// it to disk and renames it over the file, which is so replaced only by a complete new one;
// destroyed without a commit (a failed save), it removes the temporary file and leaves the
// file byte for byte as it was.
class TFileReplaceStream : public THandleStream {
public:
    // Raises EFCreateError "Cannot create file %s" when the directory takes no new file or
    // the name exists and is no file that may be written.
    explicit TFileReplaceStream(const String &fileName);
    ~TFileReplaceStream() override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    // Flushes and renames over the file; raises EWriteError "Cannot write file %s: reason"
    // when a write fell short or the disk refuses the rest, and removes the temporary file.
    void Commit();

protected:
    QFileDevice &device() const override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

// The fault hook at the file boundary, for tests: consulted before each write to a file
// with the file's name and the number of bytes offered; returns how many of them the disk
// takes (fewer fail the write, as a full disk does). An empty hook takes every byte.
using TFileWriteHook = std::function<std::int64_t(const String &fileName, std::int64_t count)>;
void SetFileWriteHook(TFileWriteHook hook);

// A growable block of bytes in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(String bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t position() const override { return position_; }
    void setPosition(std::int64_t position) override;
    std::int64_t size() const override { return std::int64_t(bytes_.size()); }
    const String &bytes() const { return bytes_; }

private:
    String bytes_;
    std::int64_t position_ = 0;
};
