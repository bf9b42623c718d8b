// Query results: navigation, bookmarks and counts over a snapshot larger than its window.
#include "enginefixture.h"

#include <filesystem>
#include <sqlite3.h>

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
    EXPECT_EQ(getCursorInfo(c, &info), Ok);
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
    EXPECT_EQ(readBackward(c), reversed);
    EXPECT_EQ(setToEnd(c), Ok);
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
    ASSERT_EQ(skipRecords(c, 5, &moved, &marked), Ok);
    EXPECT_EQ(marked.values[0], Value::integer(9996));
    Bookmark bm;
    ASSERT_EQ(getBookmark(c, &bm), Ok);
    EXPECT_EQ(skipRecords(c, 2147483647, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 9995);
    EXPECT_EQ(r.values[0], Value::integer(1));
    ASSERT_EQ(skipRecords(c, -9000, &moved, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(9001));
    EXPECT_EQ(skipRecords(c, -2147483647 - 1, &moved, &r), AtBeginning);
    EXPECT_EQ(moved, -999);
    EXPECT_EQ(r.values[0], Value::integer(10000));
    EXPECT_EQ(setToEnd(c), Ok);
    ASSERT_EQ(skipRecords(c, -3, &moved, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(3));

    ASSERT_EQ(setToBookmark(c, bm), Ok);
    ASSERT_EQ(getRecord(c, &r), Ok);
    EXPECT_EQ(r.values, marked.values);
    ASSERT_EQ(getPriorRecord(c, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(9997));
    int order = 0;
    ASSERT_EQ(compareBookmarks(c, bm, r.bookmark, &order), Ok);
    EXPECT_GT(order, 0);
    Bookmark beyond = bm;
    beyond[9] = 0x01;  // a position past the last row
    EXPECT_EQ(setToBookmark(c, beyond), RecordNotFound);
    EXPECT_EQ(setToBookmark(c, Bookmark{'K'}), InvalidBookmark);
}

TEST_F(SnapshotTest, EmptyResult)
{
    CursorHandle c = query("SELECT * FROM N WHERE I < 0");
    Record r;
    std::int32_t count = -1, moved = 1;
    EXPECT_EQ(getNextRecord(c, &r), AtEnd);
    EXPECT_EQ(getPriorRecord(c, &r), AtBeginning);
    EXPECT_EQ(skipRecords(c, 10, &moved, &r), AtEnd);
    EXPECT_EQ(moved, 0);
    ASSERT_EQ(getRecordCount(c, &count), Ok);
    EXPECT_EQ(count, 0);
    CursorInfo info;
    EXPECT_EQ(getCursorInfo(c, &info), Ok);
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
    const char *change = "INSERT INTO N (T) VALUES ('new'); DELETE FROM N WHERE I = (SELECT min(I) FROM N)";
    const String sqlOf[] = {"SELECT * FROM N ORDER BY I", "SELECT * FROM N", "SELECT * FROM N WHERE I < (SELECT min(I) + 100 FROM N)"};
    for (const String &sql : sqlOf) {
        for (bool countFirst : {false, true}) {
            SCOPED_TRACE(sql + (countFirst ? ", counted first" : ", read first"));
            CursorHandle fresh = query(sql);
            const std::vector<std::int64_t> expected = readForward(fresh);
            closeCursor(fresh);
            CursorHandle c = query(sql);
            std::int32_t count = 0;
            if (countFirst)
                ASSERT_EQ(getRecordCount(c, &count), Ok);
            else
                EXPECT_EQ(readForward(c), expected);
            rawSql(change);
            EXPECT_EQ(setToBegin(c), Ok);
            EXPECT_EQ(readForward(c), expected);
            EXPECT_EQ(readBackward(c), std::vector<std::int64_t>(expected.rbegin(), expected.rend()));
            ASSERT_EQ(getRecordCount(c, &count), Ok);
            EXPECT_EQ(std::size_t(count), expected.size());
            closeCursor(c);
        }
    }
}

namespace {

// One move of a script run on two results with the same rows: what it gave, as text.
struct Move {
    enum Kind { Next, Prior, Skip, Begin, End, Mark, GoMark, Current, Count } kind;
    std::int32_t n = 0;
};

std::vector<String> runScript(CursorHandle c, const std::vector<Move> &script)
{
    std::vector<String> out;
    Bookmark mark;
    for (const Move &m : script) {
        Record r;
        std::int32_t moved = 0, count = 0;
        Status s = Ok;
        switch (m.kind) {
        case Move::Next: s = getNextRecord(c, &r); break;
        case Move::Prior: s = getPriorRecord(c, &r); break;
        case Move::Skip: s = skipRecords(c, m.n, &moved, &r); break;
        case Move::Begin: s = setToBegin(c); break;
        case Move::End: s = setToEnd(c); break;
        case Move::Mark: s = getBookmark(c, &mark); break;
        case Move::GoMark: s = setToBookmark(c, mark); break;
        case Move::Current: s = getRecord(c, &r); break;
        case Move::Count: s = getRecordCount(c, &count); break;
        }
        String line = IntToStr(s) + " moved " + IntToStr(moved) + " count " + IntToStr(count);
        if (!r.values.empty())
            line += " row " + IntToStr(r.values[0].asInteger());
        out.push_back(line);
    }
    return out;
}

} // namespace

// A query that reads one table in rowid order is positioned by rowid: every move gives what
// the same rows read by position give, also far beyond the kept window and across its ends.
TEST_F(SnapshotTest, ResultsReadInRowidOrderMoveAsResultsReadByPosition)
{
    rawSql("CREATE TABLE W (I INTEGER PRIMARY KEY, T TEXT) WITHOUT ROWID; INSERT INTO W SELECT * FROM N");
    const std::vector<Move> script = {
        {Move::Next}, {Move::Next}, {Move::Skip, 5}, {Move::Skip, -2}, {Move::Skip, 5000}, {Move::Mark},
        {Move::Skip, -4500}, {Move::Skip, 70}, {Move::Skip, -70}, {Move::Prior}, {Move::Skip, 2147483647},
        {Move::Next}, {Move::Prior}, {Move::Skip, -2147483647 - 1}, {Move::Prior}, {Move::Next},
        {Move::End}, {Move::Prior}, {Move::Skip, -10}, {Move::Skip, 20}, {Move::End}, {Move::Skip, -5000},
        {Move::Begin}, {Move::Skip, 6000}, {Move::Begin}, {Move::Skip, -3}, {Move::End}, {Move::Skip, 3},
        {Move::GoMark}, {Move::Current}, {Move::Next}, {Move::Prior}, {Move::Prior}, {Move::Count},
        {Move::Begin}, {Move::Skip, 40}, {Move::Skip, -45}, {Move::End}, {Move::Skip, -7000}, {Move::Skip, 7000}};
    struct Case {
        const char *keyed, *byPosition;
    } cases[] = {
        {"SELECT * FROM N", "SELECT * FROM N ORDER BY I"},
        {"SELECT I, T FROM N WHERE I % 3 <> 0 AND I > :LOW;", "SELECT I, T FROM N WHERE I % 3 <> 0 AND I > :LOW ORDER BY I"},
        {"SELECT * FROM N WHERE I > :LOW -- last\n", "SELECT * FROM W WHERE I > :LOW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyed);
        auto run = [&](const char *sql, bool keyed) {
            StatementHandle st = 0;
            EXPECT_EQ(prepareStatement(db_, sql, &st), Ok);
            (void)bindParam(st, 0, Value::integer(3)); // refused by the selects without a parameter
            CursorHandle cursor = 0;
            EXPECT_EQ(execute(st, &cursor), Ok);
            freeStatement(st);
            Bookmark bm;
            Record r;
            EXPECT_EQ(getNextRecord(cursor, &r), Ok);
            EXPECT_EQ(r.bookmark.empty() ? 0 : r.bookmark[0], keyed ? 'R' : 'P');
            EXPECT_EQ(setToBegin(cursor), Ok);
            std::vector<String> out = runScript(cursor, script);
            EXPECT_EQ(setToBegin(cursor), Ok);
            const std::vector<std::int64_t> forward = readForward(cursor);
            const std::vector<std::int64_t> backward = readBackward(cursor);
            out.push_back(IntToStr(std::int64_t(forward.size())) + " " + IntToStr(std::int64_t(backward.size())));
            EXPECT_EQ(forward, std::vector<std::int64_t>(backward.rbegin(), backward.rend()));
            closeCursor(cursor);
            return out;
        };
        const std::vector<String> keyed = run(c.keyed, true), byPosition = run(c.byPosition, false);
        ASSERT_EQ(keyed.size(), byPosition.size());
        for (std::size_t i = 0; i < keyed.size(); ++i)
            EXPECT_EQ(keyed[i], byPosition[i]) << "move " << i;
    }
}

// The order stays the query's own: a query that SQLite runs through an index in another order
// than the rowids', or that names no table of rowids, is read by position.
TEST_F(SnapshotTest, QueriesInAnotherOrderThanTheRowidsKeepTheirOrder)
{
    rawSql("CREATE INDEX N_T ON N (T); CREATE VIEW V AS SELECT * FROM N");
    struct Case {
        const char *sql, *ordered;
    } cases[] = {
        {"SELECT * FROM N WHERE T > 'row 9990'", "SELECT * FROM N WHERE T > 'row 9990' ORDER BY T"},
        {"SELECT * FROM V WHERE I > 9990", "SELECT * FROM N WHERE I > 9990 ORDER BY I"},
    };
    for (const Case &k : cases) {
        const char *sql = k.sql;
        SCOPED_TRACE(sql);
        CursorHandle c = query(sql);
        CursorHandle raw = query(k.ordered);
        const std::vector<std::int64_t> expected = readForward(raw);
        EXPECT_EQ(readForward(c), expected);
        EXPECT_EQ(setToEnd(c), Ok);
        EXPECT_EQ(readBackward(c), std::vector<std::int64_t>(expected.rbegin(), expected.rend()));
        Record r;
        EXPECT_EQ(setToBegin(c), Ok);
        ASSERT_EQ(getNextRecord(c, &r), Ok);
        EXPECT_EQ(r.bookmark[0], 'P');
        closeCursor(c);
        closeCursor(raw);
    }
}

// A result that holds all its rows ends its read transaction: while it stays open, another
// program's commits are checkpointed and the write-ahead log is reused from its start, so it
// stays near SQLite's checkpoint size (1,000 pages) instead of growing with every commit.
TEST_F(SnapshotTest, ResultsHeldWholeLeaveTheLogToOtherProgramsCheckpoints)
{
    rawSql("CREATE TABLE S (I INTEGER PRIMARY KEY, T TEXT); INSERT INTO S SELECT I, T FROM N WHERE I <= 300;"
           "CREATE TABLE LOG (X BLOB); CREATE INDEX N_T ON N (T)");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other), SQLITE_OK);
    sqlite3_exec(other, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    // The first two are read as a grid of five rows shows them (the second, of a large table, is
    // selected by an index); the third, read by position, to its end.
    for (const char *sql : {"SELECT * FROM S", "SELECT * FROM N WHERE T = 'row 7'", "SELECT * FROM S WHERE I % 2 = 0 ORDER BY I DESC"}) {
        SCOPED_TRACE(sql);
        CursorHandle c = query(sql);
        const bool whole = String(sql).find("ORDER") != String::npos;
        Record r;
        for (int i = 0; i < 5 && !whole; ++i)
            (void)getNextRecord(c, &r); // the rows an index selects may end sooner
        const std::vector<std::int64_t> before = whole ? readForward(c) : std::vector<std::int64_t>();
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(sqlite3_exec(other, "INSERT INTO LOG VALUES (randomblob(1000)); DELETE FROM S WHERE I = 2",
                                   nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_LT(std::filesystem::file_size(dbPath_ + "-wal"), 1100u * (4096 + 24));
        EXPECT_EQ(setToBegin(c), Ok);
        const std::vector<std::int64_t> rows = readForward(c);
        EXPECT_EQ(rows.size(), whole ? before.size() : String(sql).find("row 7") != String::npos ? 1u : 300u);
        closeCursor(c);
    }
    sqlite3_close(other);
}
