#include "counters.h"

#include "enginetesting.h"
#include "errors.h"

#include <sqlite3.h>

namespace engine {
namespace {

WorkCounts counts;

} // namespace

WorkCounts workCounts()
{
    return counts;
}

namespace detail {

// sqlite3_step, counting a statement at its first step and each row it produces, and a
// transaction when that step begins one: in autocommit without one open (an explicit BEGIN
// counts, the statements within it do not).
int stepStatement(sqlite3_stmt *stmt)
{
    if (!sqlite3_stmt_busy(stmt)) {
        ++counts.statements;
        sqlite3 *db = sqlite3_db_handle(stmt);
        if (sqlite3_get_autocommit(db) && sqlite3_txn_state(db, nullptr) == SQLITE_TXN_NONE)
            ++counts.transactions;
    }
    if (const int fault = stepFault())
        return fault;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        ++counts.rows;
    return rc;
}

} // namespace detail
} // namespace engine
