#pragma once
// The engine's entries that program code calls itself, bound by their numbers.
#include "engine.h"

constexpr int RecordCountEntry = 21;
constexpr engine::Status EntryNotBound = 0x274F;

// Entry 21: the number of records of an open cursor into *count. EntryNotBound at once, with
// *count untouched, when the engine offers no such entry.
engine::Status EngineRecordCount(engine::CursorHandle cursor, std::int32_t *count);

// Whether the engine offers an entry (all do; tests take one away).
void setEngineEntryAvailable(int entry, bool available);
