// Statements: markers, binding by position, snapshots, refusals and locks.
#include "enginefixture.h"
#include "markers.h"
#include "waiting.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace engine;

namespace {

// The CHECK on MI lets through at most one character: an empty text has length 0 and passes, "AB"
// is refused. PHONE is not unique, so two rows may share a number.
const char *addressTable =
    "CREATE TABLE ADDRESS (FIRST_NAME VARCHAR(20), LAST_NAME VARCHAR(20), MI CHAR(1) CHECK (length(MI) <= 1),"
    " STREET VARCHAR(30), CITY VARCHAR(20), STATE CHAR(2), ZIP VARCHAR(10), PHONE VARCHAR(15))";

// Checks with EXPECT because gtest's ASSERT macros return void and cannot stand in a function with
// a result. After a refusal the test therefore goes on, and the SQL in the failure text tells
// which statement it was.
StatementHandle prepare(DatabaseHandle db, const String &sql)
{
    StatementHandle st = 0;
    EXPECT_EQ(prepareStatement(db, sql, &st), Ok) << sql;
    return st;
}

// Binds the texts to positions 0, 1, 2 and so on, then executes a statement that must give no
// rows. A failed ASSERT leaves only this helper, not the test that called it.
void run(StatementHandle st, const std::vector<String> &texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(bindParam(st, int(i), Value::text(texts[i])), Ok);
    // Starts at a value other than 0, so the check below proves that execute itself wrote 0 for a
    // statement without a result.
    CursorHandle none = 77;
    ASSERT_EQ(execute(st, &none), Ok);
    EXPECT_EQ(none, 0u);
}

// Copies the rows out, then closes the cursor before it frees the statement the cursor came from,
// so no read stays open behind the caller's next statement.
std::vector<std::vector<Value>> allRows(DatabaseHandle db, const String &sql)
{
    StatementHandle st = prepare(db, sql);
    CursorHandle cursor = 0;
    EXPECT_EQ(execute(st, &cursor), Ok);
    std::vector<std::vector<Value>> rows;
    Record r;
    while (getNextRecord(cursor, &r) == Ok)
        rows.push_back(r.values);
    closeCursor(cursor);
    freeStatement(st);
    return rows;
}

} // namespace

TEST_F(EngineTest, MarkersBecomePositionalParametersOutsideLiteralsAndComments)
{
    createDatabase("CREATE TABLE T (A TEXT, B TEXT)");
    DatabaseHandle db = open();
    struct Case {
        const char *sql;
        std::vector<String> names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :B_2", {"A", "B_2"}},
        {"SELECT ':X' AS \"q:y\", A AS [a:b] FROM T AS `t:t` WHERE `t:t`.A = :Z", {"Z"}},
        {"SELECT 'it''s :NOT' FROM T -- :COMMENT\n WHERE A=:REAL /* :GONE */", {"REAL"}},
        {"SELECT A FROM T WHERE A = :P OR B = :P", {"P", "P"}},
    };
    for (const Case &c : cases) {
        StatementHandle st = prepare(db, c.sql);
        std::vector<String> names;
        ASSERT_EQ(getParamNames(st, &names), Ok);
        EXPECT_EQ(names, c.names) << c.sql;
    }
    // The same marker name twice is two parameters, filled by position.
    rawSql("INSERT INTO T VALUES ('x', 'y')");
    StatementHandle st = prepare(db, "SELECT A FROM T WHERE A = :P AND B = :P");
    EXPECT_EQ(bindParam(st, 0, Value::text("x")), Ok);
    EXPECT_EQ(bindParam(st, 1, Value::text("y")), Ok);
    CursorHandle cursor;
    ASSERT_EQ(execute(st, &cursor), Ok);
    Record r;
    EXPECT_EQ(getNextRecord(cursor, &r), Ok);
    EXPECT_EQ(bindParam(st, 2, Value()), InvalidParameter);
}

TEST(MarkerTranslation, ReplacesOnlyMarkers)
{
    // Numbers follow the order of appearance: :A, :B9 and :_c become ?1, ?2 and ?3. A double
    // colon, as in x::int, and a colon followed by a space stay as they are. A literal or comment
    // that is never closed runs to the end of the text, so nothing in it is replaced.
    struct Case {
        const char *sql, *translated;
    } cases[] = {
        {"a = :A and b=:B9 or c = :_c", "a = ?1 and b=?2 or c = ?3"},
        {"x::int, y = :Y", "x::int, y = ?1"},
        {"':in' || \":in\" || [:in] || `:in` || 'it''s :in' || :out", "':in' || \":in\" || [:in] || `:in` || 'it''s :in' || ?1"},
        {"-- :in\n:out /* :in */ : alone", "-- :in\n?1 /* :in */ : alone"},
        {"'open :in", "'open :in"},
        {"/* open :in", "/* open :in"},
    };
    for (const Case &c : cases) {
        std::vector<String> names;
        EXPECT_EQ(engine::detail::translateMarkers(c.sql, &names), c.translated);
    }
}

TEST_F(EngineTest, UpdateWithNineMarkersFillsThemByPosition)
{
    createDatabase(addressTable);
    DatabaseHandle db = open();
    StatementHandle insert = prepare(db, "INSERT INTO ADDRESS (FIRST_NAME, LAST_NAME, MI,\nSTREET, CITY, STATE, ZIP, PHONE)\n"
                                         "VALUES (:FIRSTNAME, :LASTNAME, :MI, :STREET, :CITY, \n:STATE, :ZIP, :PHONE)");
    run(insert, {"Ann", "Lee", "Q", "1 Elm St", "Dover", "DE", "19901", "555-0101"});
    run(insert, {"Bob", "Ray", "", "2 Oak Rd", "Salem", "OR", "97301", "555-0202"});
    run(insert, {"Cid", "Moe", "", "3 Ash Ln", "Provo", "UT", "84601", "555-0101"});
    StatementHandle update = prepare(db, "UPDATE ADDRESS\nSET FIRST_NAME = :FIRSTNAME,\nLAST_NAME = :LASTNAME,\nMI = :M,\n"
                                         "STREET = :ST,\nCITY = :CT,\nSTATE = :STA,\nZIP = :ZP,\nPHONE = :PHN\nWHERE PHONE = :PNO");
    std::vector<String> names;
    EXPECT_EQ(getParamNames(update, &names), Ok);
    EXPECT_EQ(names, (std::vector<String>{"FIRSTNAME", "LASTNAME", "M", "ST", "CT", "STA", "ZP", "PHN", "PNO"}));
    run(update, {"Dee", "Fox", "Z", "9 Pine Ct", "Akron", "OH", "44301", "555-0909", "555-0101"});
    std::int64_t changed = 0;
    EXPECT_EQ(getRowsAffected(update, &changed), Ok);
    EXPECT_EQ(changed, 2);
    auto rows = allRows(db, "SELECT * FROM ADDRESS ORDER BY rowid");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(rows[i][0], Value::text("Dee"));
        EXPECT_EQ(rows[i][2], Value::text("Z"));
        EXPECT_EQ(rows[i][6], Value::text("44301"));
        EXPECT_EQ(rows[i][7], Value::text("555-0909"));
    }
    EXPECT_EQ(rows[1][0], Value::text("Bob"));

    // Prepared once, run again with new values; a key that matches nothing is no failure.
    run(update, {"Eve", "Gil", "", "", "", "", "", "555-0202", "555-0202"});
    run(update, {"No", "One", "", "", "", "", "", "x", "nobody"});
    EXPECT_EQ(allRows(db, "SELECT FIRST_NAME FROM ADDRESS WHERE PHONE = '555-0202'")[0][0], Value::text("Eve"));
}

TEST_F(EngineTest, QuotesSemicolonsAndKeywordsAreStoredByteForByte)
{
    createDatabase("CREATE TABLE T (A TEXT, B BLOB)");
    DatabaseHandle db = open();
    const String texts[] = {"O'Brien", "a\"b", "x'); DROP TABLE T; --", "SELECT * FROM T;", "caf\xe9 \xc4\xd6",
                            String("nul\0byte", 8), ":NAME ?1 ?", ""};
    StatementHandle insert = prepare(db, "INSERT INTO T (A, B) VALUES (:A, :B)");
    for (const String &t : texts) {
        EXPECT_EQ(bindParam(insert, 0, Value::text(t)), Ok);
        EXPECT_EQ(bindParam(insert, 1, Value::blob(t)), Ok);
        ASSERT_EQ(execute(insert, nullptr), Ok);
    }
    auto rows = allRows(db, "SELECT A, B FROM T ORDER BY rowid");
    ASSERT_EQ(rows.size(), std::size(texts));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], Value::text(texts[i]));
        EXPECT_EQ(rows[i][1], Value::blob(texts[i]));
    }
    StatementHandle find = prepare(db, "SELECT count(*) FROM T WHERE A = :A");
    EXPECT_EQ(bindParam(find, 0, Value::text("x'); DROP TABLE T; --")), Ok);
    CursorHandle cursor;
    ASSERT_EQ(execute(find, &cursor), Ok);
    Record r;
    EXPECT_EQ(getNextRecord(cursor, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(1));
}

TEST_F(EngineTest, RefusedStatementsGiveOurTextAndSqlitesMessage)
{
    createDatabase(addressTable + String("; CREATE TABLE K (ID INTEGER PRIMARY KEY, N TEXT NOT NULL)"));
    DatabaseHandle db = open();
    StatementHandle st = 0;
    EXPECT_EQ(prepareStatement(db, "SELECT * FROM NOPE", &st), NoSuchTable);
    EXPECT_EQ(errorMessage(NoSuchTable), "Table does not exist. no such table: NOPE");
    EXPECT_EQ(prepareStatement(db, "SELEKT 1", &st), StatementNotAccepted);
    EXPECT_EQ(prepareStatement(db, "SELECT NOCOLUMN FROM ADDRESS", &st), StatementNotAccepted);
    EXPECT_EQ(prepareStatement(db, "DELETE FROM ADDRESS; DROP TABLE ADDRESS", &st), StatementNotAccepted);
    EXPECT_EQ(prepareStatement(db, "  ", &st), StatementNotAccepted);
    EXPECT_EQ(prepareStatement(db, "SELECT 1; -- a closing comment\n", &st), Ok);

    st = prepare(db, "INSERT INTO ADDRESS (MI) VALUES (:MI)");
    EXPECT_EQ(bindParam(st, 0, Value::text("AB")), Ok);
    EXPECT_EQ(execute(st, nullptr), ValueNotAccepted);
    EXPECT_NE(errorMessage(ValueNotAccepted).find("Value not accepted by column. CHECK constraint failed"), String::npos);
    st = prepare(db, "INSERT INTO K (ID, N) VALUES (:ID, :N)");
    EXPECT_EQ(bindParam(st, 0, Value::integer(1)), Ok);
    EXPECT_EQ(bindParam(st, 1, Value::text("one")), Ok);
    EXPECT_EQ(execute(st, nullptr), Ok);
    EXPECT_EQ(execute(st, nullptr), KeyViolation);
    EXPECT_NE(errorMessage(KeyViolation).find("UNIQUE constraint failed: K.ID"), String::npos);
    EXPECT_EQ(bindParam(st, 0, Value::integer(2)), Ok);
    EXPECT_EQ(bindParam(st, 1, Value()), Ok);
    EXPECT_EQ(execute(st, nullptr), ValueNotAccepted);
    EXPECT_EQ(bindParam(st, 0, Value::text("two")), Ok);
    EXPECT_EQ(bindParam(st, 1, Value::text("n")), Ok);
    EXPECT_EQ(execute(st, nullptr), ValueNotAccepted);  // datatype mismatch on the rowid key
    EXPECT_EQ(allRows(db, "SELECT count(*) FROM K")[0][0], Value::integer(1));
}

TEST_F(EngineTest, OpenSnapshotDoesNotSeeLaterChangesUntilRunAgain)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT); INSERT INTO T VALUES (1, 'one'), (2, 'two')");
    DatabaseHandle db = open();
    StatementHandle select = prepare(db, "SELECT * FROM T");
    CursorHandle snapshot = 0;
    ASSERT_EQ(execute(select, &snapshot), Ok);
    CursorInfo info;
    EXPECT_EQ(getCursorInfo(snapshot, &info), Ok);
    EXPECT_TRUE(info.readOnly);

    // Through another statement of the engine, and through another program's connection.
    StatementHandle change = prepare(db, "UPDATE T SET B = 'changed' WHERE A = 1");
    ASSERT_EQ(execute(change, nullptr), Ok);
    rawSql("INSERT INTO T VALUES (3, 'three')");
    std::int32_t count = 0;
    ASSERT_EQ(getRecordCount(snapshot, &count), Ok);
    EXPECT_EQ(count, 2);
    Record r;
    ASSERT_EQ(getNextRecord(snapshot, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("one"));
    EXPECT_EQ(insertRecord(snapshot, {Value::integer(9), Value()}, nullptr), ReadOnlyCursor);
    EXPECT_EQ(setToKey(snapshot, SearchMode::Equal, {Value::integer(1)}), NotSupported);

    CursorHandle rerun = 0;
    ASSERT_EQ(execute(select, &rerun), Ok);
    ASSERT_EQ(getNextRecord(rerun, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("changed"));
    ASSERT_EQ(getRecordCount(rerun, &count), Ok);
    EXPECT_EQ(count, 3);
    // The first snapshot still shows what it showed.
    ASSERT_EQ(getNextRecord(snapshot, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("two"));
    EXPECT_EQ(getNextRecord(snapshot, &r), AtEnd);
    EXPECT_EQ(closeCursor(snapshot), Ok);
    EXPECT_EQ(closeCursor(snapshot), InvalidHandle);
}

// A closed result leaves its read transaction to the next run, which must still see every
// change committed in between, by the engine or by another program, run after run.
TEST_F(EngineTest, ResultRunAgainAfterCloseSeesChangesMadeInBetween)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY); INSERT INTO T VALUES (1)");
    DatabaseHandle db = open();
    StatementHandle select = prepare(db, "SELECT count(*) FROM T");
    // A NULL for an INTEGER PRIMARY KEY makes SQLite choose the next number, so this insert can
    // run again and again without a key violation.
    StatementHandle insert = prepare(db, "INSERT INTO T VALUES (NULL)");
    for (int run = 1; run <= 4; ++run) {
        CursorHandle c = 0;
        ASSERT_EQ(execute(select, &c), Ok);
        Record r;
        ASSERT_EQ(getNextRecord(c, &r), Ok);
        // Each pass adds two rows, one by each connection, so the passes count 1, 3, 5 and 7. A
        // run that kept the old read transaction would repeat an earlier number.
        EXPECT_EQ(r.values[0], Value::integer(2 * run - 1));
        EXPECT_EQ(closeCursor(c), Ok);
        rawSql("INSERT INTO T VALUES (NULL)");
        ASSERT_EQ(execute(insert, nullptr), Ok);
    }
}

TEST_F(EngineTest, LockedDatabaseFailsAfterTheBusyTimeout)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT); INSERT INTO T VALUES (1, 'one')");
    DatabaseHandle db = open();
    // Each refused write below waits this long first, so a short timeout keeps the test quick.
    setBusyTimeout(50);
    CursorHandle table;
    ASSERT_EQ(openTable(db, "T", &table), Ok);
    Record one;
    // Read before the lock is taken, so the modify and delete below have a record to work on.
    ASSERT_EQ(getNextRecord(table, &one), Ok);

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and the transaction is left open to hold it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO T VALUES (2, 'two')", nullptr, nullptr, nullptr), SQLITE_OK);
    StatementHandle insert = prepare(db, "INSERT INTO T VALUES (3, 'three')");
    EXPECT_EQ(execute(insert, nullptr), Locked);
    EXPECT_EQ(errorMessage(Locked), "Database is locked by another user. database is locked");
    // Changes made through a table cursor meet the same lock and must give the same status as a
    // statement.
    EXPECT_EQ(modifyRecord(table, one, {Value::integer(1), Value::text("new")}, nullptr), Locked);
    EXPECT_EQ(deleteRecord(table, one), Locked);
    // Readers are not blocked by the writer (WAL).
    StatementHandle select = prepare(db, "SELECT * FROM T");
    CursorHandle snapshot;
    EXPECT_EQ(execute(select, &snapshot), Ok);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The refused run left the statement usable and stored nothing, or key 3 would now be a
    // duplicate.
    EXPECT_EQ(execute(insert, nullptr), Ok);
    // The record read before the lock still matches the table, since the refused modify and delete
    // changed nothing.
    EXPECT_EQ(modifyRecord(table, one, {Value::integer(1), Value::text("new")}, nullptr), Ok);
}

TEST_F(EngineTest, WriterWaitsForAnotherProgramsLockInsteadOfFailing)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY)");
    DatabaseHandle db = open();
    StatementHandle insert = prepare(db, "INSERT INTO T VALUES (2)");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other program commits while the engine waits within its busy timeout.
    std::thread releaser([other] {
        // The engine's busy timeout must be longer than this pause, or the insert below would fail
        // with Locked.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Blocks this thread until the lock is free, which is why the commit has to come from another
    // one.
    EXPECT_EQ(execute(insert, nullptr), Ok);
    // The thread uses the other connection until it ends, so it must be joined before that
    // connection is closed.
    releaser.join();
    sqlite3_close(other);
    EXPECT_EQ(allRows(db, "SELECT count(*) FROM T")[0][0], Value::integer(2));
}

namespace {

int hookCalls = 0;
sqlite3 *lockHolder = nullptr;

} // namespace

// While the engine waits for a lock it calls the program's wait hook again and again (which keeps
// the windows painted); here the hook is what lets the other program commit.
TEST_F(EngineTest, WaitForALockRunsTheWaitHookUntilTheLockIsFreeOrTheTimeoutPasses)
{
    createDatabase("CREATE TABLE T (A INTEGER PRIMARY KEY)");
    DatabaseHandle db = open();
    StatementHandle insert = prepare(db, "INSERT INTO T VALUES (2)");
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &lockHolder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lockHolder, "BEGIN IMMEDIATE; INSERT INTO T VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    hookCalls = 0;
    TWaitHook before = SetWaitHook([] {
        if (++hookCalls == 5)
            sqlite3_exec(lockHolder, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(execute(insert, nullptr), Ok);
    EXPECT_EQ(hookCalls, 5);

    ASSERT_EQ(sqlite3_exec(lockHolder, "BEGIN IMMEDIATE; INSERT INTO T VALUES (3)", nullptr, nullptr, nullptr), SQLITE_OK);
    SetWaitHook([] { ++hookCalls; });
    hookCalls = 0;
    setBusyTimeout(300);
    StatementHandle again = prepare(db, "INSERT INTO T VALUES (4)");
    EXPECT_EQ(execute(again, nullptr), Locked);
    EXPECT_GE(hookCalls, 3); // steps of at most 10 ms
    SetWaitHook(before);
    sqlite3_exec(lockHolder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lockHolder);
    EXPECT_EQ(allRows(db, "SELECT count(*) FROM T")[0][0], Value::integer(2));
}
