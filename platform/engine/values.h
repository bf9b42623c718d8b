#pragma once
// Values between the engine and SQLite: binding, reading, ordering and bookmark bytes.
#include "engine.h"

struct sqlite3_stmt;

namespace engine::detail {

using Key = std::vector<Value>;

[[nodiscard]] int bindValue(sqlite3_stmt *stmt, int position, const Value &value);
Value columnValue(sqlite3_stmt *stmt, int column);
int compareValues(const Value &a, const Value &b);
int compareKeys(const Key &a, const Key &b);
void encodeBookmark(char tag, const Key &key, Bookmark *bookmark);
bool decodeBookmark(const Bookmark &bookmark, char tag, std::size_t count, Key *key);

} // namespace engine::detail
