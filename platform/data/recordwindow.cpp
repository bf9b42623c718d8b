#include "recordwindow.h"

#include "dbcheck.h"

#include <cassert>

namespace {

engine::Status endOf(Direction direction)
{
    return direction == Direction::Forward ? engine::AtEnd : engine::AtBeginning;
}

Direction opposite(Direction direction)
{
    return direction == Direction::Forward ? Direction::Backward : Direction::Forward;
}

} // namespace

// ---- the engine's cursor --------------------------------------------------------------------
// The window's moves are the engine's calls on the dataset's cursor handle.

engine::Status EngineWindowCursor::toBegin()
{
    return engine::setToBegin(handle_);
}

engine::Status EngineWindowCursor::toEnd()
{
    return engine::setToEnd(handle_);
}

engine::Status EngineWindowCursor::step(Direction direction, engine::Record *record)
{
    return direction == Direction::Forward ? engine::getNextRecord(handle_, record)
                                           : engine::getPriorRecord(handle_, record);
}

engine::Status EngineWindowCursor::skip(std::int32_t n, std::int32_t *moved, engine::Record *record)
{
    return engine::skipRecords(handle_, n, moved, record);
}

engine::Status EngineWindowCursor::reread(engine::Record *record)
{
    return engine::getRecord(handle_, record);
}

engine::Status EngineWindowCursor::seek(const engine::Bookmark &bookmark)
{
    return engine::setToBookmark(handle_, bookmark);
}

engine::Status EngineWindowCursor::compare(const engine::Bookmark &a, const engine::Bookmark &b, int *order)
{
    return engine::compareBookmarks(handle_, a, b, order);
}

// ---- the rows -------------------------------------------------------------------------------
// A move within the window reads nothing, a short scroll one record a row, a long one skips
// once and reads a window. The window remembers which row the cursor stands on, so that
// stepping on from there runs no new statement. Failures other than an end raise (Check),
// leaving what was read so far.

// What holds after each operation (and after eraseCurrent() once the window is read afresh):
// at most capacity() rows, the current row one of them (0 when empty), the cursor's row and
// a reader's row -1 or one of them.
bool RecordWindow::consistent() const
{
    return capacity_ >= 1 && size() <= capacity_ && current_ >= 0 && current_ <= lastRow() &&
           cursorRow_ >= -1 && cursorRow_ < size() && readRow_ >= -1 && readRow_ < size();
}

void RecordWindow::setCurrent(int row)
{
    assert(row >= 0 && row <= lastRow());
    current_ = row;
}

// Empties the window, keeping its records to read the next ones into: the engine's copy of a
// record then reuses their storage instead of allocating afresh.
void RecordWindow::release()
{
    for (engine::Record &record : rows_)
        spare_.push_back(std::move(record));
    rows_.clear();
}

void RecordWindow::clear()
{
    release();
    current_ = 0;
    cursorRow_ = -1;
}

// A record to read into: one the window let go of, else a new one.
engine::Record RecordWindow::spareRecord()
{
    if (spare_.empty())
        return {};
    engine::Record record = std::move(spare_.back());
    spare_.pop_back();
    return record;
}

// Puts record, just read, at the end of the window the direction goes to; the cursor stands
// on it, and the current row stays on its record.
void RecordWindow::put(Direction direction, engine::Record record)
{
    if (direction == Direction::Forward) {
        rows_.push_back(std::move(record));
        cursorRow_ = size() - 1;
    } else {
        if (!rows_.empty())
            ++current_;
        rows_.insert(rows_.begin(), std::move(record));
        cursorRow_ = 0;
    }
}

// Lets go of the row at the end the direction goes to.
void RecordWindow::drop(Direction direction)
{
    if (direction == Direction::Forward) {
        spare_.push_back(std::move(rows_.back()));
        rows_.pop_back();
        if (cursorRow_ >= size())
            cursorRow_ = -1;
    } else {
        spare_.push_back(std::move(rows_.front()));
        rows_.erase(rows_.begin());
        current_ = std::max(0, current_ - 1);
        cursorRow_ = std::max(-1, cursorRow_ - 1);
    }
}

void RecordWindow::metEnd(Direction direction)
{
    (direction == Direction::Forward ? eof_ : bof_) = true;
}

// A new record in front of the current one becomes current; the last row may leave.
void RecordWindow::insertAtCurrent(engine::Record record)
{
    cursorRow_ = -1;
    if (rows_.empty()) {
        rows_.push_back(std::move(record));
        current_ = 0;
    } else {
        rows_.insert(rows_.begin() + current_, std::move(record));
        if (size() > capacity_)
            drop(Direction::Forward);
    }
    assert(consistent());
}

// A new record after the last row becomes current; the first row may leave.
void RecordWindow::appendLast(engine::Record record)
{
    cursorRow_ = -1;
    rows_.push_back(std::move(record));
    if (size() > capacity_)
        drop(Direction::Backward);
    current_ = size() - 1;
    assert(consistent());
}

// The current row leaves; current() may be past the rows until the window is read afresh.
void RecordWindow::eraseCurrent()
{
    cursorRow_ = -1;
    spare_.push_back(std::move(rows_[std::size_t(current_)]));
    rows_.erase(rows_.begin() + current_);
}

// ---- reading through the cursor -------------------------------------------------------------

// Keeps capacity rows, the current one among them, those after it going first; refill (the
// dataset browses) reads what is missing, after the rows and then before them.
void RecordWindow::setCapacity(int capacity, bool refill)
{
    assert(capacity >= 1);
    if (capacity == capacity_)
        return;
    capacity_ = capacity;
    while (size() > capacity && size() - 1 > current_)
        drop(Direction::Forward);
    while (size() > capacity)
        drop(Direction::Backward);
    cursorRow_ = -1;
    if (refill && !rows_.empty() && size() < capacity) {
        seekRow(size() - 1);
        read(Direction::Forward, capacity - size());
        if (size() < capacity) {
            seekRow(0);
            read(Direction::Backward, capacity - size());
        }
    }
    assert(consistent());
}

// Reads up to count records from the cursor's position, after the last row (Forward) or
// before the first, the current row staying on its record; the number read.
int RecordWindow::read(Direction direction, int count)
{
    int n = 0;
    for (; n < count; ++n) {
        engine::Record record = spareRecord();
        engine::Status status = cursor_->step(direction, &record);
        if (status == endOf(direction)) {
            cursorRow_ = -1;
            break;
        }
        Check(status);
        put(direction, std::move(record));
    }
    return n;
}

// Puts the cursor on the record of row. From another row of the window the cursor steps there (the rows between are the engine's
// read-ahead, so no statement runs), and the record reached is compared with the row's; else,
// or when it is another record, the bookmark is sought.
void RecordWindow::seekRow(int row)
{
    assert(row >= 0 && row < size());
    if (cursorRow_ == row)
        return;
    const engine::Bookmark &wanted = rows_[std::size_t(row)].bookmark;
    const int from = cursorRow_;
    cursorRow_ = -1;
    if (from >= 0) {
        std::int32_t moved = 0;
        int order = 1;
        if (cursor_->skip(row - from, &moved, &scratch_) == engine::Ok &&
            cursor_->compare(scratch_.bookmark, wanted, &order) == engine::Ok && order == 0) {
            cursorRow_ = row;
            return;
        }
    }
    Check(cursor_->seek(wanted));
    cursorRow_ = row;
}

// Seeks the current record by its bookmark, reading it together with the ones after it;
// false when empty or when the seek failed.
bool RecordWindow::seekCurrent()
{
    cursorRow_ = -1;
    if (rows_.empty())
        return false;
    return cursor_->seek(currentRecord().bookmark) == engine::Ok;
}

// The cursor stands on record, just read: the window is filled around it, with it near the
// middle (centre) or at the current row's place, and it becomes current. Forward first, from
// the record's own read-ahead; back to it and backward only when rows are missing.
void RecordWindow::resyncAround(engine::Record record, bool centre)
{
    const int before = centre ? (capacity_ - 1) / 2 : std::min(current_, capacity_ - 1);
    release();
    rows_.push_back(std::move(record));
    current_ = 0;
    cursorRow_ = 0;
    read(Direction::Forward, capacity_ - 1 - before);
    if (size() < capacity_) {
        seekRow(0);
        read(Direction::Backward, capacity_ - size());
    }
    if (size() < capacity_) {
        seekRow(size() - 1);
        read(Direction::Forward, capacity_ - size());
    }
    assert(consistent());
}

// The same around the record the cursor was just sought to, reading it once. The rows before
// come first; the seek read the record and those after it ahead, so stepping
// forward to it and on runs no statement.
void RecordWindow::resyncAtSought(bool centre)
{
    const int before = centre ? (capacity_ - 1) / 2 : std::min(current_, capacity_ - 1);
    clear();
    const int back = read(Direction::Backward, before);
    // From the first row read, or from the beginning when it came first.
    const int steps = back + (back < before ? 1 : 0);
    engine::Record record = spareRecord();
    std::int32_t moved = 0;
    Check(steps == 0 ? cursor_->reread(&record) : cursor_->skip(steps, &moved, &record));
    rows_.push_back(std::move(record));
    current_ = back;
    cursorRow_ = back;
    read(Direction::Forward, capacity_ - size());
    if (size() < capacity_) {
        seekRow(0);
        read(Direction::Backward, capacity_ - size());
    }
    assert(consistent());
}

// The first records of the cursor; BOF set, EOF set when there is none.
void RecordWindow::readFirst()
{
    clear();
    bof_ = eof_ = true;
    Check(cursor_->toBegin());
    // Both flags clear as soon as one record is read, so a later read that fails leaves them
    // telling that records were met.
    if (read(Direction::Forward, 1) > 0) {
        bof_ = eof_ = false;
        read(Direction::Forward, capacity_ - 1);
    }
    bof_ = true;
    assert(consistent());
}

// The last records of the cursor, the last current; EOF set, BOF when there is none. Also
// when a read fails, the last row read is current and EOF set.
void RecordWindow::readLast()
{
    clear();
    bof_ = eof_ = true;
    try {
        Check(cursor_->toEnd());
        if (read(Direction::Backward, 1) > 0) {
            bof_ = eof_ = false;
            read(Direction::Backward, capacity_ - 1);
        }
    } catch (...) {
        current_ = lastRow();
        eof_ = true;
        throw;
    }
    current_ = lastRow();
    eof_ = true;
    assert(consistent());
}

// The current record is gone from the cursor: the nearest row still there is read into
// *record and takes the current row, those after it tried first; else the cursor's first
// record, at the top. AtEnd when the cursor holds none.
engine::Status RecordWindow::seekNearest(engine::Record *record)
{
    const int gone = current_;
    const int rows = size();
    cursorRow_ = -1;
    for (int distance = 1; distance < rows; ++distance) {
        for (int row : {gone + distance, gone - distance}) {
            if (row < 0 || row >= rows || rows_[std::size_t(row)].bookmark.empty())
                continue;
            if (cursor_->seek(rows_[std::size_t(row)].bookmark) == engine::Ok &&
                cursor_->reread(record) == engine::Ok) {
                current_ = std::min(row, gone);
                return engine::Ok;
            }
        }
    }
    current_ = 0;
    engine::Status status = cursor_->toBegin();
    return status == engine::Ok ? cursor_->step(Direction::Forward, record) : status;
}

// Whether a move by distance does anything: not for 0, nor towards an end already flagged;
// when it does, both flags clear.
bool RecordWindow::startMove(std::int64_t distance)
{
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return false;
    bof_ = eof_ = false;
    return true;
}

// Moves the current row by distance, within the window and then through the cursor; sets the
// flag of an end met. shift receives the rows the window moved by (> 0: towards the end).
// The number of records moved.
std::int64_t RecordWindow::moveBy(std::int64_t distance, int &shift)
{
    if (rows_.empty()) {
        metEnd(distance > 0 ? Direction::Forward : Direction::Backward);
        return 0;
    }
    const Direction direction = distance > 0 ? Direction::Forward : Direction::Backward;
    const int sign = distance > 0 ? 1 : -1;
    const std::int64_t wanted = sign * distance;
    const std::int64_t room = direction == Direction::Forward ? lastRow() - current_ : current_;
    std::int64_t moved = std::min(wanted, room);
    current_ += sign * int(moved);
    if (wanted > room)
        moved += scroll(direction, wanted - room, shift);
    assert(consistent());
    return sign * moved;
}

// Reads steps records past the end of the window the direction goes to, the current row on
// that end: one record at a time for short moves, one skip for long ones. Sets the flag of an
// end that comes first; the current record is the last reached. The number of steps done.
std::int64_t RecordWindow::scroll(Direction direction, std::int64_t steps, int &shift)
{
    const bool forward = direction == Direction::Forward;
    seekRow(forward ? size() - 1 : 0);
    if (steps < capacity_) {
        int done = 0;
        for (; done < int(steps); ++done) {
            engine::Record record = spareRecord();
            engine::Status status = cursor_->step(direction, &record);
            if (status == endOf(direction)) {
                cursorRow_ = -1;
                metEnd(direction);
                break;
            }
            Check(status);
            put(direction, std::move(record));
            if (!forward)
                --shift; // every row moved down by one
            if (size() > capacity_) {
                drop(opposite(direction));
                if (forward)
                    ++shift;
            }
            current_ = forward ? size() - 1 : 0;
            cursorRow_ = current_;
        }
        return done;
    }
    std::int32_t done = 0;
    engine::Record record;
    engine::Status status = cursor_->skip(std::int32_t(forward ? steps : -steps), &done, &record);
    cursorRow_ = -1;
    if (status == endOf(direction))
        metEnd(direction);
    else
        Check(status);
    if (done != 0) {
        shift = forward ? size() : -size();
        release();
        rows_.push_back(std::move(record));
        current_ = 0;
        cursorRow_ = 0;
        read(opposite(direction), capacity_ - 1);
    }
    return forward ? done : -done;
}
