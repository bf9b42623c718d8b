#pragma once
// The shape of a query that reads one table, so that its result can be positioned by rowid.
#include "engine.h"

namespace engine::detail {

// A statement "SELECT [ALL] * | names FROM table [WHERE condition]": its parts as written.
struct TableQuery {
    String columns;    // the result columns' text
    String table;      // the table's name, unquoted
    String from;       // the table's name as written
    String condition;  // the WHERE condition's text; empty without one
};

bool parseTableQuery(const String &sql, TableQuery *query);
String withoutClosingSemicolon(const String &sql);

} // namespace engine::detail
