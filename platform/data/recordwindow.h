#pragma once
// RecordWindow: the consecutive records a dataset shows, read through its cursor as needed.
#include "engine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Which way a read or a scroll goes through the cursor.
enum class Direction { Forward, Backward };

// The moves a record window makes on its cursor: a dataset's are the engine's calls on its
// cursor handle (EngineWindowCursor). Each returns the engine's status for that call.
class WindowCursor {
public:
    virtual ~WindowCursor() = default;
    virtual engine::Status toBegin() = 0;
    virtual engine::Status toEnd() = 0;
    // The next (Forward) or prior record; AtEnd / AtBeginning past the last / first.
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

// Up to capacity() consecutive records of a cursor, one of them the current row, with the
// BOF/EOF flags of the last move. Reading costs what is shown: a move within the window reads
// nothing, a short scroll reads one record a row, a long one skips once and reads a window.
// The window remembers which row the cursor stands on, so that stepping on from there runs no
// new statement. Records it lets go of are kept to read into, reusing their storage.
// Failures other than an end raise (Check); the window then holds what it read so far.
class RecordWindow {
public:
    explicit RecordWindow(WindowCursor *cursor) : cursor_(cursor) {}
    RecordWindow(const RecordWindow &) = delete;
    RecordWindow &operator=(const RecordWindow &) = delete;

    // ---- reading (links read rows through this) ----
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    int capacity() const { return capacity_; }
    int current() const { return current_; }
    const engine::Record &row(int index) const { return rows_[std::size_t(index)]; }
    const engine::Record &currentRecord() const { return rows_[std::size_t(current_)]; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // The row a reader asked for through ReadingRow, else null.
    const engine::Record *readingRecord() const
    {
        return readRow_ >= 0 && readRow_ < size() ? &rows_[std::size_t(readRow_)] : nullptr;
    }
    // While it lives, the dataset's fields read one row of the window instead of the current
    // one; the row read before comes back also when the read raises.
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
    // What the window guarantees after each of its operations (and after eraseCurrent() once
    // it is read afresh): at most capacity() rows, the current row one of them (0 when empty),
    // the cursor's row -1 or one of them.
    bool consistent() const;

    // ---- changing the rows in place ----
    engine::Record &currentRecord() { return rows_[std::size_t(current_)]; }
    void setCurrent(int row);
    void setEnds(bool bof, bool eof) { bof_ = bof; eof_ = eof; }
    void cursorMoved() { cursorRow_ = -1; } // someone else moved the cursor
    void clear();
    void insertAtCurrent(engine::Record record);
    void appendLast(engine::Record record);
    // The current row leaves; current() may then be past the rows until a resync.
    void eraseCurrent();

    // ---- moving and reading through the cursor ----
    // Keeps capacity rows, the current one among them; refill reads what is missing around
    // them (the dataset browses).
    void setCapacity(int capacity, bool refill);
    // Reads up to count records from the cursor's position, after the last row (Forward) or
    // before the first, the current row staying on its record; the number read.
    int read(Direction direction, int count);
    // Puts the cursor on the record of row: a step from the row it stands on when that is
    // checked to reach the same record, else a seek of the bookmark.
    void seekRow(int row);
    // Seeks the current record by its bookmark; false when empty or when the seek failed.
    bool seekCurrent();
    // The cursor stands on record, just read: the window is filled around it, with it near the
    // middle (centre) or at the current row's place, and it becomes current.
    void resyncAround(engine::Record record, bool centre);
    // The same around the record the cursor was just sought to, reading it only once.
    void resyncAtSought(bool centre);
    // The first records of the cursor; BOF set, EOF set when there is none.
    void readFirst();
    // The last records of the cursor, the last current; EOF set, BOF when there is none.
    void readLast();
    // The current record is gone from the cursor: the nearest row still there is read into
    // *record and takes the current row, else the cursor's first record; AtEnd when none.
    engine::Status seekNearest(engine::Record *record);
    // Whether a move by distance does anything: not for 0, nor towards an end already flagged.
    // When it does, both flags clear.
    bool startMove(std::int64_t distance);
    // Moves the current row by distance, within the window and then through the cursor; sets
    // the flag of an end met. shift receives the rows the window moved by (> 0: towards the
    // end). The number of records moved.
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
