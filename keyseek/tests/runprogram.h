#pragma once
// Running a program's real executable, as its tests of the start-up failure need.
#include "sysutils.h"

// What a finished run left: its exit code and what it wrote to standard error.
struct ProgramRun {
    int exitCode = -1;
    String errors;
};

// Runs the executable headless on the alias file, every message box answering itself
// (QUILLMARK_AUTO_ANSWER=1); waits for it to end.
ProgramRun RunProgram(const String &path, const String &aliasFile);
