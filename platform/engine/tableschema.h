#pragma once
// What a table cursor knows of its SQL table, and the key-ordered SQL it runs on it.
#include "engine.h"

#include "values.h"

namespace engine::detail {

class Database;

// A condition on the leading key columns: (k1..kn) op (values); no values means false.
struct KeyCondition {
    Key values;
    const char *op;
};

struct TableSchema {
    String table;                    // the SQL table's own name
    String quotedTable;
    std::vector<String> columns;     // quoted, in field order
    std::vector<String> keyColumns;  // quoted ordering columns: the primary key, else rowid
    bool hasRowid = true;
    CursorInfo info;
};

Status readSchema(Database *db, const String &tableName, TableSchema *schema);
String selectSql(const TableSchema &schema, const std::vector<KeyCondition> &conditions, bool descending, bool offset);
String countSql(const TableSchema &schema, const std::vector<KeyCondition> &conditions, bool limited);
String keyCondition(const TableSchema &schema, std::size_t length, const char *op);

} // namespace engine::detail
