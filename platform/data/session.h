#pragma once
// The data access unit's start-up.

// Creates the default session, which starts the database engine; raises EDBEngineError when
// the engine cannot start. Programs list it among their unit start-ups.
void InitDataAccess();
