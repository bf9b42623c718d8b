#include "tablecursor.h"

#include "counters.h"
#include "database.h"
#include "errors.h"
#include "session.h"
#include "tablecursor_p.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <sqlite3.h>

namespace engine::detail {
namespace {

constexpr std::int64_t largestBatch = 256;
constexpr std::int32_t steppedSkip = 32;   // longer skips are one seek with OFFSET
constexpr std::size_t bufferLimit = 512;   // rows kept around the position

} // namespace

TableCursor::TableCursor(Database *db, std::shared_ptr<TableSchema> schema) : db_(db), schema_(std::move(schema))
{
    info_ = schema_->info;
}

// Leaves its last run of reads to the table's next cursors.
TableCursor::~TableCursor()
{
    noteRun();
}

// The statement of the shape with its conditions' values bound in order; *stmt is left for
// the caller to step, bind its limits and reset.
Status TableCursor::prepareShape(const StatementShape &shape, sqlite3_stmt **stmt)
{
    db_->commandRead();
    if (Status s = shapedStatement(db_, schema_.get(), shape, stmt))
        return s;
    int at = 1;
    for (std::size_t i = 0; i < shape.size; ++i)
        for (const Value &v : *shape.conditions[i].values)
            if (int rc = bindValue(*stmt, at++, v)) {
                sqlite3_clear_bindings(*stmt);
                return failSqlite(db_->connection(), rc, ValueNotAccepted, {Format("Table: %s", {schema_->table})});
            }
    return Ok;
}

// Runs a key-ordered select: the condition (none without values), then the range unless not
// ranged, LIMIT limit OFFSET offset.
Status TableCursor::select(KeyCondition from, bool descending, std::int64_t limit, std::int64_t offset,
                           std::vector<Row> *rows, bool ranged)
{
    StatementShape shape;
    shape.descending = descending;
    shape.extra = offset > 0;
    if (from.values)
        shape.conditions[shape.size++] = from;
    if (ranged)
        addRange(&shape);
    sqlite3_stmt *stmt = nullptr;
    if (Status s = prepareShape(shape, &stmt))
        return s;
    int at = sqlite3_bind_parameter_count(stmt) - (offset > 0 ? 1 : 0);
    sqlite3_bind_int64(stmt, at++, limit);
    if (offset > 0)
        sqlite3_bind_int64(stmt, at, offset);
    // A keyed table's key is among its fields; a table without index reads its rowid first.
    const int first = info_.keyFields.empty() ? 1 : 0;
    const std::size_t fields = schema_->columns.size();
    int rc = SQLITE_DONE;
    rows->clear();
    rows->reserve(std::size_t(limit));
    // The limit's last row ends the read: no further step is needed to learn that.
    while (std::int64_t(rows->size()) < limit && (rc = stepStatement(stmt)) == SQLITE_ROW) {
        Row &row = rows->emplace_back();
        row.values.reserve(fields);
        for (std::size_t i = 0; i < fields; ++i)
            row.values.push_back(columnValue(stmt, first + int(i)));
        if (first)
            row.rowid = columnValue(stmt, 0);
        rc = SQLITE_DONE;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? Ok : failSqlite(db_->connection(), rc, DatabaseFault, {Format("Table: %s", {schema_->table})});
}

// Key value i of a row.
const Value &TableCursor::keyValue(const Row &row, std::size_t i) const
{
    return info_.keyFields.empty() ? row.rowid : row.values[std::size_t(info_.keyFields[i])];
}

// The order of a row's key against a key, as compareKeys orders two keys.
int TableCursor::compareKey(const Row &row, const Key &key) const
{
    const std::size_t n = schema_->keyColumns.size();
    for (std::size_t i = 0; i < n && i < key.size(); ++i)
        if (int c = compareValues(keyValue(row, i), key[i]))
            return c;
    return n < key.size() ? -1 : (n > key.size() ? 1 : 0);
}

// Puts a row's key into *key, keeping the storage it has.
void TableCursor::rowKey(const Row &row, Key *key) const
{
    key->resize(schema_->keyColumns.size());
    for (std::size_t i = 0; i < key->size(); ++i)
        (*key)[i] = keyValue(row, i);
}

// Makes a row the current record and hands it out with its bookmark.
void TableCursor::deliver(const Row &row, Record *record)
{
    pos_ = Pos::On;
    rowKey(row, &anchor_);
    record->values = row.values;
    encodeBookmark(bookmarkTag, anchor_, &record->bookmark);
}

// Counts the rows meeting the condition within the range, at most limit of them (0: all).
Status TableCursor::countRows(KeyCondition from, std::int64_t limit, std::int64_t *rows)
{
    StatementShape shape;
    shape.count = true;
    shape.extra = limit > 0;
    if (from.values)
        shape.conditions[shape.size++] = from;
    addRange(&shape);
    sqlite3_stmt *stmt = nullptr;
    if (Status s = prepareShape(shape, &stmt))
        return s;
    if (limit > 0)
        sqlite3_bind_int64(stmt, sqlite3_bind_parameter_count(stmt), limit);
    int rc = stepStatement(stmt);
    *rows = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_ROW ? Ok : failSqlite(db_->connection(), rc, DatabaseFault, {Format("Table: %s", {schema_->table})});
}

// The condition that selects the rows after (forward) or before the position; none at an end.
KeyCondition TableCursor::fromPosition(bool forward) const
{
    if (pos_ == Pos::Begin || pos_ == Pos::End)
        return {};
    if (!forward)
        return {&anchor_, "<"};
    return {&anchor_, pos_ == Pos::Before ? ">=" : ">"};
}

// Drops the read-ahead rows when this connection changed the database since they were read,
// and, after a jump or before a re-read, when another connection did (rows read within the
// command's read transaction are as its snapshot holds them). Plain steps trust them.
// Rows read within a transaction of this connection, which a rollback undoes without a trace
// in the change counts, are dropped at a jump or re-read and once the transaction is over (a
// command's read transaction begins only outside one).
// Without versionNow, the check of other connections' changes is left to the caller, which
// reads next and compares the version that read saw: true when it must.
bool TableCursor::checkBuffer(bool versionNow)
{
    if (buffer_.empty())
        return false;
    const bool over = sqlite3_get_autocommit(db_->connection()) || db_->inCommandRead();
    const bool undoable = filledInTransaction_ && (verify_ || over);
    const bool sameSnapshot = db_->inCommandRead() && filledRead_ == db_->commandReads();
    const bool checkVersion = verify_ && !sameSnapshot;
    verify_ = false;
    if (undoable || db_->ownChanges() != filledChanges_ ||
        (checkVersion && versionNow && db_->currentVersion() != filledVersion_)) {
        buffer_.clear();
        return false;
    }
    return checkVersion && !versionNow;
}

// The buffer holds neighbouring rows of the range in key order, at most bufferLimit of them.
bool TableCursor::bufferSound() const
{
    if (buffer_.size() > bufferLimit)
        return false;
    Key previous;
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
        if (i > 0 && compareKey(buffer_[i], previous) <= 0)
            return false;
        rowKey(buffer_[i], &previous);
    }
    return true;
}

// Notes what the buffer's rows were read against.
void TableCursor::filled()
{
    assert(bufferSound());
    filledChanges_ = db_->ownChanges();
    filledVersion_ = db_->seenVersion();
    filledInTransaction_ = !sqlite3_get_autocommit(db_->connection()) && !db_->inCommandRead();
    filledRead_ = db_->inCommandRead() ? db_->commandReads() : 0;
    verify_ = false;
}

// The next read checks for other connections' changes before trusting the read-ahead rows.
Status TableCursor::checkChanges()
{
    verify_ = true;
    return Ok;
}

// Puts the cursor at a position; a jump starts the read-ahead again at the size the table's
// readers have been reading.
void TableCursor::stand(Pos pos, Key anchor)
{
    pos_ = pos;
    anchor_ = std::move(anchor);
    noteRun();
    verify_ = true;
}

// Adds the steps taken since the last positioning (if any) to the table's runs of reads.
void TableCursor::noteRun()
{
    if (run_[0] > 0 || run_[1] > 0) {
        ReadRuns &runs = schema_->runs;
        runs.lengths[0][runs.next] = run_[0];
        runs.lengths[1][runs.next] = run_[1];
        runs.next = (runs.next + 1) % runs.lengths[0].size();
    }
    run_ = {};
    batch_ = {};
}

// Rows to read in a direction right after a positioning: the longest of the last few runs.
std::int64_t TableCursor::wanted(bool forward) const
{
    const auto &lengths = schema_->runs.lengths[forward ? 0 : 1];
    return std::clamp(*std::max_element(lengths.begin(), lengths.end()), std::int64_t(1), largestBatch);
}

// Rows the next read in a direction asks for: the first since the positioning what the recent
// runs read beyond the steps already taken that way, each later one twice as many as the last.
std::int64_t TableCursor::nextBatch(bool forward)
{
    std::int64_t &batch = batch_[forward ? 0 : 1];
    const std::int64_t usual = wanted(forward);
    if (batch == 0) {
        const std::int64_t rest = usual - run_[forward ? 0 : 1];
        batch = rest > 0 ? rest : usual;
    } else {
        batch = std::min(std::max(batch * 2, usual), largestBatch);
    }
    return batch;
}

// Makes rows read forward from a new position the buffer.
void TableCursor::bufferRows(std::vector<Row> rows, bool first, std::int64_t limit)
{
    bufferFirst_ = first;
    bufferLast_ = std::int64_t(rows.size()) < limit;
    buffer_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    batch_[0] = limit;
    filled();
}

// Index in the buffer of the row with that key; -1 when the buffer does not hold it.
int TableCursor::held(const Key &key) const
{
    auto it = std::partition_point(buffer_.begin(), buffer_.end(), [&](const Row &r) { return compareKey(r, key) < 0; });
    return it != buffer_.end() && compareKey(*it, key) == 0 ? int(it - buffer_.begin()) : -1;
}

// Index in the buffer of the record after the position; -1 none; -2 not known from the buffer.
int TableCursor::findForward() const
{
    const int n = int(buffer_.size());
    if (n == 0)
        return -2;
    if (pos_ == Pos::Begin)
        return bufferFirst_ ? 0 : -2;
    const bool inclusive = pos_ == Pos::Before;
    auto it = std::partition_point(buffer_.begin(), buffer_.end(), [&](const Row &r) {
        int c = compareKey(r, anchor_);
        return inclusive ? c < 0 : c <= 0;
    });
    int i = int(it - buffer_.begin());
    if (i < n)
        return i > 0 || bufferFirst_ || (inclusive && compareKey(buffer_[0], anchor_) == 0) ? i : -2;
    return bufferLast_ ? -1 : -2;
}

// Index in the buffer of the record before the position; -1 none; -2 not known.
int TableCursor::findBackward() const
{
    const int n = int(buffer_.size());
    if (n == 0)
        return -2;
    if (pos_ == Pos::End)
        return bufferLast_ ? n - 1 : -2;
    auto it = std::partition_point(buffer_.begin(), buffer_.end(),
                                   [&](const Row &r) { return compareKey(r, anchor_) < 0; });
    int i = int(it - buffer_.begin()) - 1;
    if (i >= 0)
        return i < n - 1 || bufferLast_ ? i : -2;
    return bufferFirst_ ? -1 : -2;
}

// Adds rows read forward from the position; returns the index of the first of them.
int TableCursor::mergeForward(std::vector<Row> rows, std::int64_t limit)
{
    bool adjacent = !buffer_.empty() && pos_ != Pos::Begin && pos_ != Pos::Before &&
                    compareKey(buffer_.back(), anchor_) == 0;
    if (!adjacent) {
        buffer_.clear();
        bufferFirst_ = pos_ == Pos::Begin;
    }
    int first = int(buffer_.size());
    bufferLast_ = std::int64_t(rows.size()) < limit;
    for (Row &r : rows)
        buffer_.push_back(std::move(r));
    while (buffer_.size() > bufferLimit) {
        buffer_.pop_front();
        bufferFirst_ = false;
        --first;
    }
    filled();
    return first;
}

// Adds rows read backward (nearest first); returns the index of the nearest.
int TableCursor::mergeBackward(std::vector<Row> rows, std::int64_t limit)
{
    bool adjacent = !buffer_.empty() && pos_ != Pos::End && compareKey(buffer_.front(), anchor_) == 0;
    if (!adjacent) {
        buffer_.clear();
        bufferLast_ = pos_ == Pos::End;
    }
    bufferFirst_ = std::int64_t(rows.size()) < limit;
    const int nearest = int(rows.size()) - 1;
    for (Row &r : rows)
        buffer_.push_front(std::move(r));
    while (buffer_.size() > bufferLimit) {
        buffer_.pop_back();
        bufferLast_ = false;
    }
    filled();
    return nearest;
}

// One record forward or backward, from the buffer or by one index seek reading a batch.
Status TableCursor::step(bool forward, Record *record)
{
    if (pos_ == (forward ? Pos::End : Pos::Begin))
        return fail(forward ? AtEnd : AtBeginning);
    // When the rows cannot serve the move, the read it needs tells whether another program
    // changed the database since they were read: no statement of its own asks that.
    const bool reads = (forward ? findForward() : findBackward()) == -2;
    const bool versionAfter = checkBuffer(!reads);
    int i = forward ? findForward() : findBackward();
    assert(i >= -2 && i < int(buffer_.size()));
    if (i == -2) {
        std::vector<Row> rows;
        const std::int64_t limit = nextBatch(forward);
        if (Status s = select(fromPosition(forward), !forward, limit, 0, &rows))
            return s;
        if (versionAfter && db_->seenVersion() != filledVersion_)
            buffer_.clear();
        i = rows.empty() ? -1 : (forward ? mergeForward(std::move(rows), limit) : mergeBackward(std::move(rows), limit));
    }
    if (i == -1) {
        stand(forward ? Pos::End : Pos::Begin, {});
        return fail(forward ? AtEnd : AtBeginning);
    }
    assert(i >= 0 && i < int(buffer_.size()));
    deliver(buffer_[std::size_t(i)], record);  // a step, not a jump: the read-ahead keeps growing
    ++run_[forward ? 0 : 1];
    return Ok;
}

Status TableCursor::setToBegin()
{
    stand(Pos::Begin, {});
    return Ok;
}

Status TableCursor::setToEnd()
{
    stand(Pos::End, {});
    return Ok;
}

Status TableCursor::next(Record *record)
{
    return step(true, record);
}

Status TableCursor::prior(Record *record)
{
    return step(false, record);
}

// Reads the current record as the table holds it now: from the read-ahead rows when nothing
// changed the database since they were read, else from the table.
Status TableCursor::current(Record *record)
{
    switch (pos_) {
    case Pos::Begin: return fail(AtBeginning);
    case Pos::End: return fail(AtEnd);
    case Pos::On: break;
    default: return fail(RecordNotFound);
    }
    verify_ = true;
    checkBuffer(held(anchor_) >= 0);  // a record not held is read afresh in any case
    if (int i = held(anchor_); i >= 0) {
        deliver(buffer_[std::size_t(i)], record);
        return Ok;
    }
    std::vector<Row> rows;
    if (Status s = select({&anchor_, "="}, false, 1, 0, &rows))
        return s;
    if (rows.empty())
        return fail(RecordDeleted, {Format("Table: %s", {schema_->table})});
    deliver(rows[0], record);
    return Ok;
}

// A long move: one seek with OFFSET from the position; past an end, to the last record.
Status TableCursor::jump(bool forward, std::int32_t n, std::int32_t *moved, Record *record)
{
    const std::int64_t steps = std::llabs(std::int64_t(n));
    std::vector<Row> rows;
    if (Status s = select(fromPosition(forward), !forward, 1, steps - 1, &rows))
        return s;
    if (!rows.empty()) {
        stand(Pos::On, {});
        deliver(rows[0], record);
        *moved = n;
        return Ok;
    }
    std::int64_t available = 0;
    if (Status s = countRows(fromPosition(forward), steps, &available))
        return s;
    if (available > 0) {
        if (Status s = select({}, forward, 1, 0, &rows))  // the last (first) record of the range
            return s;
        stand(Pos::On, {});
        deliver(rows[0], record);
        *moved = std::int32_t(forward ? available : -available);
    }
    return fail(forward ? AtEnd : AtBeginning);
}

Status TableCursor::skip(std::int32_t n, std::int32_t *moved, Record *record)
{
    *moved = 0;
    if (n == 0)
        return current(record);
    const bool forward = n > 0;
    if (pos_ == (forward ? Pos::End : Pos::Begin))
        return fail(forward ? AtEnd : AtBeginning);
    if (std::llabs(std::int64_t(n)) > steppedSkip)
        return jump(forward, n, moved, record);
    const Pos startPos = pos_;
    const Key startAnchor = anchor_;
    Key reachedKey;
    for (std::int32_t done = 0; done != n; done += forward ? 1 : -1) {
        Status s = step(forward, record);
        if (s == AtEnd || s == AtBeginning) {
            // Stay on the last record reached, or where the cursor was when none was.
            if (*moved == 0)
                stand(startPos, startAnchor);
            else
                stand(Pos::On, reachedKey);
            return s;
        }
        if (s)
            return s;
        reachedKey = anchor_;
        *moved = done + (forward ? 1 : -1);
    }
    return Ok;
}

// Counts the records of the range in force (the whole table without one).
Status TableCursor::count(std::int32_t *count)
{
    std::int64_t rows = 0;
    if (Status s = countRows({}, 0, &rows))
        return s;
    *count = std::int32_t(std::min<std::int64_t>(rows, INT32_MAX));
    return Ok;
}

// Reads ahead the rows from the beginning, as a seek does: the opening is the cursor's first
// positioning. A failure is left for the first step to meet. Within the opening's own read
// transaction (ownTransaction) the rows are as committed: no rollback can undo them.
void TableCursor::readFirstRows(bool ownTransaction)
{
    std::vector<Row> rows;
    const std::int64_t limit = wanted(true);
    if (select({}, false, limit, 0, &rows) == Ok)
        bufferRows(std::move(rows), true, limit);
    filledInTransaction_ = filledInTransaction_ && !ownTransaction;
}

namespace {

// The table's description, read unless the cache holds it for the schema as it is now.
Status findSchema(Database *db, const String &tableName, std::shared_ptr<TableSchema> *schema)
{
    SchemaCache &cache = db->schemas();
    const String name = AnsiUpperCase(tableName);
    auto known = cache.find(name);
    if (known == cache.end()) {
        auto fresh = std::make_shared<TableSchema>();
        if (Status s = readSchema(db, tableName, fresh.get()))
            return s;
        known = cache.emplace(name, std::move(fresh)).first;
    }
    *schema = known->second;
    return Ok;
}

} // namespace

// Opens a cursor on the table at its beginning, its first rows read ahead. The check of the
// schema and that read share one read transaction: the command's, else one of their own
// (unless the connection is within one).
Status openTableCursor(Database *db, const String &tableName, CursorHandle *handle)
{
    db->commandRead();
    const bool own = sqlite3_get_autocommit(db->connection()) != 0;
    if (own)
        db->transactionStep("BEGIN");
    std::shared_ptr<TableSchema> schema;
    Status status = findSchema(db, tableName, &schema);
    std::unique_ptr<TableCursor> cursor;
    if (status == Ok) {
        cursor = std::make_unique<TableCursor>(db, std::move(schema));
        cursor->readFirstRows(own);
    }
    if (own)
        db->transactionStep("COMMIT");
    if (status == Ok)
        *handle = addCursor(std::move(cursor));
    return status;
}

} // namespace engine::detail

namespace engine {

Status openTable(DatabaseHandle db, const String &tableName, CursorHandle *cursor)
{
    detail::Database *database = nullptr;
    if (Status s = detail::findDatabase(db, &database))
        return s;
    if (Status s = detail::checkFault(FaultSite::OpenTable))
        return s;
    return detail::openTableCursor(database, tableName, cursor);
}

} // namespace engine
