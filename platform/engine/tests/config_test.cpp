// Alias configuration, start-up and database opening.
#include "enginefixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace engine;

// Two sections cover the accepted syntax: # and ; comment lines, blank lines, and blanks around
// names and values. DBDEMOS leaves out its driver and still reports sqlite, so that is the
// default. Alias names come back in capitals, whatever the file wrote.
TEST_F(EngineTest, GoodConfigurationResolvesPathsFromTheFilesDirectory)
{
    ASSERT_EQ(useAliases("# our aliases\n\n[qmklocal]\n driver = SQLite \npath = data/local.db\n"
                         "; second\n[DBDEMOS]\npath = /srv/demos.db\n"),
              Ok);
    std::vector<AliasInfo> aliases;
    ASSERT_EQ(listAliases(&aliases), Ok);
    ASSERT_EQ(aliases.size(), 2u);
    EXPECT_EQ(aliases[0].name, "QMKLOCAL");
    // A relative path is taken from the directory holding aliases.conf, here dir_, not from the
    // working directory; the absolute path of DBDEMOS stays as written.
    EXPECT_EQ(aliases[0].path, dir_ + "/data/local.db");
    EXPECT_EQ(aliases[1].driver, "sqlite");
    EXPECT_EQ(aliases[1].path, "/srv/demos.db");
    AliasInfo info;
    EXPECT_EQ(getAlias("dbDemos", &info), Ok);
    EXPECT_EQ(getAlias("OTHER", &info), NoSuchAlias);
    DatabaseHandle db;
    EXPECT_EQ(openDatabase("OTHER", &db), NoSuchAlias);
}

TEST_F(EngineTest, MalformedConfigurationNamesFileAndLine)
{
    struct Case {
        String text;
        Status status;
        const char *where;
    } cases[] = {
        {"[A]\npath = a.db\nthis is no setting\n", ConfigInvalid, ":3: "},
        {"path = a.db\n", ConfigInvalid, ":1: "},
        {"[A]\npath = a.db\n[B\n", ConfigInvalid, ":3: "},
        {"[A]\npath = a.db\n[]\n", ConfigInvalid, ":3: "},
        {"[A]\ncolour = red\n", ConfigInvalid, ":2: "},
        {"[A]\npath = a.db\npath = b.db\n", ConfigInvalid, ":3: "},
        {"[A]\ndriver = sqlite\n[B]\npath = b.db\n", ConfigInvalid, ":1: alias A has no path"},
        {"[A]\npath = a.db\n[a]\npath = b.db\n", ConfigInvalid, ":3: alias A is defined twice"},
        {"[A]\npath = a.db\n\n[B]\ndriver = oracle\npath = b.db\n", UnknownDriver, ":4: driver 'oracle'"},
        {String("[A]\n\npath = a.db\0/etc/passwd\n", 29), ConfigInvalid, ":3: the path holds a NUL byte"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(useAliases(c.text), c.status) << c.text;
        String message = errorMessage(c.status);
        EXPECT_NE(message.find(dir_ + "/aliases.conf" + c.where), String::npos) << message;
        EXPECT_FALSE(isInitialized());
        DatabaseHandle db;
        EXPECT_EQ(openDatabase("A", &db), NotInitialized);
    }
}

// A file saved by an editor that writes a byte-order mark reads as the same configuration.
TEST_F(EngineTest, ByteOrderMarkBeforeTheFirstSectionIsAccepted)
{
    ASSERT_EQ(useAliases("\xEF\xBB\xBF[QMKLOCAL]\npath = local.db\n"), Ok);
    AliasInfo info;
    ASSERT_EQ(getAlias("QMKLOCAL", &info), Ok);
    EXPECT_EQ(info.path, dir_ + "/local.db");
}

TEST_F(EngineTest, NamedConfigurationFileMustExist)
{
    // SetUp has already started the engine, so it must stop before init can read a changed
    // environment.
    shutdown();
    setenv("QUILLMARK_ALIASES", (dir_ + "/missing.conf").c_str(), 1);
    // A file named through the variable is binding: when it is absent, init fails and does not
    // fall back to the default aliases.
    EXPECT_EQ(init(), ConfigInvalid);
    EXPECT_NE(errorMessage(ConfigInvalid).find("missing.conf"), String::npos);
}

TEST_F(EngineTest, WithoutConfigurationTheDefaultAliasesLiveInTheDataDirectory)
{
    shutdown();
    unsetenv("QUILLMARK_ALIASES");
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    ASSERT_EQ(init(), Ok);
    AliasInfo local, demos;
    ASSERT_EQ(getAlias("QMKLOCAL", &local), Ok);
    ASSERT_EQ(getAlias("DBDEMOS", &demos), Ok);
    EXPECT_EQ(local.path, dir_ + "/data/quillmark/qmklocal.db");
    EXPECT_EQ(demos.path, dir_ + "/data/quillmark/dbdemos.db");

    // A configuration file in the configuration directory takes their place.
    shutdown();
    std::filesystem::create_directories(dir_ + "/config/quillmark");
    // The unnamed stream closes at the end of this statement, so the text is on disk before init
    // reads it.
    std::ofstream(dir_ + "/config/quillmark/aliases.conf") << "[MINE]\npath = mine.db\n";
    ASSERT_EQ(init(), Ok);
    EXPECT_EQ(getAlias("QMKLOCAL", &local), NoSuchAlias);
    EXPECT_EQ(getAlias("MINE", &local), Ok);
    EXPECT_EQ(local.path, dir_ + "/config/quillmark/mine.db");
    // TearDown unsets QUILLMARK_ALIASES but not these two, which would otherwise point later tests
    // at a removed directory.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

TEST_F(EngineTest, MissingDatabaseFileIsAnErrorAndIsNotCreated)
{
    DatabaseHandle db = 0;
    EXPECT_EQ(openDatabase("TEST", &db), CannotOpenDatabase);
    String message = errorMessage(CannotOpenDatabase);
    EXPECT_NE(message.find("Cannot open database"), String::npos);
    EXPECT_NE(message.find(dbPath_), String::npos) << message;
    // SQLite's plain open creates an absent file, so this shows that the engine asks for an
    // existing one.
    EXPECT_FALSE(std::filesystem::exists(dbPath_));

    // SQLite does not read a file's header until first use; the engine must still report a file of
    // other content when opening it.
    std::ofstream(dbPath_) << "this is not a database file, just text that fills a page or so";
    EXPECT_EQ(openDatabase("TEST", &db), CannotOpenDatabase);
}

// A file that is not yet a database is refused and left as it was: the engine never writes a
// database into it.
TEST_F(EngineTest, EmptyFileIsNoDatabaseAndStaysEmpty)
{
    std::ofstream(dbPath_).flush();
    DatabaseHandle db = 0;
    EXPECT_EQ(openDatabase("TEST", &db), CannotOpenDatabase);
    EXPECT_NE(errorMessage(CannotOpenDatabase).find("The file is empty: it is not a database"), String::npos)
        << errorMessage(CannotOpenDatabase);
    EXPECT_EQ(std::filesystem::file_size(dbPath_), 0u);
    EXPECT_FALSE(std::filesystem::exists(dbPath_ + "-wal"));
}

// A database on a read-only file, in a read-only directory or both (as on a read-only mount),
// in WAL mode as the engine leaves it or with a rollback journal: its rows read, through a table
// and through a query, and a change fails saying that the database is read-only.
TEST_F(EngineTest, ReadOnlyDatabasesBrowseAndRefuseChanges)
{
    const struct {
        const char *name;
        bool file, directory;
        const char *journal;
    } cases[] = {
        {"file, wal", true, false, "wal"},           {"directory, wal", false, true, "wal"},
        {"both, wal", true, true, "wal"},            {"file, rollback", true, false, "delete"},
        {"directory, rollback", false, true, "delete"}, {"both, rollback", true, true, "delete"},
    };
    const String folder = dir_ + "/read only #1";
    std::filesystem::create_directory(folder);
    const String path = folder + "/ro.db";
    useAliases("[RO]\npath = " + path + "\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, (String("PRAGMA journal_mode=") + c.journal + ";"
                                     "CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT); INSERT INTO T VALUES (1, 'x'), (2, 'y')").c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
        ReadOnlyPaths readOnly;
        if ((c.file && !readOnly.add(path)) || (c.directory && !readOnly.add(folder)))
            GTEST_SKIP() << "this system cannot make a path read-only";

        DatabaseHandle db = 0;
        ASSERT_EQ(openDatabase("RO", &db), Ok) << errorMessage(CannotOpenDatabase);
        CursorHandle table;
        ASSERT_EQ(openTable(db, "T", &table), Ok);
        EXPECT_EQ(readForward(table), (std::vector<std::int64_t>{1, 2}));
        StatementHandle select;
        CursorHandle rows;
        ASSERT_EQ(prepareStatement(db, "SELECT A FROM T ORDER BY A DESC", &select), Ok);
        ASSERT_EQ(execute(select, &rows), Ok);
        EXPECT_EQ(readForward(rows), (std::vector<std::int64_t>{2, 1}));
        Bookmark added;
        EXPECT_EQ(insertRecord(table, {Value::integer(3), Value::text("z")}, &added), ReadOnlyDatabase);
        EXPECT_EQ(errorMessage(ReadOnlyDatabase).rfind("Database is read-only", 0), 0u) << errorMessage(ReadOnlyDatabase);
        StatementHandle update;
        ASSERT_EQ(prepareStatement(db, "UPDATE T SET B = 'w'", &update), Ok);
        EXPECT_EQ(execute(update, nullptr), ReadOnlyDatabase);
        closeCursor(rows);
        freeStatement(select);
        freeStatement(update);
        closeCursor(table);
        shutdown();
        ASSERT_EQ(init(), Ok);
    }
}

TEST_F(EngineTest, DatabaseIsOpenedOnceInWalMode)
{
    createDatabase("CREATE TABLE T (A INTEGER)");
    DatabaseHandle first = open(), second = open();
    // Opening an alias that is already open gives back the same handle, not a second connection.
    EXPECT_EQ(first, second);
    // The mode stays with the file: another program opening it sees WAL.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(other);
}

// Opening a database keeps the locks that this process's other connections hold on its file:
// another program closing its own connection must not take itself for the last one and delete
// the write-ahead log that they still read.
TEST_F(EngineTest, OpeningADatabaseKeepsTheLocksOfTheProcesssOtherConnections)
{
    createDatabase("CREATE TABLE T (A INTEGER); PRAGMA journal_mode=WAL; INSERT INTO T VALUES (1)");
    sqlite3 *mine = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &mine), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(mine, "INSERT INTO T VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(dbPath_ + "-wal"));
    ASSERT_NE(open(), 0u);
    // Another program: SQLite's shell, which reads the table and closes.
    const pid_t other = fork();
    if (other == 0) {
        execlp("sqlite3", "sqlite3", dbPath_.c_str(), "SELECT count(*) FROM T", static_cast<char *>(nullptr));
        _exit(127);
    }
    ASSERT_GT(other, 0);
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(dbPath_ + "-wal"));
    sqlite3_close(mine);
}

TEST_F(EngineTest, FaultHookFailsTheChosenCall)
{
    shutdown();
    failNext(FaultSite::Init, CannotOpenDatabase);
    EXPECT_EQ(init(), CannotOpenDatabase);
    // The injected fault is told from a real failure by its text, as the status is one that a
    // genuine opening can also give.
    EXPECT_EQ(lastErrors().back().message, "Injected fault");
    EXPECT_EQ(init(), Ok);

    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY); INSERT INTO T VALUES (1), (2), (3)");
    DatabaseHandle db = 0;
    failNext(FaultSite::OpenDatabase, CannotOpenDatabase);
    EXPECT_EQ(openDatabase("TEST", &db), CannotOpenDatabase);
    db = open();  // the failed opening was not kept
    CursorHandle cursor;
    ASSERT_EQ(openTable(db, "T", &cursor), Ok);
    // The last argument lets one read pass before the fault: the first returns record 1, the
    // second fails, and the third returns 2, which shows that the failed read did not move the
    // cursor.
    failNext(FaultSite::Read, DatabaseFault, 1);
    Record r;
    EXPECT_EQ(getNextRecord(cursor, &r), Ok);
    EXPECT_EQ(getNextRecord(cursor, &r), DatabaseFault);
    EXPECT_EQ(errorMessage(DatabaseFault), "Database read or write failed. Injected fault");
    EXPECT_EQ(getNextRecord(cursor, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(2));
}

// A stop forgets what the tests of the last run set: the armed faults, the error stack and the
// busy timeout, which is the default again (a lock released in a tenth of a second is waited for).
TEST_F(EngineTest, ShutdownForgetsFaultsErrorsAndTheBusyTimeout)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY); INSERT INTO T VALUES (1)");
    failNext(FaultSite::Read, DatabaseFault, 1);
    failNext(FaultSite::OpenDatabase, CannotOpenDatabase);
    DatabaseHandle db = 0;
    EXPECT_EQ(openDatabase("TEST", &db), CannotOpenDatabase);
    setBusyTimeout(1);
    ASSERT_EQ(shutdown(), Ok);
    EXPECT_TRUE(lastErrors().empty());
    ASSERT_EQ(init(), Ok);

    RawConnection locker(dbPath_);
    locker.exec("BEGIN EXCLUSIVE");
    std::thread release([&locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        locker.exec("COMMIT");
    });
    db = open();
    CursorHandle cursor = 0;
    Status opened = openTable(db, "T", &cursor);
    release.join();
    ASSERT_EQ(opened, Ok) << errorMessage(opened);
    Record r;
    EXPECT_EQ(getNextRecord(cursor, &r), Ok);
    EXPECT_EQ(getNextRecord(cursor, &r), AtEnd);
}

TEST_F(EngineTest, InvalidHandlesAreRefused)
{
    Record r;
    // An unlikely starting value shows that a refused call leaves its output argument untouched.
    std::int32_t count = -7;
    EXPECT_EQ(getNextRecord(12345, &r), InvalidHandle);
    EXPECT_EQ(getRecordCount(0, &count), InvalidHandle);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(bindParam(999, 0, Value()), InvalidHandle);
    EXPECT_EQ(statusText(0x7777), "");
}
