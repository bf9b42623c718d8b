#pragma once
// The DBDEMOS alias on a temporary SQLite file, for the tests of the programs that use it.
#include "sysutils.h"

// A temporary directory with an alias file naming DBDEMOS (demos.db in it); the engine and
// the platform are (re)started on it. Freed: the engine stops and the directory goes.
class DemosDatabase {
public:
    DemosDatabase();
    ~DemosDatabase();
    DemosDatabase(const DemosDatabase &) = delete;
    DemosDatabase &operator=(const DemosDatabase &) = delete;

    // Runs sql through a connection of its own, as another program would; fails the test on error.
    void sql(const String &sql) const;
    // The first column of the first row of a query, as text ("" for none or null).
    String scalar(const String &query) const;
    const String &dir() const { return dir_; }
    const String &aliasFile() const { return aliasFile_; }

private:
    String dir_;
    String aliasFile_;
};
