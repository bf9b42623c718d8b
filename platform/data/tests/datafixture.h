#pragma once
// A temporary directory with an alias TEST on its own SQLite file, the engine started on it.
#include "dataset.h"
#include "engine.h"
#include "tempaliases.h"

#include <gtest/gtest.h>

class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs sql on the TEST database through a connection of its own (creating the file).
    void rawSql(const String &sql);
    // A table NUMBERS(ID INTEGER PRIMARY KEY, NAME TEXT) with ids 1..count (NAME "n<id>").
    void createNumbers(int count, const String &table = "NUMBERS");
    // The owner of the components a test creates; freed before the engine stops.
    TComponent *owner() { return owner_.get(); }

    String dir_;
    String dbPath_;

private:
    std::unique_ptr<TempAliases> aliases_;
    std::unique_ptr<TComponent> owner_;
};

// The message of the exception that f raises, or "" when it raises none.
template <class F>
String raised(F f)
{
    try {
        f();
    } catch (const Exception &e) {
        return String(e.className()) + ": " + e.message();
    }
    return {};
}
