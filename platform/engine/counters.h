#pragma once
// Every step of a statement in the engine goes through here, so that its work is counted.
struct sqlite3_stmt;

namespace engine::detail {

int stepStatement(sqlite3_stmt *stmt);

} // namespace engine::detail
