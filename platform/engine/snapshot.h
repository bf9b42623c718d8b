#pragma once
// Query results as read-only snapshots.
#include "engine.h"

namespace engine::detail {

class Database;

[[nodiscard]] Status openSnapshot(Database *db, const String &sql, const std::vector<Value> &params, CursorHandle *handle);

} // namespace engine::detail
