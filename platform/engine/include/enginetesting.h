#pragma once
// For tests and benchmarks: what the engine asked of SQLite, so that a test can check that an
// operation costs what it shows.
#include <cstdint>

namespace engine {

struct WorkCounts {
    std::uint64_t statements = 0;  // statements run (each first step after a reset)
    std::uint64_t rows = 0;        // rows the statements produced
    std::uint64_t transactions = 0;  // read or write transactions the statements began
};

// The counts since the engine was loaded; subtract two readings to count one operation.
WorkCounts workCounts();

} // namespace engine
