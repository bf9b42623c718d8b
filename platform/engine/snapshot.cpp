// A query result is a snapshot: the statement runs on a reader connection of its own inside a
// read transaction, so it sees the database as it was when it was run. A query that reads one
// table in rowid order is positioned by rowid (keyedresult.cpp); any other is read here, by
// row position. Rows are stepped only as far as they are asked for and a window of at most
// windowLimit rows is kept; a row before the window is reached by running the statement again
// in the same transaction (the same snapshot) and stepping to it without reading its columns.
// While every row produced is kept, the statement's own transaction serves (a result that ends
// within the window needs no other, and ends it once read to its end); the first row let go of
// makes it explicit. Bookmarks are row positions.
#include "snapshot.h"

#include "counters.h"
#include "errors.h"
#include "fieldtypes.h"
#include "queryshape.h"
#include "snapshot_p.h"
#include "values.h"

#include <cassert>
#include <limits>
#include <sqlite3.h>

namespace engine::detail {

// ---- what both kinds of result share --------------------------------------------------------

constexpr std::size_t spareLimit = 64;

// Gives the window's rows to the reader, whose next result reads into their storage.
QueryResult::~QueryResult()
{
    if (!reader_)
        return;
    clearWindow();
    db_->returnReader(reader_);
}

Status QueryResult::setToBegin()
{
    pos_ = Pos::Begin;
    return Ok;
}

Status QueryResult::setToEnd()
{
    pos_ = Pos::End;
    return Ok;
}

// A bookmark's row: a position or a rowid, by the kind of result.
bool QueryResult::decodePosition(const Bookmark &bookmark, std::int64_t *position) const
{
    Key key;
    if (!decodeBookmark(bookmark, tag_, 1, &key) || key[0].kind() != Value::Kind::Integer)
        return false;
    *position = key[0].asInteger();
    return true;
}

// The bookmark of the row at that position (or of that rowid).
void QueryResult::encodePosition(std::int64_t position, Bookmark *bookmark)
{
    position_[0] = Value::integer(position);
    encodeBookmark(tag_, position_, bookmark);
}

Status QueryResult::compare(const Bookmark &a, const Bookmark &b, int *result)
{
    std::int64_t pa = 0, pb = 0;
    if (!decodePosition(a, &pa) || !decodePosition(b, &pb))
        return fail(InvalidBookmark);
    *result = pa < pb ? -1 : (pa > pb ? 1 : 0);
    return Ok;
}

std::int32_t QueryResult::clampedCount(std::int64_t rows)
{
    return std::int32_t(std::min<std::int64_t>(rows, std::numeric_limits<std::int32_t>::max()));
}

// Lets go of the reader without returning it: its caller goes on with it.
void QueryResult::detachReader()
{
    clearWindow();
    reader_ = nullptr;
}

// The reader's prepared copy of sql, reset, with the query's values bound; *stmt, when set,
// is that copy already.
Status QueryResult::statement(const String &sql, sqlite3_stmt **stmt)
{
    if (!*stmt)
        return readerStatement(reader_, sql, params_, stmt);
    sqlite3_reset(*stmt);
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (int rc = bindValue(*stmt, int(i) + 1, params_[i]))
            return failSqlite(reader_->conn, rc, ValueNotAccepted);
    return Ok;
}

// One step of a reader statement; *row tells whether it produced a row.
Status QueryResult::step(sqlite3_stmt *stmt, bool *row)
{
    const int rc = stepStatement(stmt);
    *row = rc == SQLITE_ROW;
    return *row || rc == SQLITE_DONE ? Ok : failSqlite(reader_->conn, rc, DatabaseFault);
}

// The row the statement is on, from column firstColumn, into *record (its bookmark aside).
void QueryResult::readRow(sqlite3_stmt *stmt, int firstColumn, Record *record)
{
    const int columns = sqlite3_column_count(stmt);
    record->values.clear();
    record->values.reserve(std::size_t(columns - firstColumn));
    for (int c = firstColumn; c < columns; ++c)
        record->values.push_back(columnValue(stmt, c));
}

// Makes the reader's read transaction explicit, so that the snapshot outlasts the statement
// that began it (called before a row is let go of, or another statement runs).
Status QueryResult::keepSnapshot()
{
    return released_ ? Ok : db_->keepSnapshot(reader_);
}

// Every row is in the window: the read transaction ends, and nothing is read again.
void QueryResult::releaseSnapshot()
{
    if (released_)
        return;
    released_ = true;
    db_->endSnapshot(reader_);
}

// A row to read into: one a window let go of (its storage reused), else a new one.
Record QueryResult::spareRecord()
{
    std::vector<Record> &spare = reader_->spareRecords;
    if (spare.empty())
        return {};
    Record record = std::move(spare.back());
    spare.pop_back();
    return record;
}

void QueryResult::recycle(Record record)
{
    if (reader_->spareRecords.size() < spareLimit)
        reader_->spareRecords.push_back(std::move(record));
}

void QueryResult::clearWindow()
{
    while (!window_.empty()) {
        recycle(std::move(window_.front()));
        window_.pop_front();
    }
}

// The fields, from column firstColumn on: those of declared columns as described when SQLite
// last prepared the statement (after the first step, which prepares it again if the schema
// changed), an expression's from the class of its first value.
void QueryResult::describe(sqlite3_stmt *stmt, int firstColumn, const Record *first)
{
    ColumnCache &cache = reader_->columns[stmt];
    const int prepares = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int columns = sqlite3_column_count(stmt) - firstColumn;
    if (cache.prepares != prepares || int(cache.fields.size()) != columns) {
        cache.fields.clear();
        cache.declared.clear();
        for (int c = firstColumn; c < columns + firstColumn; ++c) {
            const char *declared = sqlite3_column_decltype(stmt, c);
            cache.fields.push_back(describeColumn(sqlite3_column_name(stmt, c), declared ? declared : "", false));
            cache.declared.push_back(declared != nullptr);
        }
        cache.prepares = prepares;
    }
    info_.fields = cache.fields;
    info_.readOnly = true;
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

// The query's plan as SQLite's explanation gives it; empty when it cannot be explained.
String planOf(sqlite3 *conn, const String &sql)
{
    const String explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt *stmt = nullptr;
    String plan;
    if (sqlite3_prepare_v2(conn, explain.c_str(), int(explain.size()), &stmt, nullptr) != SQLITE_OK)
        return plan;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (const unsigned char *detail = sqlite3_column_text(stmt, 3))
            plan += reinterpret_cast<const char *>(detail);
        plan += '\n';
    }
    sqlite3_finalize(stmt);
    return plan;
}

// ---- results read by row position -----------------------------------------------------------

namespace {

class Snapshot : public QueryResult {
public:
    Snapshot(Database *db, Reader *reader, sqlite3_stmt *stmt, const String &sql, const std::vector<Value> &params)
        : QueryResult(db, reader, params, 'P'), stmt_(stmt), sql_(sql) {}
    Status start();
    Status next(Record *record) override;
    Status prior(Record *record) override;
    Status current(Record *record) override;
    Status skip(std::int32_t n, std::int32_t *moved, Record *record) override;
    Status bookmark(Bookmark *bookmark) override;
    Status setToBookmark(const Bookmark &bookmark) override;
    Status count(std::int32_t *count) override;

private:
    Status step(bool *row);
    Status stepTo(std::int64_t position);
    Status fetch(std::int64_t row, Record *record, bool *found);
    Status total(std::int64_t *rows);
    Status moveTo(std::int64_t row, Record *record);
    Status restart(std::int64_t from);
    sqlite3_stmt *stmt_;           // the query
    sqlite3_stmt *stream_ = stmt_; // the statement stepped: the query, or the query from an offset
    sqlite3_stmt *jump_ = nullptr; // the query from an offset, when it keeps the query's order
    bool jumpChecked_ = false;
    std::int64_t jumpStart_ = 0;
    String sql_;
    std::int64_t windowStart_ = 0;
    std::int64_t streamPos_ = 0;  // rows the statement has produced since it was last run
    bool exhausted_ = false;
    std::int64_t total_ = -1;     // known once exhausted_ or counted
    std::int64_t row_ = 0;
};

// One step of the streaming statement; *row tells whether it produced a row.
Status Snapshot::step(bool *row)
{
    if (Status s = QueryResult::step(stream_, row))
        return s;
    if (*row) {
        ++streamPos_;
        return Ok;
    }
    exhausted_ = true;
    // A run from an offset that produced no row ended beyond the last one: the count is not
    // known from it.
    if (stream_ != jump_ || streamPos_ != jumpStart_)
        total_ = streamPos_;
    return Ok;
}

// Steps without reading columns until position rows have been produced (or the rows end).
// The rows passed over are not kept, so reaching them again needs the snapshot to outlast the
// statement.
Status Snapshot::stepTo(std::int64_t position)
{
    if (streamPos_ < position && !exhausted_)
        if (Status s = keepSnapshot())
            return s;
    bool row = true;
    while (row && streamPos_ < position && !exhausted_)
        if (Status s = step(&row))
            return s;
    return Ok;
}

// Runs the statement again from row `from`: as the query with an OFFSET when SQLite runs that
// in the query's own plan (so the rows come in the same order, the skipped ones without their
// columns), else from the first row, stepping to it.
Status Snapshot::restart(std::int64_t from)
{
    if (Status s = keepSnapshot())
        return s;
    if (!jumpChecked_) {
        jumpChecked_ = true;
        const String jump = "SELECT * FROM (\n" + withoutClosingSemicolon(sql_) + "\n) LIMIT -1 OFFSET ?" + IntToStr(std::int64_t(params_.size()) + 1);
        const String plan = planOf(reader_->conn, sql_);
        if (plan.empty() || plan != planOf(reader_->conn, jump) || statement(jump, &jump_) != Ok)
            jump_ = nullptr;
    }
    exhausted_ = false;
    if (jump_ && from > 0) {
        sqlite3_reset(jump_);
        sqlite3_bind_int64(jump_, int(params_.size()) + 1, from);
        stream_ = jump_;
        streamPos_ = jumpStart_ = from;
        return Ok;
    }
    sqlite3_reset(stmt_);
    stream_ = stmt_;
    streamPos_ = 0;
    return stepTo(from);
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
    if (total_ >= 0 && row >= total_)
        return Ok;
    if (row < streamPos_) {
        // Running it again inside the same read transaction gives the same rows.
        if (Status s = restart(std::max<std::int64_t>(0, row - windowLimit * 3 / 4)))
            return s;
    } else if (row - streamPos_ > windowLimit) {
        const std::int64_t from = row - windowLimit / 4;
        if (Status s = jump_ || !jumpChecked_ ? restart(from) : stepTo(from))
            return s;
    }
    if (windowStart_ + std::int64_t(window_.size()) != streamPos_) {
        clearWindow();
        windowStart_ = streamPos_;
    }
    while (streamPos_ <= row && !exhausted_) {
        bool produced = false;
        if (Status s = step(&produced))
            return s;
        if (!produced) {
            if (windowStart_ == 0)
                releaseSnapshot();  // every row is kept
            return Ok;
        }
        Record r = spareRecord();
        readRow(stream_, 0, &r);
        encodePosition(streamPos_ - 1, &r.bookmark);
        window_.push_back(std::move(r));
        if (std::int64_t(window_.size()) > windowLimit) {
            // The statement is on a row, so its read transaction is still the snapshot's.
            if (Status s = keepSnapshot())
                return s;
            recycle(std::move(window_.front()));
            window_.pop_front();
            ++windowStart_;
        }
    }
    // The window is the rows the statement produced last, at most windowLimit of them.
    assert(windowStart_ + std::int64_t(window_.size()) == streamPos_ && std::int64_t(window_.size()) <= windowLimit);
    *found = streamPos_ > row;
    if (*found && record)
        *record = window_.back();
    return Ok;
}

// The number of rows: SQLite's count of the query's rows, in the same snapshot; stepped to
// the end without reading columns when the query cannot be counted so.
Status Snapshot::total(std::int64_t *rows)
{
    if (total_ < 0) {
        if (Status s = keepSnapshot())
            return s;
        sqlite3_stmt *count = nullptr;
        bool row = false;
        if (statement("SELECT count(*) FROM (\n" + withoutClosingSemicolon(sql_) + "\n)", &count) == Ok &&
            QueryResult::step(count, &row) == Ok && row) {
            total_ = sqlite3_column_int64(count, 0);
            sqlite3_reset(count);
        } else if (Status s = stepTo(std::numeric_limits<std::int64_t>::max())) {
            return s;
        }
    }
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
    describe(stmt_, 0, found ? &window_.front() : nullptr);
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
        if (!found) {
            std::int64_t rows = 0;
            if (Status s = total(&rows))
                return s;
            target = rows - 1;
        }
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
    encodePosition(row_, bookmark);
    return Ok;
}

Status Snapshot::setToBookmark(const Bookmark &bookmark)
{
    std::int64_t row = 0;
    if (!decodePosition(bookmark, &row))
        return fail(InvalidBookmark);
    Record record;
    return moveTo(row, &record);
}

Status Snapshot::count(std::int32_t *count)
{
    std::int64_t rows = 0;
    if (Status s = total(&rows))
        return s;
    *count = clampedCount(rows);
    return Ok;
}

} // namespace

// The reader's prepared copy of sql, reset, with the values bound.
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

// Runs sql (with "?N" parameters) as a new snapshot cursor of db: positioned by rowid when it
// reads one table in rowid order, else by row position.
Status openSnapshot(Database *db, const String &sql, const std::vector<Value> &params, CursorHandle *handle)
{
    Reader *reader = nullptr;
    if (Status s = db->takeReader(&reader))
        return s;
    std::unique_ptr<Cursor> keyed;
    Status started = openKeyedResult(db, reader, sql, params, &keyed);
    if (started == Ok && !keyed) {
        sqlite3_stmt *stmt = nullptr;
        started = readerStatement(reader, sql, params, &stmt);
        if (started) {
            db->returnReader(reader);
            return started;
        }
        auto snapshot = std::make_unique<Snapshot>(db, reader, stmt, sql, params);
        started = snapshot->start();
        keyed = std::move(snapshot);
    }
    // The new snapshot holds the shared locks now (or failed to get them): the last one's
    // transaction can end.
    db->endLingering();
    if (started)
        return started;
    *handle = addCursor(std::move(keyed));
    return Ok;
}

} // namespace engine::detail
