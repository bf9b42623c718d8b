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
        windowCursor_.setHandle(cursor_);
        window_.clear();
        // A cursor just opened stands at its beginning, the rows there read ahead with it.
        window_.read(Direction::Forward, window_.capacity());
    } catch (...) {
        engine::closeCursor(cursor_);
        cursor_ = 0;
        windowCursor_.setHandle(0);
        fields_.clear();
        window_.clear();
        CursorClosed();
        throw;
    }
    // Opening meets the beginning only: EOF stays clear even over an empty result, and the
    // first forward step is the one that finds the end.
    window_.setEnds(true, false);
    setState(dsBrowse);
}

// Ends the result or cursor without posting; the links go inactive before the fields go.
void TDataSet::Close()
{
    if (!active())
        return;
    engine::closeCursor(cursor_);
    cursor_ = 0;
    windowCursor_.setHandle(0);
    keyBuffer_ = nullptr;
    CursorClosed();
    window_.clear();
    window_.setEnds(false, false);
    setState(dsInactive);
    fields_.clear();
}

bool TDataSet::isEmpty() const
{
    return window_.empty();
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

void TDataSet::createFields()
{
    fields_.clear();
    for (std::size_t i = 0; i < info_.fields.size(); ++i)
        fields_.push_back(CreateField(this, info_.fields[i], int(i)));
}

// ---- moving through the window -------------------------------------------------------------

// Goes to the first record: BOF set; EOF only when there is none. The dataset change is sent
// also when reading failed.
void TDataSet::First()
{
    CheckBrowseMode();
    try {
        engine::CommandScope command;
        window_.readFirst();
    } catch (...) {
        window_.setEnds(true, window_.eof());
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
        engine::CommandScope command;
        window_.readLast();
    } catch (...) {
        DataEvent(deDataSetChange);
        throw;
    }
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
    if (!window_.startMove(distance))
        return 0;
    std::int64_t moved = 0;
    int shift = 0;
    try {
        engine::CommandScope command;
        Check(engine::checkChanges(cursor_));
        // 64-bit within, so that -distance of the lowest count does not overflow.
        moved = window_.moveBy(distance, shift);
    } catch (...) {
        DataEvent(deDataSetScroll, shift);
        throw;
    }
    DataEvent(deDataSetScroll, shift);
    return int(moved);
}

// Keeps as many buffers as the largest window of the links asks for, the current record
// among them.
void TDataSet::updateBufferCount()
{
    int count = 1;
    for (TDataSource *source : dataSources_)
        count = std::max(count, source->linksBufferCount());
    window_.setCapacity(count, state_ == dsBrowse);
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
    if (window_.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    editOriginal_ = window_.currentRecord();
    setState(dsEdit);
}

// A blank record in front of the current one becomes current, in insert state.
void TDataSet::Insert()
{
    CheckBrowseMode();
    CheckCanModify();
    editOriginal_ = window_.empty() ? engine::Record() : window_.currentRecord();
    // The records from the current one on move down a row; the last may leave the window.
    window_.insertAtCurrent(blankRecord());
    setState(dsInsert);
    DataEvent(deDataSetChange);
}

// A blank record after the last one becomes current, in insert state; EOF is set.
void TDataSet::Append()
{
    CheckBrowseMode();
    CheckCanModify();
    window_.clear();
    Check(engine::setToEnd(cursor_));
    window_.read(Direction::Backward, std::max(1, window_.capacity() - 1));
    editOriginal_ = window_.empty() ? engine::Record() : window_.row(window_.size() - 1);
    window_.appendLast(blankRecord());
    window_.setEnds(false, true);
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
    const engine::Record &current = window_.currentRecord();
    engine::Bookmark bookmark;
    engine::Status status = state_ == dsEdit
                                ? engine::modifyRecord(cursor_, editOriginal_, current.values, &bookmark)
                                : engine::insertRecord(cursor_, current.values, &bookmark);
    Check(status);
    window_.cursorMoved();
    setState(dsBrowse);
    engine::Status sought = engine::setToBookmark(cursor_, bookmark);
    if (sought == engine::RecordNotFound) {
        // Written, with a key outside the range in force: the range is shown without it, from
        // the nearest record of the window. The post itself succeeded and is not reported.
        engine::Record record;
        engine::Status nearest = window_.seekNearest(&record);
        resyncOnRead(nearest, std::move(record));
        return;
    }
    Check(sought);
    window_.resyncAtSought(false);
    window_.setEnds(false, false); // EOF of an append no longer holds: the record stands in its place
    DataEvent(deDataSetChange);
}

// Drops the changes of an edit (the record read afresh), or the inserted record; ends the
// set-key state.
void TDataSet::Cancel()
{
    switch (state_) {
    case dsEdit:
        // Read afresh: after a refused post the record may have been changed by another user.
        window_.currentRecord() = editOriginal_;
        setState(dsBrowse);
        {
            // The record keeps its place, and the flags what they said.
            bool bof = window_.bof(), eof = window_.eof();
            resyncAfterChange(false);
            if (!window_.empty())
                window_.setEnds(bof, eof);
        }
        break;
    case dsInsert:
        window_.eraseCurrent();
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
    if (window_.empty())
        DatabaseError("Cannot perform this operation on an empty dataset");
    DataEvent(deCheckBrowseMode);
    const engine::Record &doomed = state_ == dsEdit ? editOriginal_ : window_.currentRecord();
    Check(engine::deleteRecord(cursor_, doomed));
    window_.eraseCurrent();
    setState(dsBrowse);
    resyncAfterChange(true);
}

// After a record left the window: the record after the deleted one (betweenRecords: the
// cursor stands where it was), else the edited one or the one current before an insert
// becomes current, keeping its row; sends a dataset change.
void TDataSet::resyncAfterChange(bool betweenRecords)
{
    window_.cursorMoved();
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
        } else if (!window_.empty()) {
            window_.setCurrent(std::min(window_.current(), window_.size() - 1));
            bookmark = &window_.currentRecord().bookmark;
        }
        if (bookmark) {
            status = engine::setToBookmark(cursor_, *bookmark);
            if (status == engine::Ok)
                status = engine::getRecord(cursor_, &record);
            // Another user deleted it meanwhile: the nearest record still there instead.
            if (status == engine::RecordNotFound || status == engine::RecordDeleted)
                status = window_.seekNearest(&record);
        }
    }
    resyncOnRead(status, std::move(record));
}

// After a read of the record to stand on (status): the window around it, or empty (BOF and EOF
// set) when the read met an end or failed; sends a dataset change, also before raising for a
// failure other than an end.
void TDataSet::resyncOnRead(engine::Status status, engine::Record record)
{
    if (status == engine::Ok) {
        window_.resyncAround(std::move(record), false);
        window_.setEnds(false, false);
    } else {
        window_.clear();
        window_.setEnds(true, true);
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
    if (state_ != dsBrowse || window_.empty())
        return nullptr;
    try {
        // One that identifies the record, also on a table whose positions are given again.
        auto bookmark = std::make_unique<engine::Bookmark>();
        Check(engine::getRecordBookmark(cursor_, window_.currentRecord(), bookmark.get()));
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
    window_.cursorMoved();
    {
        engine::CommandScope command;
        Check(engine::setToBookmark(cursor_, *bookmark));
        window_.resyncAtSought(true);
    }
    window_.setEnds(false, false);
    DataEvent(deDataSetChange);
}

void TDataSet::FreeBookmark(TBookmark bookmark)
{
    delete bookmark;
}

// ---- field values, state and notifications -------------------------------------------------

const engine::Value &TDataSet::fieldValue(int fieldNo) const
{
    const engine::Record *record = window_.readingRecord();
    if (!record && state_ == dsSetKey && keyBuffer_)
        return (*keyBuffer_)[std::size_t(fieldNo)];
    if (!record && !window_.empty())
        record = &window_.currentRecord();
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
    window_.currentRecord().values[std::size_t(field->fieldNo())] = value;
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
