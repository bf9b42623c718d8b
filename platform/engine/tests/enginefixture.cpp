/*
 * Gives an engine test its own temporary directory and alias file, and afterwards stops the engine
 * and removes them. SetUp starts the engine on alias TEST but makes no database, so a test calls
 * createDatabase before open. SQL given to createDatabase or rawSql runs on a separate SQLite
 * connection that is closed before returning, so the engine meets the changes as another
 * program's.
 */
#include "enginefixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>

void EngineTest::SetUp()
{
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qmk_engine_XXXXXX";
    dir_ = mkdtemp(pattern);
    dbPath_ = dir_ + "/test.db";
    engine::clearFaults();
    ASSERT_EQ(useAliases("[TEST]\ndriver = sqlite\npath = test.db\n"), engine::Ok);
}

void EngineTest::TearDown()
{
    engine::shutdown();
    engine::clearFaults();
    // Undoes any timeout a test has set, as the setting outlives shutdown.
    engine::setBusyTimeout(5000);
    unsetenv("QUILLMARK_ALIASES");
    std::filesystem::remove_all(dir_);
}

engine::Status EngineTest::useAliases(const String &text)
{
    // The engine must be stopped first, so that init reads the new file.
    engine::shutdown();
    String file = dir_ + "/aliases.conf";
    std::ofstream(file, std::ios::binary) << text;
    setenv("QUILLMARK_ALIASES", file.c_str(), 1);
    return engine::init();
}

void EngineTest::createDatabase(const String &sql)
{
    sqlite3 *db = nullptr;
    // Creates the file when it is absent and opens it otherwise, which is why rawSql can share
    // this code.
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void EngineTest::rawSql(const String &sql)
{
    createDatabase(sql);
}

engine::DatabaseHandle EngineTest::open()
{
    engine::DatabaseHandle db = 0;
    EXPECT_EQ(engine::openDatabase("test", &db), engine::Ok) << errorMessage(0);
    return db;
}

String EngineTest::errorMessage(engine::Status status) const
{
    return EDBEngineError(status, engine::lastErrors()).message();
}

std::vector<std::int64_t> readForward(engine::CursorHandle cursor, int field)
{
    std::vector<std::int64_t> keys;
    engine::Record r;
    // Any status but Ok ends the loop, so a failed read shows as a list that is too short.
    while (engine::getNextRecord(cursor, &r) == engine::Ok)
        keys.push_back(r.values[std::size_t(field)].asInteger());
    return keys;
}

std::vector<std::int64_t> readBackward(engine::CursorHandle cursor, int field)
{
    std::vector<std::int64_t> keys;
    engine::Record r;
    while (engine::getPriorRecord(cursor, &r) == engine::Ok)
        keys.push_back(r.values[std::size_t(field)].asInteger());
    return keys;
}

// GoogleTest finds this function through the namespace of Value, so it has to be in engine.
void engine::PrintTo(const Value &value, std::ostream *out)
{
    switch (value.kind()) {
    case Value::Kind::Null: *out << "null"; break;
    case Value::Kind::Integer: *out << value.asInteger(); break;
    case Value::Kind::Float: *out << value.asFloat(); break;
    case Value::Kind::Text: *out << '\'' << value.bytes() << '\''; break;
    case Value::Kind::Blob: *out << "blob(" << value.bytes().size() << ")"; break;
    }
}
