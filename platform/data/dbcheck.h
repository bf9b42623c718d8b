#pragma once
// Turning engine statuses and the data components' own refusals into exceptions.
#include "dberrors.h"
#include "engine.h"

// Does nothing for 0; raises EDBEngineError for any other status, with the engine's error
// entries when they belong to that status. Program code may call it (with the status of
// EngineRecordCount(dataSet->handle(), &count), for instance).
void Check(engine::Status status);

// Raises EDatabaseError with message.
[[noreturn]] void DatabaseError(const String &message);
