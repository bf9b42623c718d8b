#include "tableschema.h"

#include "counters.h"
#include "database.h"
#include "errors.h"
#include "fieldtypes.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace engine::detail {
namespace {

String quoted(const String &name)
{
    String out = "\"";
    for (char c : name)
        out += c == '"' ? String("\"\"") : String(1, c);
    return out + "\"";
}

// "CUSTOMER.DB" -> "CUSTOMER": the table name without its file extension.
String withoutExtension(const String &name)
{
    std::size_t dot = name.rfind('.');
    return dot == String::npos || dot == 0 ? name : name.substr(0, dot);
}

String joined(const std::vector<String> &parts, const char *separator, const char *suffix = "")
{
    String out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
        out += suffix;
    }
    return out;
}

String whereClause(const TableSchema &schema, const StatementShape &shape)
{
    std::vector<String> parts;
    for (std::size_t i = 0; i < shape.size; ++i)
        parts.push_back(keyCondition(schema, shape.conditions[i].values->size(), shape.conditions[i].op));
    return parts.empty() ? String() : " WHERE " + joined(parts, " AND ");
}

// SELECT of the fields (after the rowid on a table without index), in key order, with
// "LIMIT ?" and optionally "OFFSET ?"; or the number of rows meeting the conditions.
String shapeSql(const TableSchema &schema, const StatementShape &shape)
{
    if (shape.count && !shape.extra)
        return "SELECT count(*) FROM " + schema.quotedTable + whereClause(schema, shape);
    if (shape.count)
        return "SELECT count(*) FROM (SELECT 1 FROM " + schema.quotedTable + whereClause(schema, shape) + " LIMIT ?)";
    return String("SELECT ") + (schema.info.keyFields.empty() ? "rowid, " : "") + joined(schema.columns, ", ") +
           " FROM " + schema.quotedTable + whereClause(schema, shape) + " ORDER BY " +
           joined(schema.keyColumns, ", ", shape.descending ? " DESC" : "") + " LIMIT ?" +
           (shape.extra ? " OFFSET ?" : "");
}

constexpr const char *operators[] = {"<", "<=", "=", ">=", ">"};

// A number naming the shape's SQL text; 0 for a shape too long to name (not kept).
std::uint64_t shapeCode(const StatementShape &shape)
{
    std::uint64_t code = 1u | unsigned(shape.count) << 1 | unsigned(shape.descending) << 2 | unsigned(shape.extra) << 3;
    for (std::size_t i = 0; i < shape.size; ++i) {
        const KeyCondition &c = shape.conditions[i];
        std::uint64_t op = 0;
        while (op < std::size(operators) && std::strcmp(operators[op], c.op) != 0)
            ++op;
        if (c.values->size() > 31 || op == std::size(operators))
            return 0;
        code |= ((op + 1) << 5 | c.values->size()) << (4 + 8 * i);
    }
    return code;
}

struct ColumnRow {
    String name, type;
    bool notNull, hasDefault;
    int pk;
};

} // namespace

// "(k1, k2) op (?, ?)" over the first length key columns; "0" (false) for length 0.
String keyCondition(const TableSchema &schema, std::size_t length, const char *op)
{
    if (length == 0)
        return "0";
    std::vector<String> cols(schema.keyColumns.begin(), schema.keyColumns.begin() + long(length));
    std::vector<String> marks(length, "?");
    if (length == 1)
        return cols[0].append(" ").append(op).append(" ?");
    String out = "(";
    out.append(joined(cols, ", ")).append(") ").append(op).append(" (").append(joined(marks, ", ")).append(")");
    return out;
}

// The main connection's statement for a shape, prepared once per table and shape: later
// calls find it without building its SQL text. Fails as Database::cached does.
Status shapedStatement(Database *db, TableSchema *schema, const StatementShape &shape, sqlite3_stmt **stmt)
{
    const std::uint64_t code = shapeCode(shape);
    for (const auto &[known, prepared] : schema->statements) {
        if (known == code) {
            *stmt = prepared;
            return Ok;
        }
    }
    if (Status s = db->cached(shapeSql(*schema, shape), stmt))
        return s;
    if (code)
        schema->statements.push_back({code, *stmt});
    return Ok;
}

// Finds the table (extension dropped, case-insensitive) and reads its columns and primary key.
// NoSuchTable when there is none.
Status readSchema(Database *db, const String &tableName, TableSchema *schema)
{
    sqlite3 *conn = db->connection();
    sqlite3_stmt *stmt = nullptr;
    const String wanted = withoutExtension(tableName);
    if (Status s = db->cached("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", &stmt))
        return s;
    sqlite3_bind_text(stmt, 1, wanted.data(), int(wanted.size()), SQLITE_TRANSIENT);
    int rc = stepStatement(stmt);
    if (rc == SQLITE_ROW)
        schema->table = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failSqlite(conn, rc, DatabaseFault);
    if (rc == SQLITE_DONE)
        return fail(NoSuchTable, {Format("Table: %s", {tableName})});

    if (Status s = db->cached("SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info(?1)", &stmt))
        return s;
    sqlite3_bind_text(stmt, 1, schema->table.data(), int(schema->table.size()), SQLITE_TRANSIENT);
    std::vector<ColumnRow> rows;
    while ((rc = stepStatement(stmt)) == SQLITE_ROW) {
        const char *type = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        rows.push_back({reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), type ? type : "",
                        sqlite3_column_int(stmt, 2) != 0, sqlite3_column_int(stmt, 3) != 0,
                        sqlite3_column_int(stmt, 4)});
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(conn, rc, DatabaseFault);

    schema->quotedTable = quoted(schema->table);
    std::vector<std::pair<int, int>> keyOrder;  // (position in key, field number)
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pk > 0)
            keyOrder.push_back({rows[i].pk, int(i)});
    std::sort(keyOrder.begin(), keyOrder.end());
    // An INTEGER PRIMARY KEY is the rowid itself and is numbered when left empty.
    const bool rowidKey = keyOrder.size() == 1 && AnsiCompareText(rows[std::size_t(keyOrder[0].second)].type, "INTEGER") == 0;
    CursorInfo &info = schema->info;
    info.tableName = schema->table;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ColumnRow &r = rows[i];
        bool autoNumbered = rowidKey && int(i) == keyOrder[0].second;
        info.fields.push_back(describeColumn(r.name, r.type, r.notNull && !r.hasDefault && !autoNumbered));
        schema->columns.push_back(quoted(r.name));
    }
    for (auto &k : keyOrder) {
        info.keyFields.push_back(k.second);
        schema->keyColumns.push_back(schema->columns[std::size_t(k.second)]);
    }
    sqlite3_stmt *probe = nullptr;
    String rowidSql = "SELECT rowid FROM " + schema->quotedTable;
    schema->hasRowid = sqlite3_prepare_v2(conn, rowidSql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (schema->keyColumns.empty())
        schema->keyColumns.push_back("rowid");
    return Ok;
}

} // namespace engine::detail
