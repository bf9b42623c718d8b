// Table cursors: order, seeks, ranges, skips, bookmarks and counts.
#include "enginefixture.h"

using namespace engine;

namespace {

// CUSTOMER with keys 10, 20, ..., 1000; LINES with the two-field key (ORDERNO, LINE);
// ANIMALS without a primary key, its rows inserted in an order of their own.
const char *schema =
    "CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30) NOT NULL, Credit MONEY);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
    "  INSERT INTO CUSTOMER SELECT i * 10, 'Company ' || i, i * 1.5 FROM n;"
    "CREATE TABLE LINES (ORDERNO INTEGER NOT NULL, LINE INTEGER NOT NULL, QTY INTEGER, PRIMARY KEY (ORDERNO, LINE));"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29)"
    "  INSERT INTO LINES SELECT 100 + i / 3, 1 + i % 3, i FROM n;"
    "CREATE TABLE ANIMALS (NAME VARCHAR(10), SIZE SMALLINT, WEIGHT FLOAT, AREA VARCHAR(20));"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    "  INSERT INTO ANIMALS SELECT 'A' || ((i * 7919) % 1000), i, i / 2.0, 'Area' FROM n;"
    "CREATE TABLE EMPTY (ID INTEGER PRIMARY KEY, X TEXT);";

// Gives each test a newly created database with the tables of the schema, open as db_, so a test
// may change rows without regard to the others.
class TableCursorTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base class must be set up first, since createDatabase and open are called on top of
        // it.
        EngineTest::SetUp();
        createDatabase(schema);
        db_ = open();
    }
    // Opens a table and fails the test, with the engine's message, if that is refused. It checks
    // with EXPECT because it has to return a handle.
    CursorHandle table(const String &name)
    {
        CursorHandle c = 0;
        EXPECT_EQ(openTable(db_, name, &c), Ok) << errorMessage(NoSuchTable);
        return c;
    }
    // Lists the keys expected from a read, both ends included. The sign of by picks the
    // comparison, so range(1000, 10, -10) gives 1000, 990 and so on down to 10. A by of 0 would
    // never advance.
    std::vector<std::int64_t> range(std::int64_t from, std::int64_t to, std::int64_t by)
    {
        std::vector<std::int64_t> out;
        for (std::int64_t k = from; by > 0 ? k <= to : k >= to; k += by)
            out.push_back(k);
        return out;
    }
    DatabaseHandle db_ = 0;
};

} // namespace

TEST_F(TableCursorTest, TableNamesMapToSqlTablesAndDescribeTheirFields)
{
    // The file extension is dropped and letter case does not matter: "customer.db" opens CUSTOMER,
    // and getCursorInfo gives the SQL table's name.
    CursorHandle c = table("customer.db");
    CursorInfo info;
    ASSERT_EQ(getCursorInfo(c, &info), Ok);
    EXPECT_EQ(info.tableName, "CUSTOMER");
    ASSERT_EQ(info.fields.size(), 3u);
    EXPECT_EQ(info.fields[0].type, FieldType::Integer);
    EXPECT_FALSE(info.fields[0].required);  // numbered when left empty
    EXPECT_EQ(info.fields[1].type, FieldType::String);
    // The size comes from the declared VARCHAR(30), not from the data, and the declared type MONEY
    // gives Currency.
    EXPECT_EQ(info.fields[1].size, 30);
    EXPECT_TRUE(info.fields[1].required);
    EXPECT_EQ(info.fields[2].type, FieldType::Currency);
    // Key fields are given as positions in the field list, counted from 0.
    EXPECT_EQ(info.keyFields, std::vector<int>{0});
    EXPECT_FALSE(info.readOnly);

    ASSERT_EQ(getCursorInfo(table("ANIMALS.DBF"), &info), Ok);
    // Without a declared primary key the list is empty, although the rows do have a rowid to be
    // ordered by.
    EXPECT_TRUE(info.keyFields.empty());
    EXPECT_EQ(info.fields[1].type, FieldType::SmallInt);
    EXPECT_EQ(info.fields[2].type, FieldType::Float);
    ASSERT_EQ(getCursorInfo(table("Lines"), &info), Ok);
    // The same info is filled again for each table, so the fields of the table before must be
    // replaced, not added to.
    EXPECT_EQ(info.keyFields, (std::vector<int>{0, 1}));

    CursorHandle none;
    EXPECT_EQ(openTable(db_, "NOSUCH.DB", &none), NoSuchTable);
    // The message repeats the name as the caller gave it, extension included.
    EXPECT_EQ(errorMessage(NoSuchTable), "Table does not exist. Table: NOSUCH.DB");
}

// Sizes written in another program's declared types: a sign, a number too large or no number
// at all count as no size given; a size is never negative.
TEST_F(TableCursorTest, DeclaredSizesOfOtherProgramsTypesAreNeverNegative)
{
    rawSql("CREATE TABLE SIZES (A BYTES(-5), B VARCHAR(-3), C CHAR(99999999999), D DECIMAL(10, -2), "
           "E VARCHAR( 12 ), F NUMERIC(8,2), G CHAR(+7))");
    CursorInfo info;
    ASSERT_EQ(getCursorInfo(table("SIZES"), &info), Ok);
    const std::pair<FieldType, int> expected[] = {{FieldType::Bytes, 0},   {FieldType::String, 255},
                                                  {FieldType::String, 255}, {FieldType::BCD, 0},
                                                  {FieldType::String, 12},  {FieldType::BCD, 2},
                                                  {FieldType::String, 255}};
    ASSERT_EQ(info.fields.size(), std::size(expected));
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        SCOPED_TRACE(info.fields[i].name);
        EXPECT_EQ(info.fields[i].type, expected[i].first);
        EXPECT_EQ(info.fields[i].size, expected[i].second);
    }
}

TEST_F(TableCursorTest, ReadsInKeyOrderBothWaysAcrossReadAheadBatches)
{
    CursorHandle c = table("CUSTOMER");
    EXPECT_EQ(readForward(c), range(10, 1000, 10));
    EXPECT_EQ(readBackward(c), range(1000, 10, -10));
    Record r;
    EXPECT_EQ(getPriorRecord(c, &r), AtBeginning);
    EXPECT_EQ(getRecord(c, &r), AtBeginning);
    EXPECT_EQ(setToEnd(c), Ok);
    EXPECT_EQ(getNextRecord(c, &r), AtEnd);
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(1000));
    // Zig-zag around the read-ahead's edges.
    EXPECT_EQ(setToBegin(c), Ok);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(getNextRecord(c, &r), Ok);
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(50));
    EXPECT_EQ(readForward(c).front(), 60);

    // A table without a primary key comes in rowid order.
    CursorHandle animals = table("ANIMALS");
    std::vector<std::int64_t> sizes = readForward(animals, 1);
    EXPECT_EQ(sizes, range(1, 1000, 1));
}

TEST_F(TableCursorTest, SeeksLeaveTheCursorBeforeTheFoundRecord)
{
    CursorHandle c = table("CUSTOMER");
    struct Case {
        SearchMode mode;
        std::vector<Value> key;
        Status status;
        std::int64_t next;  // key read next; 0: at the end
    } cases[] = {
        {SearchMode::Equal, {Value::integer(500)}, Ok, 500},
        {SearchMode::Equal, {Value::real(500.0)}, Ok, 500},
        {SearchMode::Equal, {Value::integer(505)}, RecordNotFound, 0},
        {SearchMode::Equal, {Value()}, RecordNotFound, 0},
        {SearchMode::GreaterOrEqual, {Value::integer(505)}, Ok, 510},
        {SearchMode::GreaterOrEqual, {Value::integer(10)}, Ok, 10},
        {SearchMode::GreaterOrEqual, {Value::integer(-5)}, Ok, 10},
        {SearchMode::GreaterOrEqual, {Value()}, Ok, 10},
        {SearchMode::GreaterOrEqual, {Value::integer(1001)}, Ok, 0},
    };
    for (const Case &k : cases) {
        Record r;
        EXPECT_EQ(setToBegin(c), Ok);
        EXPECT_EQ(getNextRecord(c, &r), Ok);
        EXPECT_EQ(getNextRecord(c, &r), Ok); // on 20
        ASSERT_EQ(setToKey(c, k.mode, k.key), k.status);
        Status s = getNextRecord(c, &r);
        if (k.status != Ok)
            EXPECT_EQ(r.values[0], Value::integer(30));  // the position did not change
        else if (k.next == 0)
            EXPECT_EQ(s, AtEnd);
        else
            EXPECT_EQ(r.values[0], Value::integer(k.next));
    }
    // After a seek, prior reads the record before the found one.
    EXPECT_EQ(setToKey(c, SearchMode::GreaterOrEqual, {Value::integer(505)}), Ok);
    Record r;
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(500));
    EXPECT_EQ(setToKey(c, SearchMode::GreaterOrEqual, {Value::integer(2000)}), Ok);
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(1000));

    // On a two-field key, seeks compare the leading fields given.
    CursorHandle lines = table("LINES");
    ASSERT_EQ(setToKey(lines, SearchMode::Equal, {Value::integer(104)}), Ok);
    ASSERT_EQ(getNextRecord(lines, &r), Ok);
    EXPECT_EQ(r.values[1], Value::integer(1));
    ASSERT_EQ(setToKey(lines, SearchMode::GreaterOrEqual, {Value::integer(104), Value::integer(3)}), Ok);
    ASSERT_EQ(getNextRecord(lines, &r), Ok);
    EXPECT_EQ(r.values[2], Value::integer(14));
    EXPECT_EQ(setToKey(lines, SearchMode::Equal, {Value::integer(1), Value::integer(2), Value::integer(3)}),
              InvalidParameter);
}

TEST_F(TableCursorTest, RangesIncludeBothBounds)
{
    CursorHandle c = table("CUSTOMER");
    struct Case {
        std::vector<Value> low, high;
        std::vector<std::int64_t> keys;
    } cases[] = {
        {{Value::integer(200)}, {Value::integer(250)}, {200, 210, 220, 230, 240, 250}},
        {{Value::integer(195)}, {Value::integer(221)}, {200, 210, 220}},
        {{Value::integer(300)}, {Value::integer(300)}, {300}},
        {{Value::integer(305)}, {Value::integer(305)}, {}},
        {{Value::integer(400)}, {Value::integer(300)}, {}},
        {{}, {Value::integer(30)}, {10, 20, 30}},
        {{Value::integer(980)}, {}, {980, 990, 1000}},
        {{Value()}, {Value::integer(20)}, {10, 20}},
        {{Value::integer(10)}, {Value()}, {}},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(setRange(c, k.low, k.high), Ok);
        EXPECT_EQ(readForward(c), k.keys);
        std::vector<std::int64_t> backward(k.keys.rbegin(), k.keys.rend());
        EXPECT_EQ(readBackward(c), backward);
        std::int32_t count = -1;
        ASSERT_EQ(getRecordCount(c, &count), Ok);
        EXPECT_EQ(count, std::int32_t(k.keys.size()));
    }
    // Seeks stay inside the range; resetting it keeps the current record.
    EXPECT_EQ(setRange(c, {Value::integer(200)}, {Value::integer(300)}), Ok);
    EXPECT_EQ(setToKey(c, SearchMode::Equal, {Value::integer(500)}), RecordNotFound);
    EXPECT_EQ(setToKey(c, SearchMode::GreaterOrEqual, {Value::integer(10)}), Ok);
    Record r;
    EXPECT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(200));
    EXPECT_EQ(getNextRecord(c, &r), Ok);
    ASSERT_EQ(resetRange(c), Ok);
    ASSERT_EQ(getRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(210));
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(200));
    std::int32_t count = 0;
    EXPECT_EQ(getRecordCount(c, &count), Ok);
    EXPECT_EQ(count, 100);
    // The range's first and last records are no ends of the table once it is reset.
    for (bool forward : {true, false}) {
        EXPECT_EQ(setRange(c, {Value::integer(200)}, {Value::integer(300)}), Ok);
        forward ? setToEnd(c) : setToBegin(c);
        ASSERT_EQ(forward ? getPriorRecord(c, &r) : getNextRecord(c, &r), Ok);
        ASSERT_EQ(resetRange(c), Ok);
        ASSERT_EQ(forward ? getNextRecord(c, &r) : getPriorRecord(c, &r), Ok);
        EXPECT_EQ(r.values[0], Value::integer(forward ? 310 : 190));
    }

    // On the first field of a two-field key.
    CursorHandle lines = table("LINES");
    EXPECT_EQ(setRange(lines, {Value::integer(102)}, {Value::integer(103)}), Ok);
    EXPECT_EQ(readForward(lines, 2), (std::vector<std::int64_t>{6, 7, 8, 9, 10, 11}));
}

TEST_F(TableCursorTest, SkipMovesAnyDistanceInOneCall)
{
    CursorHandle c = table("ANIMALS");
    struct Case {
        std::int32_t n;
        Status status;
        std::int32_t moved;
        std::int64_t size;  // SIZE of the record reached (rowid order)
    } cases[] = {
        // Each from the record reached by the case before.
        {500, Ok, 500, 500},
        {-100, Ok, -100, 400},
        {5, Ok, 5, 405},
        {-5, Ok, -5, 400},
        {100000, AtEnd, 600, 1000},
        {1, AtEnd, 0, 1000},
        {-999, Ok, -999, 1},
        {-1, AtBeginning, 0, 1},
        {2147483647, AtEnd, 999, 1000},
        {-2147483647 - 1, AtBeginning, -999, 1},
        {40, Ok, 40, 41},
        {-41, AtBeginning, -40, 1},
    };
    for (const Case &k : cases) {
        std::int32_t moved = 12345;
        Record r;
        EXPECT_EQ(skipRecords(c, k.n, &moved, &r), k.status) << k.n;
        EXPECT_EQ(moved, k.moved) << k.n;
        ASSERT_EQ(getRecord(c, &r), Ok);
        EXPECT_EQ(r.values[1], Value::integer(k.size)) << k.n;
    }
    // From either end the first step reads the first (last) record.
    std::int32_t moved = 0;
    Record r;
    EXPECT_EQ(setToBegin(c), Ok);
    EXPECT_EQ(skipRecords(c, 100000, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 1000);
    EXPECT_EQ(setToEnd(c), Ok);
    EXPECT_EQ(skipRecords(c, -1, &moved, &r), Ok);
    EXPECT_EQ(r.values[1], Value::integer(1000));
    EXPECT_EQ(setToEnd(c), Ok);
    EXPECT_EQ(skipRecords(c, 3, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 0);

    CursorHandle empty = table("EMPTY");
    EXPECT_EQ(skipRecords(empty, 100000, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 0);
}

TEST_F(TableCursorTest, BookmarksReturnToTheRecord)
{
    for (const char *name : {"CUSTOMER", "ANIMALS", "LINES"}) {
        CursorHandle c = table(name);
        Record r, marked;
        std::int32_t moved;
        EXPECT_EQ(skipRecords(c, 7, &moved, &marked), Ok);
        Bookmark bm;
        ASSERT_EQ(getBookmark(c, &bm), Ok);
        EXPECT_EQ(bm, marked.bookmark);
        EXPECT_EQ(skipRecords(c, 20, &moved, &r), Ok);
        Bookmark later = r.bookmark;
        int order = 0;
        ASSERT_EQ(compareBookmarks(c, bm, later, &order), Ok);
        EXPECT_LT(order, 0);
        EXPECT_EQ(setToEnd(c), Ok);
        ASSERT_EQ(setToBookmark(c, bm), Ok) << name;
        ASSERT_EQ(getRecord(c, &r), Ok);
        EXPECT_EQ(r.values, marked.values);
        ASSERT_EQ(getPriorRecord(c, &r), Ok);
        ASSERT_EQ(setToBookmark(c, later), Ok);
        ASSERT_EQ(getNextRecord(c, &r), Ok);
        EXPECT_NE(r.bookmark, later);
        EXPECT_EQ(setToBookmark(c, Bookmark{1, 2, 3}), InvalidBookmark);
        EXPECT_EQ(setToBegin(c), Ok);
        EXPECT_EQ(getBookmark(c, &bm), RecordNotFound);
    }
}

TEST_F(TableCursorTest, RecordCountOfEmptyAndFilledTables)
{
    std::int32_t count = -1;
    ASSERT_EQ(getRecordCount(table("EMPTY.DB"), &count), Ok);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(getRecordCount(table("CUSTOMER.DB"), &count), Ok);
    EXPECT_EQ(count, 100);
    ASSERT_EQ(getRecordCount(table("ANIMALS.DBF"), &count), Ok);
    EXPECT_EQ(count, 1000);
    Record r;
    CursorHandle empty = table("EMPTY");
    EXPECT_EQ(getNextRecord(empty, &r), AtEnd);
    // An empty table reports an end in both directions, not an error.
    EXPECT_EQ(getPriorRecord(empty, &r), AtBeginning);
}

TEST_F(TableCursorTest, TableWithoutIndexRefusesKeyOperations)
{
    CursorHandle c = table("ANIMALS");
    // The rowid that orders this table is not a key callers can use, so both seek modes and ranges
    // are refused.
    EXPECT_EQ(setToKey(c, SearchMode::Equal, {Value::text("A1")}), NoIndex);
    EXPECT_EQ(setToKey(c, SearchMode::GreaterOrEqual, {Value::text("A1")}), NoIndex);
    EXPECT_EQ(setRange(c, {Value::text("A1")}, {Value::text("A2")}), NoIndex);
    EXPECT_EQ(errorMessage(NoIndex), "Table has no index. Table: ANIMALS");
}

// Opening reads within a transaction of its own, unless the connection is within one already:
// that one stays open for the statement that ends it.
TEST_F(TableCursorTest, OpeningWithinATransactionLeavesItOpen)
{
    auto run = [&](const char *sql) {
        StatementHandle st = 0;
        EXPECT_EQ(prepareStatement(db_, sql, &st), Ok);
        Status s = execute(st, nullptr);
        freeStatement(st);
        return s;
    };
    ASSERT_EQ(run("BEGIN"), Ok);
    ASSERT_EQ(run("INSERT INTO CUSTOMER VALUES (5, 'Uncommitted', 0)"), Ok);
    Record r;
    CursorHandle c = table("CUSTOMER");
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(5));
    ASSERT_EQ(run("ROLLBACK"), Ok);
    // The rows read within it are gone with it.
    EXPECT_EQ(setToBegin(c), Ok);
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(10));
}

TEST_F(TableCursorTest, LiveCursorShowsChangesOfOtherConnections)
{
    CursorHandle c = table("CUSTOMER");
    Record r;
    ASSERT_EQ(getNextRecord(c, &r), Ok);  // reads ahead a batch
    rawSql("UPDATE CUSTOMER SET Company = 'Renamed' WHERE CustNo = 20; DELETE FROM CUSTOMER WHERE CustNo = 30");
    // A re-read goes to the table, and the rows read ahead before the change are dropped.
    ASSERT_EQ(getRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(10));
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Renamed"));
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(40));
    rawSql("DELETE FROM CUSTOMER WHERE CustNo = 40; UPDATE CUSTOMER SET Company = 'Later' WHERE CustNo = 50");
    EXPECT_EQ(getRecord(c, &r), RecordDeleted);
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(50));
    EXPECT_EQ(r.values[1], Value::text("Later"));

    // A step after checkChanges looks afresh, once: a step without trusts the rows read ahead.
    std::int32_t moved = 0;
    rawSql("DELETE FROM CUSTOMER WHERE CustNo = 60");
    ASSERT_EQ(checkChanges(c), Ok);
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(70));
    rawSql("DELETE FROM CUSTOMER WHERE CustNo = 80");
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(80));
    rawSql("INSERT INTO CUSTOMER (CustNo, Company) VALUES (60, 'Back')");
    EXPECT_EQ(setToBegin(c), Ok);
    ASSERT_EQ(skipRecords(c, 3, &moved, &r), Ok);  // 10, 20, 50
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(60));

    // A jump also looks afresh.
    rawSql("UPDATE CUSTOMER SET Company = 'Jumped' WHERE CustNo = 60");
    EXPECT_EQ(setToBegin(c), Ok);
    ASSERT_EQ(skipRecords(c, 4, &moved, &r), Ok);  // 10, 20, 50, 60
    EXPECT_EQ(r.values[1], Value::text("Jumped"));

    // Changes through this engine's own statements show at once.
    StatementHandle st = 0;
    ASSERT_EQ(prepareStatement(db_, "UPDATE CUSTOMER SET Company = 'Own' WHERE CustNo = 70", &st), Ok);
    ASSERT_EQ(execute(st, nullptr), Ok);
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Own"));
}

TEST_F(TableCursorTest, ACommandReadsOneStateOfTheDatabaseAndEndsItsReadWithIt)
{
    CursorHandle c = table("CUSTOMER");
    Record r;
    std::int32_t moved = 0;
    beginCommand();
    beginCommand();  // commands nest: the outermost pair holds the read
    ASSERT_EQ(skipRecords(c, 101, &moved, &r), AtEnd);  // reads past the read-ahead
    EXPECT_EQ(r.values[0], Value::integer(1000));
    rawSql("UPDATE CUSTOMER SET Company = 'Renamed' WHERE CustNo = 990");
    endCommand();
    // Within the command the rows are those of its snapshot, read on or sought again.
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Company 99"));
    ASSERT_EQ(setToKey(c, SearchMode::Equal, {Value::integer(990)}), Ok);
    ASSERT_EQ(getNextRecord(c, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Company 99"));
    // A change by this connection ends the read first; the command's later reads see it.
    Bookmark bm;
    ASSERT_EQ(insertRecord(c, {Value::integer(995), Value::text("Inserted"), Value()}, &bm), Ok);
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Renamed"));
    endCommand();
    endCommand();  // an unmatched end does nothing

    // The next command sees the other program's later changes, and leaves no read open: a
    // read after it sees the changes made since.
    for (const char *company : {"Again", "Later"}) {
        rawSql(String("UPDATE CUSTOMER SET Company = '") + company + "' WHERE CustNo = 980");
        CommandScope command;
        ASSERT_EQ(setToKey(c, SearchMode::Equal, {Value::integer(980)}), Ok);
        ASSERT_EQ(getNextRecord(c, &r), Ok);
        EXPECT_EQ(r.values[1], Value::text(company));
    }
}
