#pragma once
// The engine's session for its own units: initialisation state and the open databases.
#include "engine.h"

namespace engine::detail {

class Database;

[[nodiscard]] Status requireInit();
[[nodiscard]] Status findDatabase(DatabaseHandle handle, Database **db);
void closeAllCursors();
void freeAllStatements();

} // namespace engine::detail
