#pragma once
// What the benchmarks share: their sample files, and the run that prints each "engine/NAME"
// (or any "ours/NAME") beside "raw/NAME" as a ratio.
#include "sysutils.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

// The directory of the sample files: $QMK_BENCH_DIR, else quillmark-bench in the temporary
// directory; created when missing.
String benchDirectory();

// The file dir/file holding the sample tables of the given sizes, made when missing and kept
// between runs (in WAL mode, as the engine uses it).
String benchFile(const String &dir, const char *file,
                 std::initializer_list<std::pair<const char *, std::int64_t>> tables);

int runComparisons(int argc, char **argv);
