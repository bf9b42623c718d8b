#pragma once
// What a table cursor knows of its SQL table, and the key-ordered SQL it runs on it.
#include "engine.h"

#include "values.h"

#include <array>
#include <cstdint>
#include <utility>

struct sqlite3_stmt;

namespace engine::detail {

class Database;

// A condition on the leading key columns: (k1..kn) op (values); no values means false.
struct KeyCondition {
    const Key *values = nullptr;
    const char *op = "=";
};

// A key-ordered statement: the rows in key order (or their count) under up to three conditions.
struct StatementShape {
    bool count = false;
    bool descending = false;
    bool extra = false;  // "OFFSET ?" after the rows' "LIMIT ?"; "LIMIT ?" on the counted rows
    std::array<KeyCondition, 3> conditions{};
    std::size_t size = 0;
};

// Steps forward ([0]) and backward ([1]) the table's cursors took after their last few positionings.
struct ReadRuns {
    static constexpr std::int64_t firstRun = 24;  // a screenful, before any run is known
    std::array<std::array<std::int64_t, 4>, 2> lengths{{{firstRun}, {firstRun}}};
    std::size_t next = 0;
};

struct TableSchema {
    String table;                    // the SQL table's own name
    String quotedTable;
    std::vector<String> columns;     // quoted, in field order
    std::vector<String> keyColumns;  // quoted ordering columns: the primary key, else rowid
    bool hasRowid = true;
    CursorInfo info;
    ReadRuns runs;  // shared, so that a table opened again reads what its last reader took
    // Statements of the main connection (which owns them) by shape code, prepared as needed.
    std::vector<std::pair<std::uint64_t, sqlite3_stmt *>> statements;
};

[[nodiscard]] Status readSchema(Database *db, const String &tableName, TableSchema *schema);
[[nodiscard]] Status shapedStatement(Database *db, TableSchema *schema, const StatementShape &shape, sqlite3_stmt **stmt);
String keyCondition(const TableSchema &schema, std::size_t length, const char *op);

} // namespace engine::detail
