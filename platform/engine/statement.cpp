// Statements: SQL text with positional parameters, prepared once on the database's main
// connection and run in autocommit; a statement that returns rows runs as a snapshot.
#include "counters.h"
#include "database.h"
#include "errors.h"
#include "handles.h"
#include "markers.h"
#include "session.h"
#include "snapshot.h"
#include "values.h"

#include <sqlite3.h>

namespace engine {
namespace detail {
namespace {

// The state behind a statement handle. db is borrowed, so the statement must be freed before its
// database. The bound values live in params rather than in stmt, which is why they survive from
// one run to the next.
struct Statement {
    Database *db = nullptr;
    String sql;  // with "?N" in place of the markers
    sqlite3_stmt *stmt = nullptr;
    std::vector<String> names;
    std::vector<Value> params;
    std::int64_t rowsAffected = 0;
    // Finalizing a null stmt does nothing, so prepareStatement can return early at any point
    // without cleaning up.
    ~Statement() { sqlite3_finalize(stmt); }
};

HandleTable<Statement> statements;

Status findStatement(StatementHandle handle, Statement **stmt)
{
    if (Status s = requireInit())
        return s;
    *stmt = statements.find(handle);
    return *stmt ? Ok : fail(InvalidHandle, {Format("Statement handle %d", {unsigned(handle)})});
}

// Runs a statement that returns no rows with the bound values, to its end.
Status runToEnd(Statement *st)
{
    sqlite3_stmt *stmt = st->stmt;
    sqlite3 *conn = st->db->connection();
    st->db->endCommandRead();  // it may change the database or begin a transaction
    int rc = SQLITE_OK;
    for (std::size_t i = 0; i < st->params.size() && rc == SQLITE_OK; ++i)
        rc = bindValue(stmt, int(i) + 1, st->params[i]);
    if (rc == SQLITE_OK)
        rc = stepStatement(stmt);
    while (rc == SQLITE_ROW)
        rc = stepStatement(stmt);
    Status s = rc == SQLITE_DONE ? Ok : failSqlite(conn, rc, DatabaseFault);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (s == Ok)
        st->rowsAffected = sqlite3_changes64(conn);
    return s;
}

} // namespace

void freeAllStatements()
{
    statements.clear();
}

} // namespace detail

using namespace detail;

Status prepareStatement(DatabaseHandle db, const String &sql, StatementHandle *handle)
{
    Database *database = nullptr;
    if (Status s = findDatabase(db, &database))
        return s;
    if (Status s = checkFault(FaultSite::Prepare))
        return s;
    auto st = std::make_unique<Statement>();
    st->db = database;
    // A repeated name gets a position of its own: "A = :X OR B = :X" becomes "A = ?1 OR B = ?2"
    // with the names X, X, and each must be bound.
    st->sql = translateMarkers(sql, &st->names);
    sqlite3 *conn = database->connection();
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v3(conn, st->sql.c_str(), int(st->sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &st->stmt, &tail);
    if (rc != SQLITE_OK)
        return failSqlite(conn, rc, StatementNotAccepted);
    // SQLite accepts text of only blanks or comments and gives a null statement for it.
    if (!st->stmt)
        return fail(StatementNotAccepted, {"The statement is empty"});
    // A second statement after the first is refused rather than silently ignored.
    sqlite3_stmt *rest = nullptr;
    // tail points into st->sql just past the first statement. Trailing blanks or comments leave
    // rest null and pass, while "SELECT 1; SELECT 2" leaves it set.
    rc = sqlite3_prepare_v2(conn, tail, -1, &rest, nullptr);
    sqlite3_finalize(rest);
    if (rc != SQLITE_OK || rest)
        return fail(StatementNotAccepted, {"Only one statement can be run at a time"});
    // The count is SQLite's highest parameter number, not names.size(): a "?5" written in the text
    // itself makes five parameters and adds no name.
    st->params.resize(std::size_t(sqlite3_bind_parameter_count(st->stmt)));
    *handle = statements.add(std::move(st));
    return Ok;
}

Status getParamNames(StatementHandle stmt, std::vector<String> *names)
{
    Statement *st = nullptr;
    if (Status s = findStatement(stmt, &st))
        return s;
    *names = st->names;
    return Ok;
}

Status bindParam(StatementHandle stmt, int index, const Value &value)
{
    Statement *st = nullptr;
    if (Status s = findStatement(stmt, &st))
        return s;
    if (Status s = checkFault(FaultSite::Bind))
        return s;
    // Indexes count from 0: with two parameters 0 and 1 are accepted, and 2 is refused.
    if (index < 0 || std::size_t(index) >= st->params.size())
        return fail(InvalidParameter, {Format("Parameter index %d is out of range", {index})});
    st->params[std::size_t(index)] = value;
    return Ok;
}

Status execute(StatementHandle stmt, CursorHandle *cursor)
{
    Statement *st = nullptr;
    if (Status s = findStatement(stmt, &st))
        return s;
    if (Status s = checkFault(FaultSite::Execute))
        return s;
    // The column count is known from the preparation, so the kind of statement is settled before
    // anything runs.
    if (sqlite3_column_count(st->stmt) == 0) {
        if (Status s = runToEnd(st))
            return s;
        if (cursor)
            *cursor = 0;
        return Ok;
    }
    if (!cursor)
        return fail(InvalidParameter, {"The statement returns rows but no cursor was asked for"});
    // A snapshot lives in its own read transaction, which a changing statement cannot share.
    if (!sqlite3_stmt_readonly(st->stmt))
        return fail(NotSupported, {"A statement that changes data cannot return rows"});
    // Only the text and the values are passed on: openSnapshot uses a copy prepared on a reader
    // connection. The cursor therefore does not depend on this Statement, which can be rebound or
    // freed while the cursor is open.
    return openSnapshot(st->db, st->sql, st->params, cursor);
}

// Gives the count of the last successful run that returned no rows, 0 before the first; opening a
// snapshot does not change it.
Status getRowsAffected(StatementHandle stmt, std::int64_t *rows)
{
    Statement *st = nullptr;
    if (Status s = findStatement(stmt, &st))
        return s;
    *rows = st->rowsAffected;
    return Ok;
}

Status freeStatement(StatementHandle stmt)
{
    Statement *st = nullptr;
    if (Status s = findStatement(stmt, &st))
        return s;
    statements.remove(stmt);
    return Ok;
}

} // namespace engine
