#pragma once
// A temporary directory with its own alias configuration and SQLite files, for engine tests.
#include "engine.h"
#include "tempaliases.h"

#include <gtest/gtest.h>
#include <memory>

struct sqlite3;

namespace engine {
// Shows a value in test failures.
void PrintTo(const Value &value, std::ostream *out);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the alias file and (re)starts the engine on it.
    engine::Status useAliases(const String &text);
    // Creates the database file of alias TEST and runs sql on it.
    void createDatabase(const String &sql);
    // Runs sql on the TEST database through a connection of its own.
    void rawSql(const String &sql);
    engine::DatabaseHandle open();
    String errorMessage(engine::Status status) const;
    std::unique_ptr<TempAliases> aliases_;
    String dir_;
    String dbPath_;
};

// Makes files and directories read-only for this program, also when it runs as root (which
// permissions do not stop): the immutable attribute where the file system has it. Restores
// them when destroyed.
class ReadOnlyPaths {
public:
    ReadOnlyPaths() = default;
    ReadOnlyPaths(const ReadOnlyPaths &) = delete;
    ReadOnlyPaths &operator=(const ReadOnlyPaths &) = delete;
    ~ReadOnlyPaths();
    // False when path still takes writes.
    bool add(const String &path);

private:
    std::vector<String> paths_;
};

// Reads every record forward from the cursor's position; the key field (0) of each.
std::vector<std::int64_t> readForward(engine::CursorHandle cursor, int field = 0);
std::vector<std::int64_t> readBackward(engine::CursorHandle cursor, int field = 0);
