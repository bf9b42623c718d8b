#pragma once
// RecordWindow: the consecutive records a dataset shows, read through its cursor as needed.
#include "engine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Which way a read or a scroll goes through the cursor.
enum class Direction { Forward, Backward };

// The moves a record window makes on its cursor, each giving the engine's status.
class WindowCursor {
public:
    virtual ~WindowCursor() = default;
    virtual engine::Status toBegin() = 0;
    virtual engine::Status toEnd() = 0;
    virtual engine::Status step(Direction direction, engine::Record *record) = 0;
    virtual engine::Status skip(std::int32_t n, std::int32_t *moved, engine::Record *record) = 0;
    virtual engine::Status reread(engine::Record *record) = 0;
    virtual engine::Status seek(const engine::Bookmark &bookmark) = 0;
    virtual engine::Status compare(const engine::Bookmark &a, const engine::Bookmark &b, int *order) = 0;
};

// The window's moves as engine calls on one cursor handle.
class EngineWindowCursor final : public WindowCursor {
public:
    void setHandle(engine::CursorHandle handle) { handle_ = handle; }
    engine::Status toBegin() override;
    engine::Status toEnd() override;
    engine::Status step(Direction direction, engine::Record *record) override;
    engine::Status skip(std::int32_t n, std::int32_t *moved, engine::Record *record) override;
    engine::Status reread(engine::Record *record) override;
    engine::Status seek(const engine::Bookmark &bookmark) override;
    engine::Status compare(const engine::Bookmark &a, const engine::Bookmark &b, int *order) override;

private:
    engine::CursorHandle handle_ = 0;
};

// Up to capacity() consecutive records of a cursor, the current row and BOF/EOF among them.
class RecordWindow {
public:
    explicit RecordWindow(WindowCursor *cursor) : cursor_(cursor) {}
    RecordWindow(const RecordWindow &) = delete;
    RecordWindow &operator=(const RecordWindow &) = delete;

    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    int capacity() const { return capacity_; }
    int current() const { return current_; }
    const engine::Record &row(int index) const { return rows_[std::size_t(index)]; }
    const engine::Record &currentRecord() const { return rows_[std::size_t(current_)]; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    const engine::Record *readingRecord() const
    {
        return readRow_ >= 0 && readRow_ < size() ? &rows_[std::size_t(readRow_)] : nullptr;
    }
    // Has the dataset's fields read one row of the window, as long as it lives.
    class ReadingRow {
    public:
        ReadingRow(const RecordWindow &window, int row) : window_(window), saved_(window.readRow_)
        {
            window_.readRow_ = row;
        }
        ~ReadingRow() { window_.readRow_ = saved_; }
        ReadingRow(const ReadingRow &) = delete;
        ReadingRow &operator=(const ReadingRow &) = delete;

    private:
        const RecordWindow &window_;
        int saved_;
    };
    bool consistent() const;

    engine::Record &currentRecord() { return rows_[std::size_t(current_)]; }
    void setCurrent(int row);
    void setEnds(bool bof, bool eof) { bof_ = bof; eof_ = eof; }
    void cursorMoved() { cursorRow_ = -1; } // another moved the cursor
    void clear();
    void insertAtCurrent(engine::Record record);
    void appendLast(engine::Record record);
    void eraseCurrent();

    void setCapacity(int capacity, bool refill);
    int read(Direction direction, int count);
    void seekRow(int row);
    bool seekCurrent();
    void resyncAround(engine::Record record, bool centre);
    void resyncAtSought(bool centre);
    void readFirst();
    void readLast();
    engine::Status seekNearest(engine::Record *record);
    bool startMove(std::int64_t distance);
    std::int64_t moveBy(std::int64_t distance, int &shift);

private:
    engine::Record spareRecord();
    void release();
    void put(Direction direction, engine::Record record);
    void drop(Direction direction);
    void metEnd(Direction direction);
    int lastRow() const { return std::max(0, size() - 1); }
    std::int64_t scroll(Direction direction, std::int64_t steps, int &shift);

    WindowCursor *cursor_;
    std::vector<engine::Record> rows_;
    std::vector<engine::Record> spare_; // records the window let go of, for reading into
    int current_ = 0;
    int capacity_ = 1;
    int cursorRow_ = -1;        // the row the cursor stands on, else -1
    mutable int readRow_ = -1;  // the row a reader reads (ReadingRow), else -1
    bool bof_ = false;
    bool eof_ = false;
    engine::Record scratch_; // what a step over the window reads, kept for its storage
};
