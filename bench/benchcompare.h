#pragma once
// Runs the registered benchmarks and prints each "engine/NAME" beside "raw/NAME" as a ratio.
int runComparisons(int argc, char **argv);
