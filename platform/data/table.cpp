#include "table.h"

#include "dbcheck.h"

#include <QJsonValue>
#include <utility>

namespace {

const TRegisterClass<TTable> tableClass(
    "TTable", "TDBDataSet",
    {Property("TableName", &TTable::setTableName, &TReader::string),
     Property("IndexName", &TTable::setIndexName, &TReader::string),
     Property("IndexFieldNames", &TTable::setIndexFieldNames, &TReader::string)});

// The key field names of an index as "A;B;C".
String joinedNames(const engine::CursorInfo &info)
{
    String names;
    for (int k : info.keyFields)
        names += (names.empty() ? "" : ";") + info.fields[std::size_t(k)].name;
    return names;
}

} // namespace

TTable::TTable(TComponent *owner) : TDBDataSet(owner) {}

void TTable::setTableName(const String &name)
{
    CheckInactive();
    tableName_ = name;
}

void TTable::setIndexName(const String &name)
{
    CheckInactive();
    indexName_ = name;
}

void TTable::setIndexFieldNames(const String &names)
{
    CheckInactive();
    indexFieldNames_ = names;
}

int TTable::indexFieldCount() const
{
    return active() ? int(cursorInfo().keyFields.size()) : 0;
}

// Field index of the current index: "Field index out of range" outside them.
TField *TTable::indexFields(int index) const
{
    if (index < 0 || index >= indexFieldCount())
        DatabaseError("Field index out of range");
    return fieldByNumber(cursorInfo().keyFields[std::size_t(index)]);
}

// Opens a cursor on the table, on its primary index.
engine::CursorHandle TTable::OpenCursor()
{
    engine::CursorHandle cursor = 0;
    Check(engine::openTable(database(), tableName_, &cursor));
    if (!cursor)
        DatabaseError("Error creating cursor handle");
    return cursor;
}

// The engine knows no index but the primary one, so a named index, or index fields other than
// the primary key's, fail the open with "Index '%s' not found". Clears the key buffers.
void TTable::CursorOpened()
{
    const engine::CursorInfo &info = cursorInfo();
    String wanted = !indexName_.empty() ? indexName_ : indexFieldNames_;
    if (!wanted.empty() && (!indexName_.empty() || AnsiCompareText(wanted, joinedNames(info)) != 0))
        DatabaseError(Format("Index '%s' not found", {wanted}));
    for (KeyBuffer &key : keys_)
        key = KeyBuffer{std::vector<engine::Value>(info.fields.size()), 0, false};
}

void TTable::CursorClosed()
{
    for (KeyBuffer &key : keys_)
        key = KeyBuffer();
}

// The key's values for the fields set, in index order.
std::vector<engine::Value> TTable::keyValues(const KeyBuffer &key) const
{
    std::vector<engine::Value> values;
    for (int i = 0; i < key.fieldCount && i < indexFieldCount(); ++i)
        values.push_back(key.values[std::size_t(cursorInfo().keyFields[std::size_t(i)])]);
    return values;
}

// Enters the set-key state on one key buffer (cleared first when asked); no notifications.
void TTable::beginKey(KeyIndex key, bool clear)
{
    CheckBrowseMode();
    if (clear)
        keys_[key] = KeyBuffer{std::vector<engine::Value>(cursorInfo().fields.size()), 0, false};
    editing_ = key;
    enterKeyState(&keys_[key].values);
}

// Leaves the set-key state, recording how many leading index fields the key sets.
void TTable::PostKey()
{
    KeyBuffer &key = keys_[editing_];
    int count = 0;
    for (int i = 0; i < indexFieldCount(); ++i)
        if (!key.values[std::size_t(cursorInfo().keyFields[std::size_t(i)])].isNull())
            count = i + 1;
    key.fieldCount = std::max(count, key.fieldCount);
    key.modified = true;
    leaveKeyState();
}

// Sets a key from a list: cleared, then element i assigned to index field i (texts as
// AsString, numbers as numbers); a conversion failure ends it. Browsing again in any case.
void TTable::setKeyFields(KeyIndex key, std::initializer_list<TVarRec> values)
{
    beginKey(key, true);
    try {
        int i = 0;
        for (const TVarRec &v : values) {
            TField *field = indexFields(i++);
            if (const auto *s = std::get_if<String>(&v.value))
                field->setAsString(*s);
            else if (const auto *n = std::get_if<std::int64_t>(&v.value))
                field->setAsInteger(*n);
            else
                field->setAsFloat(std::get<double>(v.value));
        }
        keys_[key].fieldCount = i;
    } catch (...) {
        leaveKeyState();
        throw;
    }
    PostKey();
}

// Ends a pending edit, sets the lookup key and looks it up: true with the found record
// current (near the window's middle); false, with nothing changed, when there is none or the
// engine refuses the lookup.
bool TTable::FindKey(std::initializer_list<TVarRec> keyValues)
{
    CheckBrowseMode();
    setKeyFields(Lookup, keyValues);
    return GotoKey();
}

// Ends a pending edit, sets the lookup key and makes the first record with a key >= it current
// (the last one when every key is smaller).
void TTable::FindNearest(std::initializer_list<TVarRec> keyValues)
{
    CheckBrowseMode();
    setKeyFields(Lookup, keyValues);
    GotoNearest();
}

// Enters the set-key state on a cleared lookup key; fields are then set, GotoKey searches.
void TTable::SetKey()
{
    beginKey(Lookup, true);
}

// Like SetKey, keeping the key's values.
void TTable::EditKey()
{
    beginKey(Lookup, false);
}

bool TTable::GotoKey()
{
    CheckBrowseMode();
    if (indexFieldCount() == 0)
        DatabaseError("Field index out of range");
    cursorMoved();
    {
        engine::CommandScope command;
        // Only a key without a record is "not found"; a lock or a failing disk raises.
        engine::Status status = engine::setToKey(handle(), engine::SearchMode::Equal, keyValues(keys_[Lookup]));
        if (status == engine::RecordNotFound)
            return false;
        Check(status);
        engine::Record record;
        status = engine::getNextRecord(handle(), &record);
        if (status == engine::AtEnd)
            return false; // another program deleted the record in between
        Check(status);
        resyncAround(std::move(record), true);
    }
    setFlags(false, false);
    DataEvent(deDataSetChange);
    return true;
}

void TTable::GotoNearest()
{
    CheckBrowseMode();
    if (indexFieldCount() == 0)
        DatabaseError("Field index out of range");
    cursorMoved();
    engine::Status status = engine::Ok;
    {
        engine::CommandScope command;
        Check(engine::setToKey(handle(), engine::SearchMode::GreaterOrEqual, keyValues(keys_[Lookup])));
        engine::Record record;
        status = engine::getNextRecord(handle(), &record);
        if (status == engine::AtEnd)
            status = engine::getPriorRecord(handle(), &record);
        if (status == engine::Ok) {
            resyncAround(std::move(record), true);
            setFlags(false, false);
        } else if (status == engine::AtBeginning) {
            clearBuffers();
            setFlags(true, true);
        }
    }
    DataEvent(deDataSetChange);
    Check(status == engine::AtBeginning ? engine::Ok : status);
}

// Ends a pending edit, sets the range's start and end keys and applies them.
void TTable::SetRange(std::initializer_list<TVarRec> startValues, std::initializer_list<TVarRec> endValues)
{
    CheckBrowseMode();
    setKeyFields(RangeStart, startValues);
    setKeyFields(RangeEnd, endValues);
    ApplyRange();
}

void TTable::SetRangeStart()
{
    beginKey(RangeStart, true);
}

void TTable::SetRangeEnd()
{
    beginKey(RangeEnd, true);
}

// Keys equal to the range in force (values, fields set, flags): nothing. Else the table holds
// only the records with keys between them, both included, from the first of them; the range
// in force changes only when the engine took it.
void TTable::ApplyRange()
{
    CheckBrowseMode();
    if (keys_[RangeStart] == keys_[CurrentStart] && keys_[RangeEnd] == keys_[CurrentEnd])
        return;
    if (indexFieldCount() == 0)
        DatabaseError("Field index out of range");
    Check(engine::setRange(handle(), keyValues(keys_[RangeStart]), keyValues(keys_[RangeEnd])));
    keys_[CurrentStart] = keys_[RangeStart];
    keys_[CurrentEnd] = keys_[RangeEnd];
    cursorMoved();
    try {
        engine::CommandScope command;
        readFirst();
    } catch (...) {
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

// Ends a pending edit; a range in force is removed with the current record staying current,
// and forgotten, so that it can be applied again. Without a range: nothing more.
void TTable::CancelRange()
{
    CheckBrowseMode();
    if (!keys_[CurrentStart].modified && !keys_[CurrentEnd].modified)
        return;
    Check(engine::resetRange(handle()));
    std::size_t n = cursorInfo().fields.size();
    keys_[CurrentStart] = keys_[CurrentEnd] = KeyBuffer{std::vector<engine::Value>(n), 0, false};
    {
        engine::CommandScope command;
        // Re-read by its bookmark: one seek brings the record and the rows after it.
        if (seekCurrent()) {
            resyncAtSought(false);
        } else {
            cursorMoved();
            readFirst();
        }
    }
    DataEvent(deDataSetChange);
}
