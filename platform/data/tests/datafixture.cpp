/*
 * Gives each test its own temporary directory, an SQLite alias named TEST and a restarted engine.
 * The alias file and its environment variable are set before InitDataAccess starts the engine;
 * rawSql prepares data over a separate SQLite connection.
 */
#include "datafixture.h"

#include "session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>

void DataTest::SetUp()
{
    char pattern[] = "/tmp/qmk_data_XXXXXX";
    dir_ = mkdtemp(pattern);
    dbPath_ = dir_ + "/test.db";
    String aliases = dir_ + "/aliases.conf";
    std::ofstream(aliases) << "[TEST]\ndriver = sqlite\npath = test.db\n";
    setenv("QUILLMARK_ALIASES", aliases.c_str(), 1);
    engine::shutdown();
    engine::clearFaults();
    InitDataAccess();
    owner_ = std::make_unique<TComponent>(nullptr);
}

void DataTest::TearDown()
{
    // Components go first, because a query's destructor still calls the engine to free its
    // statement.
    owner_.reset();
    engine::clearFaults();
    engine::shutdown();
    unsetenv("QUILLMARK_ALIASES");
    std::filesystem::remove_all(dir_);
}

void DataTest::rawSql(const String &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void DataTest::createNumbers(int count, const String &table)
{
    // The WHERE on the first SELECT leaves the table empty for count 0; count 2 gives (1, n1) and
    // (2, n2).
    rawSql("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, NAME TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 WHERE " + IntToStr(count) + " > 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + IntToStr(count) +
           ") INSERT INTO " + table + " SELECT i, 'n' || i FROM n;");
}
