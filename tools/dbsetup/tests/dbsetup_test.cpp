// dbsetup through its real executable, on alias configurations in temporary directories.
#include "engine.h"
#include "tempaliases.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>

namespace {

class DbSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aliases_ = std::make_unique<TempAliases>("[QMKLOCAL]\npath = local/qmklocal.db\n[DBDEMOS]\npath = demos.db\n",
                                                 "qmk_dbsetup");
        dir_ = aliases_->dir();
    }
    void TearDown() override { aliases_.reset(); }
    void writeAliases(const String &text) { aliases_->write(text); }
    // Runs dbsetup with the arguments; its exit code, its standard error in *errors.
    int dbsetup(const String &arguments = "", String *errors = nullptr)
    {
        String log = dir_ + "/stderr.txt";
        int status = std::system((String(DBSETUP_PATH) + " " + arguments + " >/dev/null 2>" + log).c_str());
        if (errors) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            *errors = text.str();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Every row of a query as one text, rows separated by newlines.
    String dump(const String &file, const String &sql) { return rawDump(file, sql); }
    void exec(const String &file, const String &sql, int expected = SQLITE_OK)
    {
        RawConnection(file).exec(sql, expected);
    }
    std::unique_ptr<TempAliases> aliases_;
    String dir_;
};

} // namespace

TEST_F(DbSetupTest, CreatesTheDefaultDatabasesWithSampleTables)
{
    ASSERT_EQ(dbsetup(), 0);
    const String local = dir_ + "/local/qmklocal.db", demos = dir_ + "/demos.db";
    EXPECT_EQ(dump(local, "SELECT count(*) FROM ADDRESS"), "0\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) BETWEEN 200 AND 999 FROM CUSTOMER"), "1\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) BETWEEN 20 AND 99 FROM ANIMALS"), "1\n");
    // Most customers have several orders, some none, and every order has its customer.
    EXPECT_EQ(dump(demos, "SELECT count(*) > 0 FROM CUSTOMER WHERE CustNo NOT IN (SELECT CUSTNO FROM ORDERS)"), "1\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) * 2 > (SELECT count(*) FROM CUSTOMER) FROM"
                          " (SELECT CUSTNO FROM ORDERS GROUP BY CUSTNO HAVING count(*) > 1)"),
              "1\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) FROM ORDERS WHERE CUSTNO NOT IN (SELECT CustNo FROM CUSTOMER)"), "0\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ORDERS'"), "1\n");

    // The engine sees them through the same configuration.
    ASSERT_EQ(engine::init(), engine::Ok);
    engine::DatabaseHandle db;
    ASSERT_EQ(engine::openDatabase("DBDEMOS", &db), engine::Ok);
    engine::CursorHandle customer, animals;
    ASSERT_EQ(engine::openTable(db, "CUSTOMER.DB", &customer), engine::Ok);
    ASSERT_EQ(engine::openTable(db, "ANIMALS.DBF", &animals), engine::Ok);
    engine::CursorInfo info;
    EXPECT_EQ(engine::getCursorInfo(customer, &info), engine::Ok);
    EXPECT_EQ(info.fields[0].name, "CustNo");
    EXPECT_EQ(info.keyFields, std::vector<int>{0});
    EXPECT_EQ(engine::getCursorInfo(animals, &info), engine::Ok);
    EXPECT_TRUE(info.keyFields.empty());
    EXPECT_EQ(info.fields.size(), 4u);
}

// A new database reaches the disk before its name does, and its name before dbsetup reports it
// created; adding tables to an existing one runs in that database's own durability.
TEST_F(DbSetupTest, NewDatabasesAreFlushedAroundTheirRename)
{
    const String log = dir_ + "/sync.log";
    const String spy = String("SYNCSPY_LOG=") + log + " LD_PRELOAD=" + SYNCSPY_PATH +
                       " ASAN_OPTIONS=${ASAN_OPTIONS}:verify_asan_link_order=0 ";
    auto journal = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(log);
        return text.str();
    };
    ASSERT_EQ(std::system((spy + DBSETUP_PATH + " >/dev/null").c_str()), 0);
    const String lines = journal();
    for (const String &db : {dir_ + "/local/qmklocal.db", dir_ + "/demos.db"}) {
        SCOPED_TRACE(db);
        const String directory = db.substr(0, db.rfind('/'));
        const std::size_t flushed = lines.find("fsync " + db + ".part\n"), renamed = lines.find("rename " + db + "\n");
        ASSERT_NE(flushed, String::npos) << lines;
        ASSERT_NE(renamed, String::npos) << lines;
        EXPECT_LT(flushed, renamed) << lines;
        EXPECT_NE(lines.find("fsync " + directory + "\n", renamed), String::npos) << lines;
    }

    exec(dir_ + "/demos.db", "DROP TABLE ANIMALS");
    ASSERT_EQ(std::system((spy + DBSETUP_PATH + " >/dev/null").c_str()), 0);
    EXPECT_NE(journal().find("fsync " + dir_ + "/demos.db"), String::npos); // its commit synced
    EXPECT_EQ(dump(dir_ + "/demos.db", "SELECT count(*) > 0 FROM ANIMALS"), "1\n");
}

// Widths count characters, as a UTF-8 writer (or ADDRBOOK itself) expects.
TEST_F(DbSetupTest, AddressEnforcesItsColumnWidthsInCharacters)
{
    ASSERT_EQ(dbsetup(), 0);
    const String local = dir_ + "/local/qmklocal.db";
    exec(local, "INSERT INTO ADDRESS VALUES ('12345678901234567890', 'L', 'M', 'S', 'C', 'ST', 'Z', 'P')");
    String e20;
    for (int i = 0; i < 20; ++i)
        e20 += "\xc3\x89";
    exec(local, "INSERT INTO ADDRESS VALUES ('" + e20 + "', 'L', '\xc3\x89', 'S', 'C', '\xe6\x97\xa5\xe6\x9c\xac', 'Z', 'P')");
    exec(local, "INSERT INTO ADDRESS (FIRST_NAME) VALUES ('" + e20 + "\xc3\x89')", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (STATE) VALUES ('\xe6\x97\xa5\xe6\x9c\xac" "x')", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (FIRST_NAME) VALUES ('123456789012345678901')", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (MI) VALUES ('AB')", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (STATE) VALUES ('ABC')", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (MI) VALUES (CAST(X'A9A9' AS TEXT))", SQLITE_CONSTRAINT);
    exec(local, "INSERT INTO ADDRESS (MI, STATE) VALUES (CAST(X'E9' AS TEXT), '')");
    EXPECT_EQ(dump(local, "SELECT count(*) FROM ADDRESS"), "3\n");
}

// ADDRBOOK compares the names, the initial and the phone with its texts, which never equal NULL:
// another program's insert that leaves them out stores empty texts, and a NULL is refused.
TEST_F(DbSetupTest, AddressHoldsEmptyTextsWhereOtherProgramsLeaveTheComparedColumnsOut)
{
    ASSERT_EQ(dbsetup(), 0);
    const String local = dir_ + "/local/qmklocal.db";
    exec(local, "INSERT INTO ADDRESS (CITY) VALUES ('Fallow')");
    EXPECT_EQ(dump(local, "SELECT count(*) FROM ADDRESS WHERE FIRST_NAME = '' AND LAST_NAME = '' AND MI = '' "
                          "AND PHONE = '' AND STREET IS NULL"),
              "1\n");
    for (const char *column : {"FIRST_NAME", "LAST_NAME", "MI", "PHONE"})
        exec(local, String("INSERT INTO ADDRESS (") + column + ") VALUES (NULL)", SQLITE_CONSTRAINT);
    EXPECT_EQ(dump(local, "SELECT count(*) FROM ADDRESS"), "1\n");
}

TEST_F(DbSetupTest, RunningAgainChangesNothingAndOnlyAddsMissingTables)
{
    ASSERT_EQ(dbsetup(), 0);
    const String demos = dir_ + "/demos.db";
    const String customers = dump(demos, "SELECT * FROM CUSTOMER"), orders = dump(demos, "SELECT * FROM ORDERS");
    // Taken after the first run; an equal time later shows that a run with no table missing writes
    // nothing.
    const auto stamp = std::filesystem::last_write_time(demos);
    ASSERT_EQ(dbsetup(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(demos), stamp);
    EXPECT_EQ(dump(demos, "SELECT * FROM CUSTOMER"), customers);

    // Two kinds of damage: the dropped table must come back, but the deleted customer must not,
    // because an existing table is not refilled.
    exec(demos, "DROP TABLE ANIMALS; DELETE FROM CUSTOMER WHERE CustNo = 1001");
    ASSERT_EQ(dbsetup(), 0);
    EXPECT_EQ(dump(demos, "SELECT count(*) > 0 FROM ANIMALS"), "1\n");
    EXPECT_EQ(dump(demos, "SELECT count(*) FROM CUSTOMER WHERE CustNo = 1001"), "0\n");

    // The rows are generated the same way every time.
    std::filesystem::remove(demos);
    // With the file gone the whole database is built again, so customer 1001 is back and the dumps
    // must match the first run.
    ASSERT_EQ(dbsetup(), 0);
    EXPECT_EQ(dump(demos, "SELECT * FROM CUSTOMER"), customers);
    EXPECT_EQ(dump(demos, "SELECT * FROM ORDERS"), orders);
}

TEST_F(DbSetupTest, MakesBenchmarkTablesOfAGivenSize)
{
    const String file = dir_ + "/bench.db";
    // The lower-case name also checks that main converts it before use.
    ASSERT_EQ(dbsetup("--path " + file + " --table animals --rows 5000"), 0);
    EXPECT_EQ(dump(file, "SELECT count(*) FROM ANIMALS"), "5000\n");
    ASSERT_EQ(dbsetup("--path " + file + " --table ORDERS --rows 100"), 0);
    // Of the indexes 0 to 99, the 14 from 6 to 97 in steps of 7 have no orders, which leaves 86
    // customers.
    EXPECT_EQ(dump(file, "SELECT count(DISTINCT CUSTNO) FROM ORDERS"), "86\n");
    // The table holds 5000 rows, not 10, so it is dropped and made afresh.
    ASSERT_EQ(dbsetup("--path " + file + " --table ANIMALS --rows 10"), 0);
    EXPECT_EQ(dump(file, "SELECT count(*) FROM ANIMALS"), "10\n");
    // Runs with arguments must leave the configured databases alone.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/demos.db"));

    EXPECT_EQ(dbsetup("--path " + file + " --table PARTS --rows 10"), 2);
    EXPECT_EQ(dbsetup("--path " + file + " --rows ten --table ANIMALS"), 2);
    // An option without a value makes argc even, which main rejects; the option loop does not even
    // run.
    EXPECT_EQ(dbsetup("--bogus"), 2);
}

TEST_F(DbSetupTest, BadConfigurationIsReported)
{
    writeAliases("[QMKLOCAL]\ndriver = paper\npath = x.db\n");
    String errors;
    // A failed start of the engine gives 1, apart from the 2 used for wrong arguments.
    EXPECT_EQ(dbsetup("", &errors), 1);
    EXPECT_NE(errors.find("Unknown database driver. " + dir_ + "/aliases.conf:1: driver 'paper'"), String::npos) << errors;
}
