// A query that reads one table in rowid order ("SELECT * FROM ADDRESS", "SELECT * FROM ORDERS
// WHERE CUSTNO = ?1") is positioned by rowid: its last rows, the rows before any row, a
// bookmarked row and its count are each one seek of the table in the result's snapshot,
// whatever the result's size. Its rows and their order stay the query's own: it is keyed only
// when SQLite runs "the query ORDER BY rowid" in the query's own plan, without sorting.
//
// The rows kept are a window of consecutive rows of the result. A forward statement, started
// after the window's last row, and a backward one, started before its first, are stepped a
// row at a time as rows are asked for, so a screen reads the rows it shows. A result that the
// first read holds whole ends its read transaction at once: it keeps no snapshot, and no
// change of another program waits in the write-ahead log for it.
#include "counters.h"
#include "errors.h"
#include "queryshape.h"
#include "snapshot_p.h"
#include "values.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <sqlite3.h>

namespace engine::detail {
namespace {

constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t steppedSkip = 64;  // longer skips beyond the window are one seek with OFFSET
// A result whose rowids span fewer (or, selected by an index's equalities, that has fewer rows)
// is read whole when it opens, and so keeps no read transaction: reading it costs little beside
// a screen, and a small table's result (a customer list, a customer's orders) may then stay
// open for as long as a program runs without holding on to other programs' commits in the
// write-ahead log.
constexpr std::int64_t heldWhole = 512;

// How the reader runs sql (with `params` parameters) positioned by rowid, if it can.
KeyedPlan findPlan(sqlite3 *conn, const String &sql, std::size_t params)
{
    KeyedPlan plan;
    TableQuery query;
    if (!parseTableQuery(sql, &query))
        return plan;
    // The name that means the rowid in this table (a column may be called "rowid").
    const char *key = nullptr;
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        const char *type = nullptr, *collation = nullptr;
        int notNull = 0, primary = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(conn, "main", query.table.c_str(), name, &type, &collation, &notNull,
                                          &primary, &autoIncrement) == SQLITE_OK &&
            primary && type && AnsiUpperCase(type) == "INTEGER") {
            key = name;
            break;
        }
    }
    if (!key)
        return plan;  // a view, a table without rowid, or no such table
    const String k = key;
    const String a = "?" + IntToStr(std::int64_t(params) + 1), b = "?" + IntToStr(std::int64_t(params) + 2);
    const String from = " FROM " + query.from + " WHERE " +
                        (query.condition.empty() ? String() : "(" + query.condition + "\n) AND ");
    const String select = "SELECT " + k + ", " + query.columns;
    const String ordered = select + " FROM " + query.from +
                           (query.condition.empty() ? String() : " WHERE (" + query.condition + "\n)") + " ORDER BY " + k;
    const String own = planOf(conn, sql);
    if (own.empty() || own != planOf(conn, ordered) || own.find("TEMP B-TREE") != String::npos)
        return plan;
    plan.keyed = true;
    plan.first = ordered;
    plan.last = ordered + " DESC";
    plan.forward = select + from + k + " >= " + a + " ORDER BY " + k + " LIMIT -1 OFFSET " + b;
    plan.backward = select + from + k + " <= " + a + " ORDER BY " + k + " DESC LIMIT -1 OFFSET " + b;
    plan.between = "SELECT count(*)" + from + k + " BETWEEN " + a + " AND " + b;
    // A result without a condition is bounded by the table's highest rowid, one seek away; one
    // whose condition SQLite meets by equalities on an index is read on at opening until it
    // ends or heldWhole rows are read (its rows are the index's entries of equal values).
    if (query.condition.empty()) {
        plan.highest = "SELECT max(" + k + ") FROM " + query.from;
    } else {
        const String last = "SELECT max(" + k + ") FROM " + query.from + " WHERE (" + query.condition + "\n)";
        const String lastPlan = planOf(conn, last);
        plan.selective = lastPlan.find(" USING ") != String::npos && lastPlan.find_first_of("<>") == String::npos &&
                         lastPlan.find('\n') == lastPlan.size() - 1;
    }
    plan.count = "SELECT count(*) FROM (\n" + withoutClosingSemicolon(sql) + "\n)";
    return plan;
}

// Directions: 0 forward (towards the end), 1 backward.
constexpr int ahead = 0, behind = 1;

class KeyedResult : public QueryResult {
public:
    KeyedResult(Database *db, Reader *reader, const std::vector<Value> &params, KeyedPlan *plan)
        : QueryResult(db, reader, params, 'R'), plan_(plan) {}
    Status start(bool *stale);
    Status next(Record *record) override { return move(ahead, record); }
    Status prior(Record *record) override { return move(behind, record); }
    Status current(Record *record) override;
    Status skip(std::int32_t n, std::int32_t *moved, Record *record) override;
    Status bookmark(Bookmark *bookmark) override;
    Status setToBookmark(const Bookmark &bookmark) override;
    Status count(std::int32_t *count) override;

private:
    Status run(const String &sql, std::int64_t a, std::int64_t b, sqlite3_stmt **stmt);
    Status startStream(int d, std::int64_t from, std::int64_t offset);
    Status read(int d, bool *read);
    Status seek(int d, std::int64_t from, std::int64_t offset, bool *found);
    Status countBetween(std::int64_t low, std::int64_t high, std::int64_t *rows);
    Status move(int d, Record *record);
    Status longSkip(std::int64_t n, std::int32_t *moved, Record *record);
    Status stepOver(std::int32_t n, std::int32_t *moved, Record *record);
    void drop();
    bool whole() const { return ends_[ahead] && ends_[behind]; }
    int index(std::int64_t key) const;
    std::size_t edge(int d) const { return d == ahead ? keys_.size() - 1 : 0; }
    void deliver(std::size_t i, Record *record);
    KeyedPlan *plan_;  // the reader's, for this query's text
    std::deque<std::int64_t> keys_;  // the rowid of each row of the window
    // Per direction: no row of the result beyond the window's edge that way; the statement
    // reading that way; whether it goes on from the window's edge.
    bool ends_[2] = {false, false};
    sqlite3_stmt *streams_[2] = {nullptr, nullptr};
    bool streaming_[2] = {false, false};
    bool started_ = false;
    std::int64_t current_ = 0;  // the rowid of the current row (Pos::On)
    std::int64_t total_ = -1;
};

// The rowid next to key in direction d, false when there is none.
bool beyond(int d, std::int64_t key, std::int64_t *next)
{
    if (key == (d == ahead ? highest : lowest))
        return false;
    *next = d == ahead ? key + 1 : key - 1;
    return true;
}

// The reader's statement sql with the query's values and the two extra ones bound.
Status KeyedResult::run(const String &sql, std::int64_t a, std::int64_t b, sqlite3_stmt **stmt)
{
    if (Status s = statement(sql, stmt))
        return s;
    const int at = int(params_.size()) + 1;
    sqlite3_bind_int64(*stmt, at, a);
    sqlite3_bind_int64(*stmt, at + 1, b);
    return Ok;
}

// Lets go of the window's rows; the snapshot stays.
void KeyedResult::drop()
{
    clearWindow();
    keys_.clear();
    ends_[ahead] = ends_[behind] = streaming_[ahead] = streaming_[behind] = false;
}

// The statement of direction d from rowid `from` on, the first `offset` rows passed over; it
// goes on from the window's edge that way (the window is empty or ends just before `from`).
// The first, at the opening, runs in the statement's own read transaction.
Status KeyedResult::startStream(int d, std::int64_t from, std::int64_t offset)
{
    if (started_)
        if (Status s = keepSnapshot())
            return s;
    started_ = true;
    // From an end, without rows passed over, the query's own ordered form serves.
    const bool fromEnd = offset == 0 && from == (d == ahead ? lowest : highest);
    sqlite3_stmt *&kept = plan_->kept[d][fromEnd ? 1 : 0];
    const String &sql = d == ahead ? (fromEnd ? plan_->first : plan_->forward) : (fromEnd ? plan_->last : plan_->backward);
    if (Status s = fromEnd ? statement(sql, &kept) : run(sql, from, offset, &kept))
        return s;
    streams_[d] = kept;
    streaming_[d] = true;
    return Ok;
}

// Reads the row beyond the window's edge in direction d onto that edge (*read false at the
// result's end that way). The window keeps at most windowLimit rows, letting go of the far
// edge's.
Status KeyedResult::read(int d, bool *read)
{
    *read = false;
    if (ends_[d])
        return Ok;
    if (!streaming_[d]) {
        std::int64_t from = d == ahead ? lowest : highest;
        if (!keys_.empty() && !beyond(d, keys_[edge(d)], &from)) {
            ends_[d] = true;
            return Ok;
        }
        if (Status s = startStream(d, from, 0))
            return s;
    }
    sqlite3_stmt *stmt = streams_[d];
    if (Status s = step(stmt, read))
        return s;
    if (!*read) {
        ends_[d] = true;
        streaming_[d] = false;
        if (whole())
            releaseSnapshot();
        return Ok;
    }
    Record row = spareRecord();
    readRow(stmt, 1, &row);
    const std::int64_t key = sqlite3_column_int64(stmt, 0);
    encodePosition(key, &row.bookmark);
    if (d == ahead) {
        window_.push_back(std::move(row));
        keys_.push_back(key);
    } else {
        window_.push_front(std::move(row));
        keys_.push_front(key);
    }
    if (std::int64_t(window_.size()) > windowLimit) {
        if (Status s = keepSnapshot())
            return s;
        if (d == ahead) {
            recycle(std::move(window_.front()));
            window_.pop_front();
            keys_.pop_front();
        } else {
            recycle(std::move(window_.back()));
            window_.pop_back();
            keys_.pop_back();
        }
        ends_[1 - d] = streaming_[1 - d] = false;
    }
    // Consecutive rows of the result in rowid order, each beside its rowid, at most windowLimit.
    assert(keys_.size() == window_.size() && std::int64_t(window_.size()) <= windowLimit);
    assert(keys_.size() < 2 || (d == ahead ? keys_[keys_.size() - 2] < keys_.back() : keys_[0] < keys_[1]));
    return Ok;
}

// The window becomes the row `offset` rows on in direction d from rowid `from` (its statement
// going on after it); *found false when there is none.
Status KeyedResult::seek(int d, std::int64_t from, std::int64_t offset, bool *found)
{
    if (Status s = keepSnapshot())
        return s;
    drop();
    if (Status s = startStream(d, from, offset))
        return s;
    ends_[1 - d] = from == (d == ahead ? lowest : highest) && offset == 0;
    return read(d, found);
}

// The number of the result's rows with rowid from low to high.
Status KeyedResult::countBetween(std::int64_t low, std::int64_t high, std::int64_t *rows)
{
    if (Status s = keepSnapshot())
        return s;
    sqlite3_stmt *stmt = nullptr;
    if (Status s = run(plan_->between, low, high, &stmt))
        return s;
    bool row = false;
    if (Status s = step(stmt, &row))
        return s;
    *rows = row ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return Ok;
}

// The window's index of the row with that rowid; -1 when the window does not hold it.
int KeyedResult::index(std::int64_t key) const
{
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    return it != keys_.end() && *it == key ? int(it - keys_.begin()) : -1;
}

void KeyedResult::deliver(std::size_t i, Record *record)
{
    pos_ = Pos::On;
    current_ = keys_[i];
    *record = window_[i];
}

// Runs the first step, which fixes the snapshot, and describes the fields. When the
// statements were prepared again since the plan was found (*stale), the schema changed and
// the plan must be found again. A result whose rowids span fewer than heldWhole, or that an
// index's equalities select and has fewer rows, is read whole.
Status KeyedResult::start(bool *stale)
{
    bool found = false;
    if (Status s = startStream(ahead, lowest, 0))
        return s;
    ends_[behind] = true;
    if (Status s = read(ahead, &found))
        return s;
    const int prepares = sqlite3_stmt_status(streams_[ahead], SQLITE_STMTSTATUS_REPREPARE, 0);
    *stale = plan_->prepares >= 0 && prepares != plan_->prepares;
    if (*stale)
        return Ok;
    plan_->prepares = prepares;
    describe(streams_[ahead], 1, found ? &window_.front() : nullptr);
    if (!found)
        return Ok;
    if (plan_->selective) {
        while (found && std::int64_t(keys_.size()) < heldWhole)
            if (Status s = read(ahead, &found))
                return s;
        return Ok;
    }
    // The table's highest rowid bounds the result's size. A table found much larger is taken
    // to stay so for the next openings, which then run no statement for it.
    if (plan_->highest.empty() || plan_->largeOpenings-- > 0)
        return Ok;
    bool row = false;
    if (Status s = statement(plan_->highest, &plan_->highestStatement))
        return s;
    if (Status s = step(plan_->highestStatement, &row))
        return s;
    const std::int64_t span = row ? sqlite3_column_int64(plan_->highestStatement, 0) - keys_.front() : highest;
    sqlite3_reset(plan_->highestStatement);
    plan_->largeOpenings = span > 16 * heldWhole ? 64 : 0;
    if (span >= 0 && span < heldWhole)
        while (found)
            if (Status s = read(ahead, &found))
                return s;
    return Ok;
}

// One row in direction d: from the window, else read onto its edge; from an end of the result,
// its first (last) row.
Status KeyedResult::move(int d, Record *record)
{
    const Pos end = d == ahead ? Pos::End : Pos::Begin;
    const Status atEnd = d == ahead ? AtEnd : AtBeginning;
    bool found = false;
    if (pos_ == end)
        return fail(atEnd);
    if (pos_ != Pos::On) {
        // From the other end: that end's row.
        if (ends_[1 - d] && !keys_.empty()) {
            deliver(edge(1 - d), record);
            return Ok;
        }
        if (!whole())
            if (Status s = seek(d, d == ahead ? lowest : highest, 0, &found))
                return s;
    } else if (const int i = index(current_); i >= 0 && std::size_t(i) != edge(d)) {
        deliver(std::size_t(d == ahead ? i + 1 : i - 1), record);
        return Ok;
    } else {
        std::int64_t from = 0;
        bool more = true;
        if (i < 0) {
            // The current row was let go of: the window starts again from it.
            if (Status s = keepSnapshot())
                return s;
            drop();
            more = beyond(d, current_, &from);
            if (more)
                if (Status s = startStream(d, from, 0))
                    return s;
        }
        if (more)
            if (Status s = read(d, &found))
                return s;
    }
    if (!found) {
        pos_ = end;
        return fail(atEnd);
    }
    deliver(edge(d), record);
    return Ok;
}

Status KeyedResult::current(Record *record)
{
    if (pos_ != Pos::On)
        return fail(pos_ == Pos::Begin ? AtBeginning : AtEnd);
    if (int i = index(current_); i >= 0) {
        deliver(std::size_t(i), record);
        return Ok;
    }
    bool found = false;
    if (Status s = seek(ahead, current_, 0, &found))
        return s;
    if (!found || keys_.front() != current_)
        return fail(RecordNotFound);
    deliver(0, record);
    return Ok;
}

// Moves by n rows one row at a time (through the window and the statements that extend it).
// At an end the cursor stays on the last row reached, or where it was when none was.
Status KeyedResult::stepOver(std::int32_t n, std::int32_t *moved, Record *record)
{
    const Pos startPos = pos_;
    const std::int64_t start = current_;
    std::int64_t reached = current_;
    for (std::int32_t done = 0; done != n; done += n > 0 ? 1 : -1) {
        Status s = n > 0 ? next(record) : prior(record);
        if (s == AtEnd || s == AtBeginning) {
            pos_ = *moved == 0 ? startPos : Pos::On;
            current_ = *moved == 0 ? start : reached;
            return s;
        }
        if (s)
            return s;
        reached = current_;
        *moved = done + (n > 0 ? 1 : -1);
    }
    return Ok;
}

// Moves by n rows with one seek passing over the rows between; past an end, to the last
// (first) row, counting the rows there were.
Status KeyedResult::longSkip(std::int64_t n, std::int32_t *moved, Record *record)
{
    const int d = n > 0 ? ahead : behind;
    const Status atEnd = d == ahead ? AtEnd : AtBeginning;
    const bool fromEnd = pos_ != Pos::On;  // the far end: an end in direction d fails earlier
    std::int64_t from = d == ahead ? lowest : highest;
    if (!fromEnd && !beyond(d, current_, &from))
        return fail(atEnd);
    bool found = false;
    if (Status s = seek(d, from, (n > 0 ? n : -n) - 1, &found))
        return s;
    if (found) {
        deliver(edge(d), record);
        *moved = std::int32_t(n);
        return Ok;
    }
    std::int64_t available = 0;
    if (Status s = countBetween(d == ahead ? from : lowest, d == ahead ? highest : from, &available))
        return s;
    if (available > 0) {
        // The last row that way: the first from the other end.
        if (Status s = seek(1 - d, d == ahead ? highest : lowest, 0, &found))
            return s;
        if (found) {
            deliver(edge(1 - d), record);
            *moved = std::int32_t(d == ahead ? available : -available);
        }
    }
    return fail(atEnd);
}

Status KeyedResult::skip(std::int32_t n, std::int32_t *moved, Record *record)
{
    *moved = 0;
    if (n == 0)
        return current(record);
    if ((n > 0 && pos_ == Pos::End) || (n < 0 && pos_ == Pos::Begin))
        return fail(n > 0 ? AtEnd : AtBeginning);
    const int i = pos_ == Pos::On ? index(current_) : -1;
    const std::int64_t target = std::int64_t(i) + n;
    if (i >= 0 && target >= 0 && target < std::int64_t(keys_.size())) {
        deliver(std::size_t(target), record);
        *moved = n;
        return Ok;
    }
    // A short way past the window, or within a result held whole: step.
    if (whole() || (n <= steppedSkip && n >= -steppedSkip))
        return stepOver(n, moved, record);
    return longSkip(n, moved, record);
}

Status KeyedResult::bookmark(Bookmark *bookmark)
{
    if (pos_ != Pos::On)
        return fail(RecordNotFound);
    encodePosition(current_, bookmark);
    return Ok;
}

// The bookmarked row becomes current: from the window, else by one seek of its rowid, which
// goes on reading after it as rows are asked for. RecordNotFound leaves the position.
Status KeyedResult::setToBookmark(const Bookmark &bookmark)
{
    std::int64_t wanted = 0;
    if (!decodePosition(bookmark, &wanted))
        return fail(InvalidBookmark);
    if (index(wanted) < 0) {
        bool found = false;
        if (whole())
            return fail(RecordNotFound);
        if (Status s = seek(ahead, wanted, 0, &found))
            return s;
        if (!found || keys_.front() != wanted)
            return fail(RecordNotFound);
    }
    pos_ = Pos::On;
    current_ = wanted;
    return Ok;
}

// SQLite's count of the query's rows, once: the snapshot does not change.
Status KeyedResult::count(std::int32_t *count)
{
    if (whole()) {
        total_ = std::int64_t(keys_.size());
    } else if (total_ < 0) {
        if (Status s = keepSnapshot())
            return s;
        sqlite3_stmt *stmt = nullptr;
        if (Status s = statement(plan_->count, &stmt))
            return s;
        bool row = false;
        if (Status s = step(stmt, &row))
            return s;
        total_ = row ? sqlite3_column_int64(stmt, 0) : 0;
        sqlite3_reset(stmt);
    }
    *count = clampedCount(total_);
    return Ok;
}

} // namespace

// Opens sql as a result positioned by rowid when it is such a query (*result null when not;
// the reader is then the caller's still). On failure the reader has been returned.
Status openKeyedResult(Database *db, Reader *reader, const String &sql, const std::vector<Value> &params,
                       std::unique_ptr<Cursor> *result)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto known = reader->plans.find(sql);
        if (known == reader->plans.end())
            known = reader->plans.emplace(sql, findPlan(reader->conn, sql, params.size())).first;
        if (!known->second.keyed)
            return Ok;
        auto keyed = std::make_unique<KeyedResult>(db, reader, params, &known->second);
        bool stale = false;
        if (Status s = keyed->start(&stale)) {
            reader->plans.erase(known);
            return s;  // keyed's destructor returns the reader
        }
        if (!stale) {
            *result = std::move(keyed);
            return Ok;
        }
        // The schema changed since the plan was found: find it again, with the reader free.
        keyed->detachReader();
        db->endSnapshot(reader);
        reader->plans.erase(known);
    }
    return Ok;
}

} // namespace engine::detail
