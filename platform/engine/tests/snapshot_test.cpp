// Query results: navigation, bookmarks and counts over a snapshot larger than its window.
#include "enginefixture.h"

using namespace engine;

namespace {

// Fills table N with keys 1 to 10000, so that a query on all of it outgrows the rows a result
// keeps in memory and has to fetch some again.
class SnapshotTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        createDatabase("CREATE TABLE N (I INTEGER PRIMARY KEY, T TEXT);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
                       "  INSERT INTO N SELECT i, 'row ' || i FROM n;");
        db_ = open();
    }
    CursorHandle query(const String &sql)
    {
        StatementHandle st = 0;
        EXPECT_EQ(prepareStatement(db_, sql, &st), Ok);
        CursorHandle c = 0;
        EXPECT_EQ(execute(st, &c), Ok);
        // The statement is freed while its cursor is still to be read, so a result must not depend
        // on the handle it came from.
        freeStatement(st);
        return c;
    }
    DatabaseHandle db_ = 0;
};

} // namespace

TEST_F(SnapshotTest, ReadsBothWaysBeyondTheKeptWindow)
{
    CursorHandle c = query("SELECT I, T, I * 2 AS TWICE FROM N ORDER BY I");
    CursorInfo info;
    getCursorInfo(c, &info);
    ASSERT_EQ(info.fields.size(), 3u);
    EXPECT_EQ(info.fields[0].type, FieldType::Integer);
    EXPECT_EQ(info.fields[1].type, FieldType::String);
    EXPECT_EQ(info.fields[2].name, "TWICE");
    EXPECT_EQ(info.fields[2].type, FieldType::LargeInt);
    EXPECT_TRUE(info.keyFields.empty());

    std::vector<std::int64_t> all;
    for (std::int64_t i = 1; i <= 10000; ++i)
        all.push_back(i);
    EXPECT_EQ(readForward(c), all);
    std::vector<std::int64_t> reversed(all.rbegin(), all.rend());
    // Reading forward has left the cursor after the last row, so reading back begins with 10000
    // itself. Setting it to the end explicitly must give the same list.
    EXPECT_EQ(readBackward(c), reversed);
    setToEnd(c);
    EXPECT_EQ(readBackward(c), reversed);
    std::int32_t count = 0;
    ASSERT_EQ(getRecordCount(c, &count), Ok);
    EXPECT_EQ(count, 10000);
}

TEST_F(SnapshotTest, SkipsAndBookmarksArePositions)
{
    CursorHandle c = query("SELECT * FROM N WHERE I > 0 ORDER BY I DESC");
    Record r, marked;
    std::int32_t moved = 0;
    // A fresh cursor stands before the first row, so skipping 5 lands on the fifth; in descending
    // order that is 10000 - 4 = 9996.
    ASSERT_EQ(skipRecords(c, 5, &moved, &marked), Ok);
    EXPECT_EQ(marked.values[0], Value::integer(9996));
    Bookmark bm;
    ASSERT_EQ(getBookmark(c, &bm), Ok);
    // A skip past the end stops on the last row and reports the rows really moved: from position 5
    // to 10000, that is 9995. The huge distance also checks that adding it to the position does
    // not overflow.
    EXPECT_EQ(skipRecords(c, 2147483647, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 9995);
    EXPECT_EQ(r.values[0], Value::integer(1));
    ASSERT_EQ(skipRecords(c, -9000, &moved, &r), Ok);
    // From position 10000 back by 9000 is position 1000, which holds 10001 - 1000 = 9001.
    EXPECT_EQ(r.values[0], Value::integer(9001));
    // The smallest 32-bit number, whose negation does not fit the type. From position 1000 the
    // cursor can go back 999 rows to the first.
    EXPECT_EQ(skipRecords(c, -2147483647 - 1, &moved, &r), AtBeginning);
    EXPECT_EQ(moved, -999);
    EXPECT_EQ(r.values[0], Value::integer(10000));
    setToEnd(c);
    ASSERT_EQ(skipRecords(c, -3, &moved, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(3));

    ASSERT_EQ(setToBookmark(c, bm), Ok);
    ASSERT_EQ(getRecord(c, &r), Ok);
    EXPECT_EQ(r.values, marked.values);
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(9997));
    int order = 0;
    ASSERT_EQ(compareBookmarks(c, bm, r.bookmark, &order), Ok);
    // Bookmarks compare by position, not by value: 9996 stands fifth and 9997 fourth, so the first
    // is the later one.
    EXPECT_GT(order, 0);
    Bookmark beyond = bm;
    beyond[9] = 0x01;  // a position past the last row
    EXPECT_EQ(setToBookmark(c, beyond), RecordNotFound);
    // A bookmark that is not of the expected form is told apart from a well-formed one whose row
    // does not exist.
    EXPECT_EQ(setToBookmark(c, Bookmark{'K'}), InvalidBookmark);
}

TEST_F(SnapshotTest, EmptyResult)
{
    CursorHandle c = query("SELECT * FROM N WHERE I < 0");
    Record r;
    // Both start with values other than the expected 0, so that the checks prove they were
    // written.
    std::int32_t count = -1, moved = 1;
    EXPECT_EQ(getNextRecord(c, &r), AtEnd);
    EXPECT_EQ(getPriorRecord(c, &r), AtBeginning);
    EXPECT_EQ(skipRecords(c, 10, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 0);
    ASSERT_EQ(getRecordCount(c, &count), Ok);
    EXPECT_EQ(count, 0);
    CursorInfo info;
    getCursorInfo(c, &info);
    // The columns are described even though there is no row to take a type from.
    EXPECT_EQ(info.fields.size(), 2u);
}

// A statement run again describes its result afresh where that can differ: after another
// program changed the table's columns, and for an expression, whose type is its first value's.
TEST_F(SnapshotTest, RunAgainDescribesChangedColumnsAndExpressions)
{
    StatementHandle all = 0, expr = 0;
    ASSERT_EQ(prepareStatement(db_, "SELECT * FROM N WHERE I <= 2", &all), Ok);
    ASSERT_EQ(prepareStatement(db_, "SELECT CASE WHEN I = 1 THEN 7 ELSE 'x' END FROM N WHERE I = :I", &expr), Ok);
    // Runs the statement anew and returns the names and types of its result. The cursor is closed
    // each time, so nothing is left open when the table is replaced.
    auto fields = [](StatementHandle st) {
        CursorHandle c = 0;
        EXPECT_EQ(execute(st, &c), Ok);
        CursorInfo info;
        EXPECT_EQ(getCursorInfo(c, &info), Ok);
        closeCursor(c);
        std::vector<std::pair<String, FieldType>> out;
        for (const FieldDesc &f : info.fields)
            out.emplace_back(f.name, f.type);
        return out;
    };
    using Fields = std::vector<std::pair<String, FieldType>>;
    EXPECT_EQ(fields(all), (Fields{{"I", FieldType::Integer}, {"T", FieldType::String}}));
    rawSql("DROP TABLE N; CREATE TABLE N (I REAL, T DATE); INSERT INTO N VALUES (1, '2020-01-01');");
    // The same prepared statement now reports the new column types, without being prepared again
    // by the caller.
    EXPECT_EQ(fields(all), (Fields{{"I", FieldType::Float}, {"T", FieldType::Date}}));

    const String name = "CASE WHEN I = 1 THEN 7 ELSE 'x' END";
    rawSql("INSERT INTO N VALUES (2, NULL)");
    ASSERT_EQ(bindParam(expr, 0, Value::integer(1)), Ok);
    EXPECT_EQ(fields(expr), (Fields{{name, FieldType::LargeInt}}));
    ASSERT_EQ(bindParam(expr, 0, Value::integer(2)), Ok);
    EXPECT_EQ(fields(expr), (Fields{{name, FieldType::String}}));
    ASSERT_EQ(bindParam(expr, 0, Value::integer(1)), Ok);
    // Going back to 1 shows that the type follows the present run's value and is not kept from the
    // run before: 7 gives LargeInt, 'x' gives String.
    EXPECT_EQ(fields(expr), (Fields{{name, FieldType::LargeInt}}));
    freeStatement(all);
    freeStatement(expr);
}

// Another program's change never shows in an open result: not in one that went past its kept
// window or was counted (the rows come again from a re-run in the same snapshot), nor in one
// read to its end within the window.
TEST_F(SnapshotTest, ResultsBeyondTheirWindowKeepTheirSnapshotThroughReRuns)
{
    // Adds one row at the top and deletes the lowest, so the number of rows stays the same and a
    // leak of the change would show in the keys. In the second query the limit moves as well: keys
    // 1 to 100 become 2 to 101.
    const char *change = "INSERT INTO N (T) VALUES ('new'); DELETE FROM N WHERE I = (SELECT min(I) FROM N)";
    // The first query returns the whole table and outgrows the window; the second returns 100
    // rows, and its subquery would give another limit if it were run on changed data.
    const String sqlOf[] = {"SELECT * FROM N ORDER BY I", "SELECT * FROM N WHERE I < (SELECT min(I) + 100 FROM N)"};
    for (const String &sql : sqlOf) {
        for (bool countFirst : {false, true}) {
            SCOPED_TRACE(sql + (countFirst ? ", counted first" : ", read first"));
            // Each pass changes the table, so the expected keys are read anew from a cursor of
            // their own, closed before the one under test is opened.
            CursorHandle fresh = query(sql);
            const std::vector<std::int64_t> expected = readForward(fresh);
            closeCursor(fresh);
            CursorHandle c = query(sql);
            std::int32_t count = 0;
            if (countFirst)
                ASSERT_EQ(getRecordCount(c, &count), Ok);
            else
                EXPECT_EQ(readForward(c), expected);
            // The change is committed while c is open. When counted first, c has not yet handed
            // out a row, so all its rows are read after the change and must still be the old ones.
            rawSql(change);
            setToBegin(c);
            EXPECT_EQ(readForward(c), expected);
            EXPECT_EQ(readBackward(c), std::vector<std::int64_t>(expected.rbegin(), expected.rend()));
            ASSERT_EQ(getRecordCount(c, &count), Ok);
            EXPECT_EQ(std::size_t(count), expected.size());
            closeCursor(c);
        }
    }
}
