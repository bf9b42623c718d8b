#pragma once
// The engine's error stack, its status texts and the fault hook, for the engine's own units.
#include "engine.h"

#include <initializer_list>

struct sqlite3;

namespace engine::detail {

Status fail(Status status, std::initializer_list<String> details = {});
Status failSqlite(sqlite3 *db, int rc, Status fallback, std::initializer_list<String> details = {});
[[nodiscard]] Status statusOfSqlite(int rc, Status fallback);
[[nodiscard]] Status checkFault(FaultSite site);
// The SQLite result code a statement's step fails with when the Step fault fires, else 0.
int stepFault();
// Forgets the error stack of the last failed call.
void clearErrors();

} // namespace engine::detail
