/*
 * Builds column values and answers the rest of the engine's interface with fixed results. The
 * Value factories are the only functions here that use their arguments. The others keep no state,
 * so the order of calls changes nothing: init() reports failure and isInitialized() stays false
 * after it. Output pointers are never written or dereferenced, so callers must test the status
 * before reading a result.
 */
#include "engine.h"
// Placeholder until the engine is in place: every call fails with NotInitialized.
namespace engine {
// Each factory starts from a null Value and sets only the kind and the matching member; the rest
// stay zero or empty. The defaulted operator== compares every member, so leftovers would make
// equal values differ. For example, integer(5) holds int_ 5 and real_ 0, and differs from
// real(5.0) by kind alone before the numbers matter.
Value Value::integer(std::int64_t v) { Value r; r.kind_ = Kind::Integer; r.int_ = v; return r; }
Value Value::real(double v) { Value r; r.kind_ = Kind::Float; r.real_ = v; return r; }
// Text and blob share bytes_, so only the kind tells them apart: text("ab") and blob("ab") are
// unequal.
Value Value::text(String v) { Value r; r.kind_ = Kind::Text; r.bytes_ = std::move(v); return r; }
Value Value::blob(String v) { Value r; r.kind_ = Kind::Blob; r.bytes_ = std::move(v); return r; }
// The status is nonzero, so a caller testing it as a condition takes its failure branch.
Status init() { return NotInitialized; }
Status shutdown() { return NotInitialized; }
bool isInitialized() { return false; }
// The list is empty even after a failed call, so check for that before taking the first entry.
std::vector<EDBEngineError::Entry> lastErrors() { return {}; }
String statusText([[maybe_unused]] Status status) { return {}; }
void setBusyTimeout([[maybe_unused]] int milliseconds) {  }
Status listAliases([[maybe_unused]] std::vector<AliasInfo> *aliases) { return NotInitialized; }
Status getAlias([[maybe_unused]] const String &name, [[maybe_unused]] AliasInfo *info) { return NotInitialized; }
// *db keeps what the caller put there; starting it at 0, which is never a valid handle, keeps a
// failed open recognisable.
Status openDatabase([[maybe_unused]] const String &alias, [[maybe_unused]] DatabaseHandle *db) { return NotInitialized; }
Status prepareStatement([[maybe_unused]] DatabaseHandle db, [[maybe_unused]] const String &sql, [[maybe_unused]] StatementHandle *stmt) { return NotInitialized; }
Status getParamNames([[maybe_unused]] StatementHandle stmt, [[maybe_unused]] std::vector<String> *names) { return NotInitialized; }
Status bindParam([[maybe_unused]] StatementHandle stmt, [[maybe_unused]] int index, [[maybe_unused]] const Value &value) { return NotInitialized; }
// *cursor is not even reset to 0, so a handle from earlier use would survive the call.
Status execute([[maybe_unused]] StatementHandle stmt, [[maybe_unused]] CursorHandle *cursor) { return NotInitialized; }
Status getRowsAffected([[maybe_unused]] StatementHandle stmt, [[maybe_unused]] std::int64_t *rows) { return NotInitialized; }
Status freeStatement([[maybe_unused]] StatementHandle stmt) { return NotInitialized; }
Status openTable([[maybe_unused]] DatabaseHandle db, [[maybe_unused]] const String &tableName, [[maybe_unused]] CursorHandle *cursor) { return NotInitialized; }
Status closeCursor([[maybe_unused]] CursorHandle cursor) { return NotInitialized; }
Status getCursorInfo([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] CursorInfo *info) { return NotInitialized; }
Status setToBegin([[maybe_unused]] CursorHandle cursor) { return NotInitialized; }
Status setToEnd([[maybe_unused]] CursorHandle cursor) { return NotInitialized; }
Status getNextRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] Record *record) { return NotInitialized; }
Status getPriorRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] Record *record) { return NotInitialized; }
Status getRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] Record *record) { return NotInitialized; }
// *moved is not set to 0 here, so it counts as a number of steps only after the status has been
// checked.
Status skipRecords([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] std::int32_t n, [[maybe_unused]] std::int32_t *moved, [[maybe_unused]] Record *record) { return NotInitialized; }
Status setToKey([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] SearchMode mode, [[maybe_unused]] const std::vector<Value> &key) { return NotInitialized; }
Status setRange([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const std::vector<Value> &low, [[maybe_unused]] const std::vector<Value> &high) { return NotInitialized; }
Status resetRange([[maybe_unused]] CursorHandle cursor) { return NotInitialized; }
Status getBookmark([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] Bookmark *bookmark) { return NotInitialized; }
Status setToBookmark([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const Bookmark &bookmark) { return NotInitialized; }
Status compareBookmarks([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const Bookmark &a, [[maybe_unused]] const Bookmark &b, [[maybe_unused]] int *result) { return NotInitialized; }
Status getRecordCount([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] std::int32_t *count) { return NotInitialized; }
Status insertRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const std::vector<Value> &values, [[maybe_unused]] Bookmark *bookmark) { return NotInitialized; }
Status modifyRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const Record &old, [[maybe_unused]] const std::vector<Value> &values, [[maybe_unused]] Bookmark *bookmark) { return NotInitialized; }
Status deleteRecord([[maybe_unused]] CursorHandle cursor, [[maybe_unused]] const Record &old) { return NotInitialized; }
// Nothing is armed, so clearFaults() has nothing to drop.
void failNext([[maybe_unused]] FaultSite site, [[maybe_unused]] Status status, [[maybe_unused]] int skip) {  }
void clearFaults() {  }
}
