// A query result is a snapshot: the statement runs on a reader connection of its own inside a
// read transaction, so it sees the database as it was when it was run. Rows are stepped only
// as far as they are asked for and a window of at most windowLimit rows is kept; a row before
// the window is reached by running the statement again in the same transaction (the same
// snapshot) and stepping to it without reading its columns. While every row produced is kept,
// the statement's own transaction serves (a result that ends within the window needs no
// other); the first row let go of makes it explicit. Bookmarks are row positions.
#include "snapshot.h"

#include "cursor.h"
#include "database.h"
#include "errors.h"
#include "fieldtypes.h"
#include "values.h"

#include <deque>
#include <limits>
#include <sqlite3.h>

namespace engine::detail {
namespace {

constexpr std::int64_t windowLimit = 4096;
constexpr char bookmarkTag = 'P';

class Snapshot : public Cursor {
public:
    Snapshot(Database *db, Reader *reader, sqlite3_stmt *stmt) : db_(db), reader_(reader), stmt_(stmt) {}
    ~Snapshot() override;
    Status start();
    void describe(const Record *first);
    Status setToBegin() override;
    Status setToEnd() override;
    Status next(Record *record) override;
    Status prior(Record *record) override;
    Status current(Record *record) override;
    Status skip(std::int32_t n, std::int32_t *moved, Record *record) override;
    Status bookmark(Bookmark *bookmark) override;
    Status setToBookmark(const Bookmark &bookmark) override;
    Status compare(const Bookmark &a, const Bookmark &b, int *result) override;
    Status count(std::int32_t *count) override;

private:
    enum class Pos { Begin, End, On };
    Status step(bool *row);
    Status stepTo(std::int64_t position);
    Status fetch(std::int64_t row, Record *record, bool *found);
    Status total(std::int64_t *rows);
    Status moveTo(std::int64_t row, Record *record);
    Record spareRecord();
    void recycle(Record record);
    Database *db_;
    Reader *reader_;
    sqlite3_stmt *stmt_;
    std::deque<Record> window_;
    std::int64_t windowStart_ = 0;
    std::int64_t streamPos_ = 0;  // rows the statement has produced since it was last run
    bool exhausted_ = false;
    std::int64_t total_ = 0;      // known once exhausted_
    Pos pos_ = Pos::Begin;
    std::int64_t row_ = 0;
    Key position_{Value()};       // a row's bookmark key, kept to encode each row's bookmark
};

constexpr std::size_t spareLimit = 64;

// Gives the window's rows to the reader, whose next result reads into their storage.
Snapshot::~Snapshot()
{
    while (!window_.empty()) {
        recycle(std::move(window_.front()));
        window_.pop_front();
    }
    db_->returnReader(reader_);
}

// A row to read into: one a window let go of (its storage reused), else a new one.
Record Snapshot::spareRecord()
{
    std::vector<Record> &spare = reader_->spareRecords;
    if (spare.empty())
        return {};
    Record record = std::move(spare.back());
    spare.pop_back();
    return record;
}

void Snapshot::recycle(Record record)
{
    if (reader_->spareRecords.size() < spareLimit)
        reader_->spareRecords.push_back(std::move(record));
}

// One step of the statement; *row tells whether it produced a row.
Status Snapshot::step(bool *row)
{
    int rc = sqlite3_step(stmt_);
    *row = rc == SQLITE_ROW;
    if (*row) {
        ++streamPos_;
        return Ok;
    }
    if (rc != SQLITE_DONE)
        return failSqlite(reader_->conn, rc, DatabaseFault);
    exhausted_ = true;
    total_ = streamPos_;
    return Ok;
}

// Steps without reading columns until position rows have been produced (or the rows end).
// The rows passed over are not kept, so reaching them again needs the snapshot to outlast the
// statement.
Status Snapshot::stepTo(std::int64_t position)
{
    if (streamPos_ < position && !exhausted_)
        if (Status s = db_->keepSnapshot(reader_))
            return s;
    bool row = true;
    while (row && streamPos_ < position && !exhausted_)
        if (Status s = step(&row))
            return s;
    return Ok;
}

// Row `row` (0-based) into *record (unless null); *found false when the result has fewer rows.
Status Snapshot::fetch(std::int64_t row, Record *record, bool *found)
{
    *found = false;
    if (row < 0)
        return Ok;
    if (row >= windowStart_ && row < windowStart_ + std::int64_t(window_.size())) {
        *found = true;
        if (record)
            *record = window_[std::size_t(row - windowStart_)];
        return Ok;
    }
    if (exhausted_ && row >= total_)
        return Ok;
    std::int64_t from = streamPos_;
    if (row < streamPos_) {
        // Running it again inside the same read transaction gives the same rows.
        sqlite3_reset(stmt_);
        streamPos_ = 0;
        exhausted_ = false;
        from = std::max<std::int64_t>(0, row - windowLimit * 3 / 4);
    } else if (row - streamPos_ > windowLimit) {
        from = row - windowLimit / 4;
    }
    if (Status s = stepTo(from))
        return s;
    if (windowStart_ + std::int64_t(window_.size()) != streamPos_) {
        while (!window_.empty()) {
            recycle(std::move(window_.front()));
            window_.pop_front();
        }
        windowStart_ = streamPos_;
    }
    const int columns = sqlite3_column_count(stmt_);
    while (streamPos_ <= row && !exhausted_) {
        bool produced = false;
        if (Status s = step(&produced))
            return s;
        if (!produced)
            return Ok;
        Record r = spareRecord();
        r.values.clear();
        r.values.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c)
            r.values.push_back(columnValue(stmt_, c));
        position_[0] = Value::integer(streamPos_ - 1);
        encodeBookmark(bookmarkTag, position_, &r.bookmark);
        window_.push_back(std::move(r));
        if (std::int64_t(window_.size()) > windowLimit) {
            // The statement is on a row, so its read transaction is still the snapshot's.
            if (Status s = db_->keepSnapshot(reader_))
                return s;
            recycle(std::move(window_.front()));
            window_.pop_front();
            ++windowStart_;
        }
    }
    *found = streamPos_ > row;
    if (*found && record)
        *record = window_.back();
    return Ok;
}

// The number of rows; steps to the end once without reading columns.
Status Snapshot::total(std::int64_t *rows)
{
    if (Status s = stepTo(std::numeric_limits<std::int64_t>::max()))
        return s;
    *rows = total_;
    return Ok;
}

// Makes row current and reads it (the row must exist).
Status Snapshot::moveTo(std::int64_t row, Record *record)
{
    bool found = false;
    if (Status s = fetch(row, record, &found))
        return s;
    if (!found)
        return fail(RecordNotFound);
    pos_ = Pos::On;
    row_ = row;
    return Ok;
}

// Runs the statement's first step, which fixes the snapshot, and describes the fields.
Status Snapshot::start()
{
    bool found = false;
    if (Status s = fetch(0, nullptr, &found))
        return s;
    describe(found ? &window_.front() : nullptr);
    info_.readOnly = true;
    return Ok;
}

// The fields: those of declared columns as described when SQLite last prepared the statement
// (after the first step, which prepares it again if the schema changed), an expression's from
// the class of its first value.
void Snapshot::describe(const Record *first)
{
    ColumnCache &cache = reader_->columns[stmt_];
    const int prepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int columns = sqlite3_column_count(stmt_);
    if (cache.prepares != prepares || int(cache.fields.size()) != columns) {
        cache.fields.clear();
        cache.declared.clear();
        for (int c = 0; c < columns; ++c) {
            const char *declared = sqlite3_column_decltype(stmt_, c);
            cache.fields.push_back(describeColumn(sqlite3_column_name(stmt_, c), declared ? declared : "", false));
            cache.declared.push_back(declared != nullptr);
        }
        cache.prepares = prepares;
    }
    info_.fields = cache.fields;
    if (!first)
        return;
    for (int c = 0; c < columns; ++c) {
        if (cache.declared[std::size_t(c)])
            continue;
        const char *type = nullptr;
        switch (first->values[std::size_t(c)].kind()) {
        case Value::Kind::Integer: type = "BIGINT"; break;
        case Value::Kind::Float: type = "FLOAT"; break;
        case Value::Kind::Blob: type = "BLOB"; break;
        default: break;  // text or null: the undeclared column's string field stands
        }
        if (type)
            info_.fields[std::size_t(c)] = describeColumn(cache.fields[std::size_t(c)].name, type, false);
    }
}

Status Snapshot::setToBegin()
{
    pos_ = Pos::Begin;
    return Ok;
}

Status Snapshot::setToEnd()
{
    pos_ = Pos::End;
    return Ok;
}

Status Snapshot::next(Record *record)
{
    if (pos_ == Pos::End)
        return fail(AtEnd);
    std::int64_t target = pos_ == Pos::Begin ? 0 : row_ + 1;
    bool found = false;
    if (Status s = fetch(target, record, &found))
        return s;
    if (!found) {
        pos_ = Pos::End;
        return fail(AtEnd);
    }
    pos_ = Pos::On;
    row_ = target;
    return Ok;
}

Status Snapshot::prior(Record *record)
{
    std::int64_t target = row_ - 1;
    if (pos_ == Pos::End) {
        if (Status s = total(&target))
            return s;
        --target;
    }
    if (pos_ == Pos::Begin || target < 0) {
        pos_ = Pos::Begin;
        return fail(AtBeginning);
    }
    return moveTo(target, record);
}

Status Snapshot::current(Record *record)
{
    if (pos_ != Pos::On)
        return fail(pos_ == Pos::Begin ? AtBeginning : AtEnd);
    bool found = false;
    if (Status s = fetch(row_, record, &found))
        return s;
    return found ? Ok : fail(RecordNotFound);
}

Status Snapshot::skip(std::int32_t n, std::int32_t *moved, Record *record)
{
    *moved = 0;
    if (n == 0)
        return current(record);
    if ((n > 0 && pos_ == Pos::End) || (n < 0 && pos_ == Pos::Begin))
        return fail(n > 0 ? AtEnd : AtBeginning);
    // Positions as numbers: before the first row is -1, after the last is the row count.
    std::int64_t from = pos_ == Pos::Begin ? -1 : row_;
    if (pos_ == Pos::End)
        if (Status s = total(&from))
            return s;
    std::int64_t target = from + n;
    if (n > 0) {
        bool found = false;
        if (Status s = fetch(target, record, &found))
            return s;
        if (!found)
            target = total_ - 1;  // fetch ran to the end, so the count is known
        if (target <= from)
            return fail(AtEnd);
    } else {
        target = std::max<std::int64_t>(target, 0);
        if (target >= from)
            return fail(AtBeginning);
    }
    if (Status s = moveTo(target, record))
        return s;
    *moved = std::int32_t(target - from);
    return *moved == n ? Ok : fail(n > 0 ? AtEnd : AtBeginning);
}

Status Snapshot::bookmark(Bookmark *bookmark)
{
    if (pos_ != Pos::On)
        return fail(RecordNotFound);
    encodeBookmark(bookmarkTag, {Value::integer(row_)}, bookmark);
    return Ok;
}

Status Snapshot::setToBookmark(const Bookmark &bookmark)
{
    Key key;
    if (!decodeBookmark(bookmark, bookmarkTag, 1, &key) || key[0].kind() != Value::Kind::Integer)
        return fail(InvalidBookmark);
    Record record;
    return moveTo(key[0].asInteger(), &record);
}

Status Snapshot::compare(const Bookmark &a, const Bookmark &b, int *result)
{
    Key ka, kb;
    if (!decodeBookmark(a, bookmarkTag, 1, &ka) || !decodeBookmark(b, bookmarkTag, 1, &kb))
        return fail(InvalidBookmark);
    *result = compareKeys(ka, kb);
    return Ok;
}

Status Snapshot::count(std::int32_t *count)
{
    std::int64_t rows = 0;
    if (Status s = total(&rows))
        return s;
    *count = std::int32_t(std::min<std::int64_t>(rows, std::numeric_limits<std::int32_t>::max()));
    return Ok;
}

// The reader's prepared copy of sql, with the values bound.
Status readerStatement(Reader *reader, const String &sql, const std::vector<Value> &params, sqlite3_stmt **stmt)
{
    auto it = reader->statements.find(sql);
    if (it == reader->statements.end()) {
        int rc = sqlite3_prepare_v3(reader->conn, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK)
            return failSqlite(reader->conn, rc, StatementNotAccepted);
        it = reader->statements.emplace(sql, *stmt).first;
    }
    *stmt = it->second;
    sqlite3_reset(*stmt);
    for (std::size_t i = 0; i < params.size(); ++i)
        if (int rc = bindValue(*stmt, int(i) + 1, params[i]))
            return failSqlite(reader->conn, rc, ValueNotAccepted);
    return Ok;
}

} // namespace

// Runs sql (with "?N" parameters) as a new snapshot cursor of db.
Status openSnapshot(Database *db, const String &sql, const std::vector<Value> &params, CursorHandle *handle)
{
    Reader *reader = nullptr;
    if (Status s = db->takeReader(&reader))
        return s;
    sqlite3_stmt *stmt = nullptr;
    if (Status s = readerStatement(reader, sql, params, &stmt)) {
        db->returnReader(reader);
        return s;
    }
    auto snapshot = std::make_unique<Snapshot>(db, reader, stmt);
    Status started = snapshot->start();
    // The new snapshot holds the shared locks now (or failed to get them): the last one's
    // transaction can end.
    db->endLingering();
    if (started)
        return started;
    *handle = addCursor(std::move(snapshot));
    return Ok;
}

} // namespace engine::detail
