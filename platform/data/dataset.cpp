#include "dataset.h"

#include "datalink.h"
#include "datasource.h"
#include "dbcheck.h"

#include <algorithm>
#include <new>

namespace {

const engine::Value nullValue;

} // namespace

TDataSet::TDataSet(TComponent *owner) : TComponent(owner) {}

// Closes without posting a pending edit, and lets go of every data source. The links hear of
// it; the form's handlers do not (the form may be half gone).
TDataSet::~TDataSet()
{
    destroying_ = true;
    Close();
    for (TDataSource *source : std::vector<TDataSource *>(dataSources_))
        source->setDataSet(nullptr);
}

// While the form file is read, only notes the wish; Loaded() acts on it.
void TDataSet::setActive(bool active)
{
    if (isLoading()) {
        streamedActive_ = active;
        return;
    }
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (streamedActive_) {
        streamedActive_ = false;
        Open();
    }
}

// Opens the cursor, creates the fields afresh and reads the first window of records; the
// data sources then become active. A failure leaves the dataset closed. BOF is set, and EOF
// when there is no record.
void TDataSet::Open()
{
    if (active())
        return;
    cursor_ = OpenCursor();
    try {
        Check(engine::getCursorInfo(cursor_, &info_));
        CursorOpened();
        createFields();
        clearBuffers();
        // A cursor just opened stands at its beginning, the rows there read ahead with it.
        readForward(bufferCount_);
    } catch (...) {
        engine::closeCursor(cursor_);
        cursor_ = 0;
        fields_.clear();
        buffers_.clear();
        CursorClosed();
        throw;
    }
    active_ = 0;
    // Opening meets the beginning only: EOF stays clear even over an empty result, and the
    // first forward step is the one that finds the end.
    bof_ = true;
    eof_ = false;
    setState(dsBrowse);
}

// Ends the result or cursor without posting; the links go inactive before the fields go.
void TDataSet::Close()
{
    if (!active())
        return;
    engine::closeCursor(cursor_);
    cursor_ = 0;
    keyBuffer_ = nullptr;
    CursorClosed();
    releaseBuffers();
    active_ = 0;
    bof_ = eof_ = false;
    setState(dsInactive);
    fields_.clear();
}

bool TDataSet::isEmpty() const
{
    return buffers_.empty();
}

bool TDataSet::canModify() const
{
    return active() && !info_.readOnly;
}

TField *TDataSet::fields(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw EListError("List index out of bounds");
    return fields_[std::size_t(index)].get();
}

// The first field of that name, letters compared without regard to case; null when none.
TField *TDataSet::FindField(const String &name) const
{
    for (const auto &f : fields_)
        if (AnsiCompareText(f->fieldName(), name) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const String &name) const
{
    TField *field = FindField(name);
    if (!field)
        DatabaseError(Format("Field '%s' not found", {name}));
    return field;
}

TField *TDataSet::fieldByNumber(int fieldNo) const
{
    for (const auto &f : fields_)
        if (f->fieldNo() == fieldNo)
            return f.get();
    return nullptr;
}

void TDataSet::CheckActive() const
{
    if (!active())
        DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
    if (active())
        DatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() const
{
    if (!canModify())
        DatabaseError("Cannot modify a read-only dataset");
}

// ---- the buffer window ----------------------------------------------------------------------

void TDataSet::createFields()
{
    fields_.clear();
    for (std::size_t i = 0; i < info_.fields.size(); ++i)
        fields_.push_back(CreateField(this, info_.fields[i], int(i)));
}

void TDataSet::clearBuffers()
{
    releaseBuffers();
    active_ = 0;
    cursorOn_ = -1;
}

// Empties the window, keeping its records to read the next ones into: the engine's copy of a
// record then reuses their storage instead of allocating afresh.
void TDataSet::releaseBuffers()
{
    for (engine::Record &record : buffers_)
        spare_.push_back(std::move(record));
    buffers_.clear();
}

// A record to read into: one the window let go of, else a new one.
engine::Record TDataSet::spareRecord()
{
    if (spare_.empty())
        return {};
    engine::Record record = std::move(spare_.back());
    spare_.pop_back();
    return record;
}

// Appends up to count records read forward from the cursor's position; the number read.
int TDataSet::readForward(int count)
{
    int n = 0;
    for (; n < count; ++n) {
        engine::Record record = spareRecord();
        engine::Status status = engine::getNextRecord(cursor_, &record);
        if (status == engine::AtEnd) {
            cursorOn_ = -1;
            break;
        }
        Check(status);
        buffers_.push_back(std::move(record));
        cursorOn_ = int(buffers_.size()) - 1;
    }
    return n;
}

// Puts up to count records read backward from the cursor's position in front of the window;
// the current row moves with its record. The number read.
int TDataSet::readBackward(int count)
{
    int n = 0;
    for (; n < count; ++n) {
        engine::Record record = spareRecord();
        engine::Status status = engine::getPriorRecord(cursor_, &record);
        if (status == engine::AtBeginning) {
            cursorOn_ = -1;
            break;
        }
        Check(status);
        if (!buffers_.empty())
            ++active_;
        buffers_.insert(buffers_.begin(), std::move(record));
        cursorOn_ = 0;
    }
    return n;
}

// Puts the engine cursor on the record of buffer row. From another row of the window it steps
// there (the rows between are the engine's read-ahead, so no statement runs), checking that it
// reached the same record; else, or when the step did not arrive there, it seeks the bookmark.
void TDataSet::seekBuffer(int row)
{
    if (cursorOn_ == row)
        return;
    const engine::Bookmark &wanted = buffers_[std::size_t(row)].bookmark;
    const int from = cursorOn_;
    cursorOn_ = -1;
    if (from >= 0) {
        std::int32_t moved = 0;
        int order = 1;
        if (engine::skipRecords(cursor_, row - from, &moved, &scratch_) == engine::Ok &&
            engine::compareBookmarks(cursor_, scratch_.bookmark, wanted, &order) == engine::Ok && order == 0) {
            cursorOn_ = row;
            return;
        }
    }
    Check(engine::setToBookmark(cursor_, wanted));
    cursorOn_ = row;
}

// Seeks the current record by its bookmark, after the cursor's range changed: the seek reads
// it together with the records after it. False when there is none, or the seek failed.
bool TDataSet::seekCurrent()
{
    cursorOn_ = -1;
    if (buffers_.empty() || state_ == dsInsert)
        return false;
    return engine::setToBookmark(cursor_, buffers_[std::size_t(active_)].bookmark) == engine::Ok;
}

// The cursor stands on record, just read: the window is filled around it, with record near
// the middle (centre) or at the current row's place, and record becomes current. Forward
// first, from the record's own read-ahead; back to it and backward only when rows are missing.
void TDataSet::resyncAround(engine::Record record, bool centre)
{
    int before = centre ? (bufferCount_ - 1) / 2 : std::min(active_, bufferCount_ - 1);
    releaseBuffers();
    buffers_.push_back(std::move(record));
    active_ = 0;
    cursorOn_ = 0;
    readForward(bufferCount_ - 1 - before);
    if (int(buffers_.size()) < bufferCount_) {
        seekBuffer(0);
        readBackward(bufferCount_ - int(buffers_.size()));
    }
    if (int(buffers_.size()) < bufferCount_) {
        seekBuffer(int(buffers_.size()) - 1);
        readForward(bufferCount_ - int(buffers_.size()));
    }
}

// The cursor stands on a record just sought by its bookmark: the window is filled around it as
// resyncAround does, the record read only once. The rows before come first; the seek read the
// record and those after it ahead, so stepping forward to it and on runs no statement.
void TDataSet::resyncAtSought(bool centre)
{
    const int before = centre ? (bufferCount_ - 1) / 2 : std::min(active_, bufferCount_ - 1);
    clearBuffers();
    const int back = readBackward(before);
    // From the first row read, or from the beginning when it came first.
    const int steps = back + (back < before ? 1 : 0);
    engine::Record record = spareRecord();
    std::int32_t moved = 0;
    Check(steps == 0 ? engine::getRecord(cursor_, &record) : engine::skipRecords(cursor_, steps, &moved, &record));
    buffers_.push_back(std::move(record));
    active_ = back;
    cursorOn_ = back;
    readForward(bufferCount_ - int(buffers_.size()));
    if (int(buffers_.size()) < bufferCount_) {
        seekBuffer(0);
        readBackward(bufferCount_ - int(buffers_.size()));
    }
}

// The window from the beginning of the cursor; BOF set, EOF set when there is no record.
void TDataSet::readFirst()
{
    clearBuffers();
    bof_ = eof_ = true;
    Check(engine::setToBegin(cursor_));
    // Both flags clear as soon as one record is read, so a later read that fails leaves them
    // telling that records were met.
    if (readForward(1) > 0) {
        bof_ = eof_ = false;
        readForward(bufferCount_ - 1);
    }
    bof_ = true;
}

// Goes to the first record: BOF set; EOF only when there is none. The dataset change is sent
// also when reading failed.
void TDataSet::First()
{
    CheckBrowseMode();
    try {
        readFirst();
    } catch (...) {
        bof_ = true;
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

// Goes to the last record: EOF set; BOF only when there is none.
void TDataSet::Last()
{
    CheckBrowseMode();
    try {
        clearBuffers();
        bof_ = eof_ = true;
        Check(engine::setToEnd(cursor_));
        if (readBackward(1) > 0) {
            bof_ = eof_ = false;
            readBackward(bufferCount_ - 1);
        }
        active_ = std::max(0, int(buffers_.size()) - 1);
    } catch (...) {
        active_ = std::max(0, int(buffers_.size()) - 1);
        eof_ = true;
        DataEvent(deDataSetChange);
        throw;
    }
    eof_ = true;
    DataEvent(deDataSetChange);
}

// Moves the current record by distance, within the window first and then through the engine
// (one skip for long moves), whose rows past the window are checked once against other
// programs' changes. Does nothing at all for 0, or towards an end already flagged;
// else clears both flags, sets the one of an end met, and sends a scroll also on failure.
// Returns the number of records moved.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return 0;
    bof_ = eof_ = false;
    // 64-bit, so that -distance of the lowest count does not overflow.
    std::int64_t wanted = distance;
    std::int64_t moved = 0;
    int shift = 0;
    try {
        Check(engine::checkChanges(cursor_));
        if (buffers_.empty()) {
            (distance > 0 ? eof_ : bof_) = true;
        } else if (distance > 0) {
            std::int64_t room = std::int64_t(buffers_.size()) - 1 - active_;
            moved = std::min(wanted, room);
            active_ += int(moved);
            if (wanted > room)
                moved += scrollForward(wanted - room, shift);
        } else {
            moved = -std::min(-wanted, std::int64_t(active_));
            active_ += int(moved);
            if (-wanted > -moved)
                moved -= scrollBackward(-wanted + moved, shift);
        }
    } catch (...) {
        DataEvent(deDataSetScroll, shift);
        throw;
    }
    DataEvent(deDataSetScroll, shift);
    return int(moved);
}

// Reads steps records past the last of the window (the current row is the last): one record
// at a time for short moves, one engine skip for long ones. Sets EOF when the end comes first;
// the current record is the last reached. shift receives the rows the window moved by.
int TDataSet::scrollForward(std::int64_t steps, int &shift)
{
    seekBuffer(int(buffers_.size()) - 1);
    if (steps < bufferCount_) {
        int done = 0;
        for (; done < int(steps); ++done) {
            engine::Record record = spareRecord();
            engine::Status status = engine::getNextRecord(cursor_, &record);
            if (status == engine::AtEnd) {
                cursorOn_ = -1;
                eof_ = true;
                break;
            }
            Check(status);
            buffers_.push_back(std::move(record));
            if (int(buffers_.size()) > bufferCount_) {
                spare_.push_back(std::move(buffers_.front()));
                buffers_.erase(buffers_.begin());
                ++shift;
            }
            active_ = int(buffers_.size()) - 1;
            cursorOn_ = active_;
        }
        return done;
    }
    std::int32_t done = 0;
    engine::Record record;
    engine::Status status = engine::skipRecords(cursor_, std::int32_t(steps), &done, &record);
    cursorOn_ = -1;
    if (status == engine::AtEnd)
        eof_ = true;
    else
        Check(status);
    if (done != 0) {
        shift = int(buffers_.size());
        releaseBuffers();
        buffers_.push_back(std::move(record));
        active_ = 0;
        cursorOn_ = 0;
        readBackward(bufferCount_ - 1);
    }
    return done;
}

// The mirror of scrollForward before the first record of the window; sets BOF.
int TDataSet::scrollBackward(std::int64_t steps, int &shift)
{
    seekBuffer(0);
    if (steps < bufferCount_) {
        int done = 0;
        for (; done < int(steps); ++done) {
            engine::Record record = spareRecord();
            engine::Status status = engine::getPriorRecord(cursor_, &record);
            if (status == engine::AtBeginning) {
                cursorOn_ = -1;
                bof_ = true;
                break;
            }
            Check(status);
            buffers_.insert(buffers_.begin(), std::move(record));
            --shift;
            if (int(buffers_.size()) > bufferCount_) {
                spare_.push_back(std::move(buffers_.back()));
                buffers_.pop_back();
            }
            active_ = 0;
            cursorOn_ = 0;
        }
        return done;
    }
    std::int32_t done = 0;
    engine::Record record;
    engine::Status status = engine::skipRecords(cursor_, std::int32_t(-steps), &done, &record);
    cursorOn_ = -1;
    if (status == engine::AtBeginning)
        bof_ = true;
    else
        Check(status);
    if (done != 0) {
        shift = -int(buffers_.size());
        releaseBuffers();
        buffers_.push_back(std::move(record));
        active_ = 0;
        cursorOn_ = 0;
        readForward(bufferCount_ - 1);
    }
    return -done;
}

// Keeps as many buffers as the largest window of the links asks for, the current record
// among them.
void TDataSet::updateBufferCount()
{
    int count = 1;
    for (TDataSource *source : dataSources_)
        for (TDataLink *link : source->links_)
            count = std::max(count, link->bufferCount());
    if (count == bufferCount_)
        return;
    bufferCount_ = count;
    if (!active())
        return;
    while (int(buffers_.size()) > count && int(buffers_.size()) - 1 > active_)
        buffers_.pop_back();
    while (int(buffers_.size()) > count) {
        buffers_.erase(buffers_.begin());
        --active_;
    }
    cursorOn_ = -1;
    if (state_ != dsBrowse || buffers_.empty() || int(buffers_.size()) == count)
        return;
    seekBuffer(int(buffers_.size()) - 1);
    readForward(count - int(buffers_.size()));
    if (int(buffers_.size()) < count) {
        seekBuffer(0);
        readBackward(count - int(buffers_.size()));
    }
}

// ---- editing --------------------------------------------------------------------------------

engine::Record TDataSet::blankRecord() const
{
    engine::Record record;
    record.values.resize(info_.fields.size());
    return record;
}

// Edits the current record (an empty dataset inserts instead); nothing in edit or insert state.
void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (buffers_.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    editOriginal_ = buffers_[std::size_t(active_)];
    setState(dsEdit);
}

// A blank record in front of the current one becomes current, in insert state.
void TDataSet::Insert()
{
    CheckBrowseMode();
    CheckCanModify();
    cursorOn_ = -1;
    editOriginal_ = buffers_.empty() ? engine::Record() : buffers_[std::size_t(active_)];
    if (buffers_.empty()) {
        buffers_.push_back(blankRecord());
        active_ = 0;
    } else {
        // The records from the current one on move down a row; the last may leave the window.
        buffers_.insert(buffers_.begin() + active_, blankRecord());
        if (int(buffers_.size()) > bufferCount_)
            buffers_.pop_back();
    }
    setState(dsInsert);
    DataEvent(deDataSetChange);
}

// A blank record after the last one becomes current, in insert state; EOF is set.
void TDataSet::Append()
{
    CheckBrowseMode();
    CheckCanModify();
    clearBuffers();
    Check(engine::setToEnd(cursor_));
    readBackward(std::max(1, bufferCount_ - 1));
    cursorOn_ = -1;
    editOriginal_ = buffers_.empty() ? engine::Record() : buffers_.back();
    buffers_.push_back(blankRecord());
    if (int(buffers_.size()) > bufferCount_)
        buffers_.erase(buffers_.begin());
    active_ = int(buffers_.size()) - 1;
    bof_ = false;
    eof_ = true;
    setState(dsInsert);
    DataEvent(deDataSetChange);
}

// Writes the edited or inserted record to the engine; the links first put their pending input
// into it. A refusal raises and leaves the record in its state with its changes. Afterwards the
// posted record is current, re-read, at its row.
void TDataSet::Post()
{
    CheckActive();
    if (state_ == dsSetKey) {
        PostKey();
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    UpdateRecord();
    const engine::Record &current = buffers_[std::size_t(active_)];
    engine::Bookmark bookmark;
    engine::Status status = state_ == dsEdit
                                ? engine::modifyRecord(cursor_, editOriginal_, current.values, &bookmark)
                                : engine::insertRecord(cursor_, current.values, &bookmark);
    Check(status);
    cursorOn_ = -1;
    setState(dsBrowse);
    engine::Status sought = engine::setToBookmark(cursor_, bookmark);
    if (sought == engine::RecordNotFound) {
        // Written, with a key outside the range in force: the range is shown without it, from
        // the nearest record of the window. The post itself succeeded and is not reported.
        engine::Record record;
        engine::Status nearest = seekNearestShown(&record);
        resyncOnRead(nearest, std::move(record));
        return;
    }
    Check(sought);
    resyncAtSought(false);
    bof_ = eof_ = false; // EOF of an append no longer holds: the record stands in its place
    DataEvent(deDataSetChange);
}

// Drops the changes of an edit (the record read afresh), or the inserted record; ends the
// set-key state.
void TDataSet::Cancel()
{
    switch (state_) {
    case dsEdit:
        // Read afresh: after a refused post the record may have been changed by another user.
        buffers_[std::size_t(active_)] = editOriginal_;
        setState(dsBrowse);
        {
            // The record keeps its place, and the flags what they said.
            bool bof = bof_, eof = eof_;
            resyncAfterChange(false);
            if (!buffers_.empty())
                setFlags(bof, eof);
        }
        break;
    case dsInsert:
        buffers_.erase(buffers_.begin() + active_);
        setState(dsBrowse);
        resyncAfterChange(false);
        break;
    case dsSetKey:
        leaveKeyState();
        break;
    default:
        break;
    }
}

// Deletes the current record (an insert is cancelled instead); the record after it becomes
// current, or the one before at the end.
void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (buffers_.empty())
        DatabaseError("Cannot perform this operation on an empty dataset");
    DataEvent(deCheckBrowseMode);
    const engine::Record &doomed = state_ == dsEdit ? editOriginal_ : buffers_[std::size_t(active_)];
    Check(engine::deleteRecord(cursor_, doomed));
    buffers_.erase(buffers_.begin() + active_);
    cursorOn_ = -1;
    setState(dsBrowse);
    resyncAfterChange(true);
}

// After a record left the window: the record after the deleted one (betweenRecords: the
// cursor stands where it was), else the edited one or the one current before an insert
// becomes current, keeping its row; sends a dataset change.
void TDataSet::resyncAfterChange(bool betweenRecords)
{
    cursorOn_ = -1;
    engine::Record record;
    engine::Status status = engine::AtEnd;
    if (betweenRecords) {
        status = engine::getNextRecord(cursor_, &record);
        if (status == engine::AtEnd)
            status = engine::getPriorRecord(cursor_, &record);
    } else {
        // The edited record, or the one that was current when the insert began.
        const engine::Bookmark *bookmark = nullptr;
        if (!editOriginal_.bookmark.empty()) {
            bookmark = &editOriginal_.bookmark;
        } else if (!buffers_.empty()) {
            active_ = std::min(active_, int(buffers_.size()) - 1);
            bookmark = &buffers_[std::size_t(active_)].bookmark;
        }
        if (bookmark) {
            status = engine::setToBookmark(cursor_, *bookmark);
            if (status == engine::Ok)
                status = engine::getRecord(cursor_, &record);
            // Another user deleted it meanwhile: the nearest record still there instead.
            if (status == engine::RecordNotFound || status == engine::RecordDeleted)
                status = seekNearestShown(&record);
        }
    }
    resyncOnRead(status, std::move(record));
}

// The current record is no longer in the cursor (another user deleted it, or a post gave it a
// key outside the range in force): the nearest record of the window that is still there is
// read into *record and takes the current row, those after the current one tried first; else
// the cursor's first record, at the top. AtEnd when the cursor holds no record.
engine::Status TDataSet::seekNearestShown(engine::Record *record)
{
    const int gone = active_;
    const int rows = int(buffers_.size());
    cursorOn_ = -1;
    for (int distance = 1; distance < rows; ++distance) {
        for (int row : {gone + distance, gone - distance}) {
            if (row < 0 || row >= rows || buffers_[std::size_t(row)].bookmark.empty())
                continue;
            if (engine::setToBookmark(cursor_, buffers_[std::size_t(row)].bookmark) == engine::Ok &&
                engine::getRecord(cursor_, record) == engine::Ok) {
                active_ = std::min(row, gone);
                return engine::Ok;
            }
        }
    }
    active_ = 0;
    engine::Status status = engine::setToBegin(cursor_);
    return status == engine::Ok ? engine::getNextRecord(cursor_, record) : status;
}

// After a read of the record to stand on (status): the window around it, or empty (BOF and EOF
// set) when the read met an end or failed; sends a dataset change, also before raising for a
// failure other than an end.
void TDataSet::resyncOnRead(engine::Status status, engine::Record record)
{
    if (status == engine::Ok) {
        resyncAround(std::move(record), false);
        bof_ = eof_ = false;
    } else {
        clearBuffers();
        bof_ = eof_ = true;
    }
    DataEvent(deDataSetChange);
    if (status != engine::Ok && status != engine::AtEnd && status != engine::AtBeginning)
        Check(status);
}

// Ends a pending edit before an operation leaves the record: the links write their input,
// then a changed record is posted and an unchanged one cancelled.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

// Has the links write their pending input into the record.
void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
        DatabaseError("Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord);
}

// ---- bookmarks ------------------------------------------------------------------------------

// A bookmark of the current record, owned by the caller; null unless browsing on a record.
// Raises EOutOfMemory when the copy cannot be made.
TBookmark TDataSet::GetBookmark() const
{
    if (state_ != dsBrowse || buffers_.empty())
        return nullptr;
    try {
        // One that identifies the record, also on a table whose positions are given again.
        auto bookmark = std::make_unique<engine::Bookmark>();
        Check(engine::getRecordBookmark(cursor_, buffers_[std::size_t(active_)], bookmark.get()));
        return bookmark.release();
    } catch (const std::bad_alloc &) {
        OutOfMemoryError();
    }
}

// Returns to the bookmarked record, re-read, near the middle of the window; both flags clear.
// Null does nothing at all.
void TDataSet::GotoBookmark(TBookmark bookmark)
{
    if (!bookmark)
        return;
    CheckBrowseMode();
    cursorOn_ = -1;
    Check(engine::setToBookmark(cursor_, *bookmark));
    resyncAtSought(true);
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
}

void TDataSet::FreeBookmark(TBookmark bookmark)
{
    delete bookmark;
}

// ---- field values, state and notifications -------------------------------------------------

const engine::Value &TDataSet::fieldValue(int fieldNo) const
{
    const engine::Record *record = nullptr;
    if (readRow_ >= 0 && readRow_ < int(buffers_.size()))
        record = &buffers_[std::size_t(readRow_)];
    else if (state_ == dsSetKey && keyBuffer_)
        return (*keyBuffer_)[std::size_t(fieldNo)];
    else if (!buffers_.empty())
        record = &buffers_[std::size_t(active_)];
    if (!record || fieldNo < 0 || fieldNo >= int(record->values.size()))
        return nullValue;
    return record->values[std::size_t(fieldNo)];
}

// Stores a field's new value in the edited record (or the key buffer) and reports the change
// with the field; the set-key state reports nothing.
void TDataSet::setFieldValue(TField *field, const engine::Value &value)
{
    if (state_ == dsSetKey && keyBuffer_) {
        (*keyBuffer_)[std::size_t(field->fieldNo())] = value;
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert)
        DatabaseError("Dataset not in edit or insert mode");
    buffers_[std::size_t(active_)].values[std::size_t(field->fieldNo())] = value;
    modified_ = true;
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

// Moves a field to another place in the field order, reported as a layout change.
void TDataSet::moveField(TField *field, int index)
{
    auto it = std::find_if(fields_.begin(), fields_.end(), [field](const auto &f) { return f.get() == field; });
    if (it == fields_.end())
        return;
    int from = int(it - fields_.begin());
    int to = std::clamp(index, 0, fieldCount() - 1);
    if (from == to)
        return;
    std::unique_ptr<TField> moving = std::move(*it);
    fields_.erase(it);
    fields_.insert(fields_.begin() + to, std::move(moving));
    DataEvent(deLayoutChange);
}

// The set-key state for a subclass' key buffer, entered without notifications: fields read and
// write the key buffer while it lasts. leaveKeyState restores the state before it.
void TDataSet::enterKeyState(std::vector<engine::Value> *keyBuffer)
{
    savedState_ = state_;
    keyBuffer_ = keyBuffer;
    state_ = dsSetKey;
}

void TDataSet::leaveKeyState()
{
    state_ = savedState_;
    keyBuffer_ = nullptr;
}

void TDataSet::setState(TDataSetState state)
{
    if (state == state_)
        return;
    state_ = state;
    modified_ = false;
    DataEvent(deUpdateState);
}

// Sends a notification to every data source, unless controls are disabled: then it is only
// noted, and EnableControls sends one change for all.
void TDataSet::DataEvent(TDataEvent event, std::intptr_t info)
{
    if (disableCount_ > 0 && event != deUpdateRecord && event != deCheckBrowseMode) {
        eventSuppressed_ = true;
        if (event == deUpdateState || event == deLayoutChange)
            layoutSuppressed_ = true;
        return;
    }
    for (TDataSource *source : std::vector<TDataSource *>(dataSources_))
        source->dataEvent(event, info);
}

void TDataSet::DisableControls()
{
    ++disableCount_;
}

// Ends a DisableControls; the last one brings the data sources up to date: their state, then
// one layout change (when fields or state changed meanwhile) or one dataset change.
void TDataSet::EnableControls()
{
    if (disableCount_ == 0 || --disableCount_ > 0 || !eventSuppressed_)
        return;
    bool layout = layoutSuppressed_;
    eventSuppressed_ = layoutSuppressed_ = false;
    for (TDataSource *source : std::vector<TDataSource *>(dataSources_))
        source->updateState();
    if (active())
        DataEvent(layout ? deLayoutChange : deDataSetChange);
}

void TDataSet::addDataSource(TDataSource *source)
{
    dataSources_.push_back(source);
    updateBufferCount();
}

void TDataSet::removeDataSource(TDataSource *source)
{
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
    updateBufferCount();
}
