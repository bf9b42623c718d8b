/*
 * Gives a test its own SQLite database behind the DBDEMOS alias. The constructor writes the alias
 * file and sets the environment variable before it starts the engine; the destructor stops the
 * engine before it removes the directory. Between the two, sql and scalar each open and close a
 * connection apart from the engine's, so they see what is really in the file.
 */
#include "demosdb.h"

#include "engine.h"
#include "formstesting.h"
#include "session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Opens demos.db in dir, creating the file as a program's own data would be.
sqlite3 *connect(const String &dir)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open((dir + "/demos.db").c_str(), &db), SQLITE_OK);
    return db;
}

} // namespace

// The engine may still run on an earlier test's configuration, so it is stopped first.
DemosDatabase::DemosDatabase()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/qmk_demos_XXXXXX";
    dir_ = mkdtemp(pattern);
    aliasFile_ = dir_ + "/aliases.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // InitDataAccess.
    std::ofstream(aliasFile_) << "[DBDEMOS]\ndriver = sqlite\npath = demos.db\n";
    setenv("QUILLMARK_ALIASES", aliasFile_.c_str(), 1);
    StartTestPlatform();
    engine::shutdown();
    engine::clearFaults();
    InitDataAccess();
}

DemosDatabase::~DemosDatabase()
{
    engine::clearFaults();
    engine::shutdown();
    unsetenv("QUILLMARK_ALIASES");
    std::filesystem::remove_all(dir_);
}

void DemosDatabase::sql(const String &sql) const
{
    sqlite3 *db = connect(dir_);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

String DemosDatabase::scalar(const String &query) const
{
    sqlite3 *db = connect(dir_);
    sqlite3_stmt *st = nullptr;
    String result;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // sqlite3_column_text gives null for an SQL NULL, which leaves result empty.
    if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        result = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}
