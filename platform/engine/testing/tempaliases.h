#pragma once
// The test kit over the engine: a temporary alias configuration, and connections of a test's
// own to the SQLite files behind it, as another program would hold them.
#include "sysutils.h"

#include <vector>

struct sqlite3;

// A temporary directory whose alias file the engine reads: QUILLMARK_ALIASES names it while
// this lives. Freed: the engine stops and the directory goes with everything in it.
class TempAliases {
public:
    // The directory's name starts with prefix; the alias file holds text.
    explicit TempAliases(const String &text, const String &prefix = "qmk_test");
    ~TempAliases();
    TempAliases(const TempAliases &) = delete;
    TempAliases &operator=(const TempAliases &) = delete;

    // Writes the alias file anew; the engine reads it when it next starts.
    void write(const String &text) const;
    const String &dir() const { return dir_; }
    const String &aliasFile() const { return aliasFile_; }
    // A file of the directory by its name relative to it.
    String path(const String &name) const { return dir_ + "/" + name; }

private:
    String dir_;
    String aliasFile_;
};

// One row of a query, each value's bytes.
using RawRow = std::vector<String>;

// A connection of the test's own to one SQLite file, opened on construction (the file created
// when create) and closed when it goes. A failing statement fails the test.
class RawConnection {
public:
    explicit RawConnection(const String &file, bool create = true);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Runs statements; fails the test unless SQLite answers expected (its primary result code).
    void exec(const String &sql, int expected = 0 /* SQLITE_OK */) const;
    // The rows of a query, each value's bytes and null as nullText.
    std::vector<RawRow> rows(const String &query, const String &nullText = "<null>") const;
    // The first value of the first row as text, "" for none or null.
    String scalar(const String &query) const;
    sqlite3 *handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

// One-off forms of the above: each opens its own connection to file for the call; the readers
// create no file.
void rawExec(const String &file, const String &sql);
std::vector<RawRow> rawRows(const String &file, const String &query, const String &nullText = "<null>");
String rawScalar(const String &file, const String &query);
// The rows of a query as text: values joined by "|", each row ended by a newline.
String rawDump(const String &file, const String &query, const String &nullText = "NULL");
