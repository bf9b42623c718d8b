#pragma once
// Byte streams: files on disk and blocks in memory, read and written from a position.
#include "classes.h"

#include <cstdint>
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

// A file opened (fmOpenRead, fmOpenWrite, fmOpenReadWrite) or created anew (fmCreate).
class TFileStream : public TStream {
public:
    TFileStream(const String &fileName, unsigned mode);
    ~TFileStream() override;
    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t position() const override;
    void setPosition(std::int64_t position) override;
    std::int64_t size() const override;
    const String &fileName() const { return fileName_; }

private:
    struct Private;
    std::unique_ptr<Private> d_;
    String fileName_;
};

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
