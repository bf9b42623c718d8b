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

// sqlite3_step, counting a statement at its first step and each row it produces.
int stepStatement(sqlite3_stmt *stmt)
{
    if (!sqlite3_stmt_busy(stmt))
        ++counts.statements;
    if (const int fault = stepFault())
        return fault;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        ++counts.rows;
    return rc;
}

} // namespace detail
} // namespace engine
