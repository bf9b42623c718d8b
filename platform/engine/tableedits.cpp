// Record edits through a table cursor. Modify and delete address the row by its key and
// first check, inside one write transaction, that it still holds what was read: another
// program's change or delete is reported and nothing is changed.
#include "counters.h"
#include "database.h"
#include "errors.h"
#include "tablecursor_p.h"

#include <sqlite3.h>

namespace engine::detail {
namespace {

// Runs sql with values bound in order to its end; the failure names the table.
Status run(Database *db, const String &sql, const std::vector<Value> &values, const String &table)
{
    sqlite3_stmt *stmt = nullptr;
    if (Status s = db->cached(sql, &stmt))
        return s;
    int rc = SQLITE_OK;
    for (std::size_t i = 0; i < values.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(stmt, int(i) + 1, values[i]);
    if (rc == SQLITE_OK)
        rc = stepStatement(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? Ok : failSqlite(db->connection(), rc, DatabaseFault, {Format("Table: %s", {table})});
}

Key keyOf(const std::vector<int> &keyFields, const std::vector<Value> &values)
{
    Key key;
    for (int f : keyFields)
        key.push_back(values[std::size_t(f)]);
    return key;
}

Key concat(Key a, const Key &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Within the open write transaction: Ok when the row of old's bookmark still holds old's values;
// RecordDeleted / RecordChanged otherwise. *key receives the row's key.
Status TableCursor::checkUnchanged(const Record &old, Key *key)
{
    if (!decodeBookmark(old.bookmark, bookmarkTag, schema_->keyColumns.size(), key))
        return fail(InvalidBookmark);
    std::vector<Row> rows;
    // The row is addressed by its key alone, whatever the range.
    if (Status s = select({key, "="}, false, 1, 0, &rows, false))
        return s;
    if (rows.empty())
        return fail(RecordDeleted, {Format("Table: %s", {schema_->table})});
    if (rows[0].values != old.values)
        return fail(RecordChanged, {Format("Table: %s", {schema_->table})});
    return Ok;
}

// Ends the edit's transaction: committed on success, rolled back (keeping the error) else.
Status TableCursor::finishEdit(Status status)
{
    if (status == Ok)
        return db_->transaction("COMMIT");
    // The rollback cannot fail after a failed statement; the error stack stays the edit's.
    sqlite3_exec(db_->connection(), "ROLLBACK", nullptr, nullptr, nullptr);
    return status;
}

Status TableCursor::insert(const std::vector<Value> &values, Bookmark *bookmark)
{
    if (values.size() != schema_->columns.size())
        return fail(InvalidParameter, {"One value per field is needed"});
    String names, marks;
    std::vector<Value> given;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].isNull())
            continue;  // left to the column's default
        names += (given.empty() ? "" : ", ") + schema_->columns[i];
        marks += given.empty() ? "?" : ", ?";
        given.push_back(values[i]);
    }
    String sql = "INSERT INTO " + schema_->quotedTable +
                 (given.empty() ? String(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
    // The row and the lookup of its key are one transaction: a row whose key cannot be read
    // back is not kept.
    if (Status s = db_->transaction("BEGIN IMMEDIATE"))
        return s;
    Key key;
    Status s = run(db_, sql, given, schema_->table);
    if (s == Ok && schema_->hasRowid) {
        // The key as stored, found by the new row's rowid.
        sqlite3_stmt *stmt = nullptr;
        String find = "SELECT " + schema_->keyColumns[0];
        for (std::size_t i = 1; i < schema_->keyColumns.size(); ++i)
            find += ", " + schema_->keyColumns[i];
        s = db_->cached(find + " FROM " + schema_->quotedTable + " WHERE rowid = ?", &stmt);
        if (s == Ok) {
            const int bound = sqlite3_bind_int64(stmt, 1, sqlite3_last_insert_rowid(db_->connection()));
            const int rc = bound == SQLITE_OK ? stepStatement(stmt) : bound;
            if (rc == SQLITE_ROW)
                for (std::size_t i = 0; i < schema_->keyColumns.size(); ++i)
                    key.push_back(columnValue(stmt, int(i)));
            else
                s = failSqlite(db_->connection(), rc == SQLITE_DONE ? SQLITE_INTERNAL : rc, DatabaseFault,
                               {Format("Table: %s", {schema_->table})});
            sqlite3_reset(stmt);
        }
    } else if (s == Ok) {
        key = keyOf(info_.keyFields, values);
    }
    if (Status done = finishEdit(s))
        return done;
    stand(Pos::On, key);
    if (bookmark)
        encodeBookmark(bookmarkTag, key, bookmark);
    return Ok;
}

Status TableCursor::modify(const Record &old, const std::vector<Value> &values, Bookmark *bookmark)
{
    if (values.size() != schema_->columns.size())
        return fail(InvalidParameter, {"One value per field is needed"});
    if (Status s = db_->transaction("BEGIN IMMEDIATE"))
        return s;
    Key key;
    Status s = checkUnchanged(old, &key);
    if (s == Ok) {
        String sql = "UPDATE " + schema_->quotedTable + " SET ";
        for (std::size_t i = 0; i < schema_->columns.size(); ++i)
            sql += (i ? ", " : "") + schema_->columns[i] + " = ?";
        sql += " WHERE " + keyCondition(*schema_, key.size(), "=");
        s = run(db_, sql, concat(values, key), schema_->table);
    }
    Key newKey = key;
    if (s == Ok && !info_.keyFields.empty()) {
        // The key as stored now (the column's affinity may have converted the given values).
        std::vector<Row> rows;
        const Key given = keyOf(info_.keyFields, values);
        s = select({&given, "="}, false, 1, 0, &rows);
        if (s == Ok && !rows.empty())
            rowKey(rows[0], &newKey);
    }
    if (Status done = finishEdit(s))
        return done;
    if (info_.keyFields.empty())
        noteEdit(key, old.values);
    stand(Pos::On, newKey);
    if (bookmark)
        encodeBookmark(bookmarkTag, newKey, bookmark);
    return Ok;
}

// Records that the record under the rowid key had the values before and now has what is
// stored (read back: the columns' affinities may have converted the given values).
void TableCursor::noteEdit(const Key &key, const std::vector<Value> &before)
{
    std::vector<Row> rows;
    if (select({&key, "="}, false, 1, 0, &rows) != Ok || rows.empty() || compareKey(rows[0], key) != 0)
        return;
    const std::int64_t rowid = rows[0].rowid.asInteger(), now = fingerprint(rows[0].values);
    if (now != fingerprint(before))
        editedFrom_[{rowid, now}] = fingerprint(before);
}

Status TableCursor::remove(const Record &old)
{
    if (Status s = db_->transaction("BEGIN IMMEDIATE"))
        return s;
    Key key;
    Status s = checkUnchanged(old, &key);
    if (s == Ok)
        s = run(db_, "DELETE FROM " + schema_->quotedTable + " WHERE " + keyCondition(*schema_, key.size(), "="), key,
                schema_->table);
    if (Status done = finishEdit(s))
        return done;
    if (info_.keyFields.empty()) {
        // A record added later may take the rowid: it is not the one edited before.
        const std::int64_t rowid = key[0].asInteger();
        std::erase_if(editedFrom_, [rowid](const auto &edit) { return edit.first.first == rowid; });
    }
    stand(Pos::Gap, key);
    return Ok;
}

} // namespace engine::detail
