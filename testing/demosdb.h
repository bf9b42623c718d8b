#pragma once
// The DBDEMOS alias on a temporary SQLite file, for the tests of the programs that use it.
#include "gridtesting.h"
#include "tempaliases.h"

// A temporary directory with an alias file naming DBDEMOS (demos.db in it); the engine and
// the platform are (re)started on it. Freed: the engine stops and the directory goes.
class DemosDatabase {
public:
    DemosDatabase();

    // Runs sql through a connection of its own, as another program would; fails the test on error.
    void sql(const String &sql) const;
    // The first column of the first row of a query, as text ("" for none or null).
    String scalar(const String &query) const;
    // A step of the user's in which another program runs sql on the database.
    UserStep otherProgram(const String &sql) const;
    const String &dir() const { return aliases_.dir(); }
    const String &aliasFile() const { return aliases_.aliasFile(); }

private:
    TempAliases aliases_;
};
