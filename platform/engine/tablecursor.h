#pragma once
// Live cursors on tables, in the order of their primary key (or rowid).
#include "engine.h"

namespace engine::detail {

class Database;

[[nodiscard]] Status openTableCursor(Database *db, const String &tableName, CursorHandle *handle);

} // namespace engine::detail
