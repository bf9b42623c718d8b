// Record edits through table cursors and their refusals.
#include "enginefixture.h"

#include <functional>

using namespace engine;

namespace {

// Gives the tests a keyed table, CUSTOMER, with the cursor c_ already open on it, and ANIMALS,
// which has no primary key and so is addressed by rowid.
class EditsTest : public EngineTest {
protected:
    void SetUp() override
    {
        // Must come first: it makes the directory and the TEST alias that createDatabase and open
        // rely on.
        EngineTest::SetUp();
        createDatabase("CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(20) NOT NULL"
                       "  CHECK (length(Company) <= 20), Phone VARCHAR(15));"
                       "INSERT INTO CUSTOMER VALUES (10, 'Alpha', '1'), (20, 'Beta', '2'), (30, 'Gamma', '3');"
                       "CREATE TABLE ANIMALS (NAME VARCHAR(10), SIZE SMALLINT);"
                       "INSERT INTO ANIMALS VALUES ('Cat', 1), ('Dog', 2);");
        ASSERT_EQ(openTable(open(), "CUSTOMER.DB", &c_), Ok);
    }
    // Reads the record with this key and leaves it current. Seeking places the cursor just before
    // the match, so it takes the following getNextRecord to fetch it. A missing key is reported as
    // a test failure, and the record returned is then empty.
    Record at(std::int64_t key)
    {
        Record r;
        EXPECT_EQ(setToKey(c_, SearchMode::Equal, {Value::integer(key)}), Ok);
        EXPECT_EQ(getNextRecord(c_, &r), Ok);
        return r;
    }
    std::vector<Value> row(std::int64_t key, const char *company, const char *phone)
    {
        return {Value::integer(key), Value::text(company), Value::text(phone)};
    }
    CursorHandle c_ = 0;
};

} // namespace

TEST_F(EditsTest, InsertMakesTheNewRecordCurrent)
{
    Bookmark bm;
    ASSERT_EQ(insertRecord(c_, row(15, "Between", "9"), &bm), Ok);
    Record r;
    ASSERT_EQ(getRecord(c_, &r), Ok);
    EXPECT_EQ(r.values[1], Value::text("Between"));
    EXPECT_EQ(r.bookmark, bm);
    ASSERT_EQ(getNextRecord(c_, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(20));

    // An empty INTEGER PRIMARY KEY is numbered; the bookmark holds the number given.
    ASSERT_EQ(insertRecord(c_, {Value(), Value::text("Auto"), Value()}, &bm), Ok);
    ASSERT_EQ(getRecord(c_, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(31));
    EXPECT_EQ(r.bookmark, bm);
    std::int32_t count = 0;
    EXPECT_EQ(getRecordCount(c_, &count), Ok);
    EXPECT_EQ(count, 5);
}

TEST_F(EditsTest, RefusedInsertsChangeNothing)
{
    struct Case {
        std::vector<Value> values;
        Status status;
        const char *sqliteText;
    } cases[] = {
        {{Value::integer(20), Value::text("Dup"), Value()}, KeyViolation, "UNIQUE constraint failed: CUSTOMER.CustNo"},
        {{Value::integer(40), Value::text("A name far longer than twenty"), Value()}, ValueNotAccepted, "CHECK constraint failed"},
        {{Value::integer(40), Value(), Value()}, ValueNotAccepted, "NOT NULL constraint failed: CUSTOMER.Company"},
        {{Value::text("forty"), Value::text("X"), Value()}, ValueNotAccepted, "datatype mismatch"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(insertRecord(c_, k.values, nullptr), k.status);
        String message = errorMessage(k.status);
        EXPECT_EQ(message.find(statusText(k.status) + ". Table: CUSTOMER. "), 0u) << message;
        EXPECT_NE(message.find(k.sqliteText), String::npos) << message;
    }
    EXPECT_EQ(insertRecord(c_, {Value::integer(1)}, nullptr), InvalidParameter);
    EXPECT_EQ(setToBegin(c_), Ok);
    EXPECT_EQ(readForward(c_), (std::vector<std::int64_t>{10, 20, 30}));
}

TEST_F(EditsTest, ModifyAndDeleteAddressTheRecordReadAndCheckItIsUnchanged)
{
    Record beta = at(20);
    Bookmark bm;
    // The edit also changes the key from 20 to 25, and the cursor must follow the row to its new
    // place.
    ASSERT_EQ(modifyRecord(c_, beta, row(25, "Beta Two", "22"), &bm), Ok);
    Record r;
    ASSERT_EQ(getRecord(c_, &r), Ok);
    EXPECT_EQ(r.values, row(25, "Beta Two", "22"));
    EXPECT_EQ(r.bookmark, bm);
    // The old image no longer matches: the row is gone under its old key.
    EXPECT_EQ(modifyRecord(c_, beta, row(20, "Again", ""), nullptr), RecordDeleted);

    Record gamma = at(30);
    rawSql("UPDATE CUSTOMER SET Phone = 'other' WHERE CustNo = 30");
    // The row is still found under key 30, but its Phone is no longer the one read, so the result
    // is RecordChanged; RecordDeleted is kept for a key that is gone.
    EXPECT_EQ(modifyRecord(c_, gamma, row(30, "Mine", "3"), nullptr), RecordChanged);
    EXPECT_EQ(errorMessage(RecordChanged), "Record changed by another user. Table: CUSTOMER");
    EXPECT_EQ(deleteRecord(c_, gamma), RecordChanged);
    // Neither refused call wrote anything: the other connection's Phone is still there and the
    // name is not Mine.
    EXPECT_EQ(at(30).values, row(30, "Gamma", "other"));

    Record alpha = at(10);
    rawSql("DELETE FROM CUSTOMER WHERE CustNo = 10");
    EXPECT_EQ(modifyRecord(c_, alpha, row(10, "Back", ""), nullptr), RecordDeleted);
    EXPECT_EQ(deleteRecord(c_, alpha), RecordDeleted);
    EXPECT_EQ(errorMessage(RecordDeleted), "Record deleted by another user. Table: CUSTOMER");

    // A refused change rolls back and keeps the row as it was.
    Record fresh = at(25);
    // Key 30 is taken, so moving row 25 onto it fails although the old image still matches.
    EXPECT_EQ(modifyRecord(c_, fresh, row(30, "Clash", ""), nullptr), KeyViolation);
    EXPECT_EQ(at(25).values, fresh.values);

    ASSERT_EQ(deleteRecord(c_, fresh), Ok);
    // Deleting leaves the cursor in the gap where the row was: there is no current record, but
    // reading on from there reaches 30.
    EXPECT_EQ(getRecord(c_, &r), RecordNotFound);
    ASSERT_EQ(getNextRecord(c_, &r), Ok);
    EXPECT_EQ(r.values[0], Value::integer(30));
    ASSERT_EQ(deleteRecord(c_, r), Ok);
    // The table is now empty, as 10 was deleted by the other connection, 20 became 25 and was
    // deleted, and 30 has just gone.
    EXPECT_EQ(getPriorRecord(c_, &r), AtBeginning);
}

TEST_F(EditsTest, RecordsOfTableWithoutIndexAreAddressedByRowid)
{
    CursorHandle animals = 0;
    ASSERT_EQ(openTable(open(), "ANIMALS.DBF", &animals), Ok);
    Record cat, dog;
    EXPECT_EQ(getNextRecord(animals, &cat), Ok);
    EXPECT_EQ(getNextRecord(animals, &dog), Ok);
    ASSERT_EQ(modifyRecord(animals, cat, {Value::text("Dog"), Value::integer(2)}, nullptr), Ok);
    // Two equal rows now; each is still its own record.
    ASSERT_EQ(deleteRecord(animals, dog), Ok);
    EXPECT_EQ(setToBegin(animals), Ok);
    Record r;
    ASSERT_EQ(getNextRecord(animals, &r), Ok);
    EXPECT_EQ(r.bookmark, cat.bookmark);
    EXPECT_EQ(getNextRecord(animals, &r), AtEnd);
    Bookmark bm;
    ASSERT_EQ(insertRecord(animals, {Value::text("Eel"), Value()}, &bm), Ok);
    ASSERT_EQ(setToBookmark(animals, cat.bookmark), Ok);
    ASSERT_EQ(getNextRecord(animals, &r), Ok);
    EXPECT_EQ(r.bookmark, bm);
}

TEST_F(EditsTest, EveryFaultSiteFailsItsCallAndChangesNothing)
{
    DatabaseHandle db = open();
    StatementHandle st = 0;
    // Prepared before any fault is armed, so that the Bind and Execute cases have a valid
    // statement to work on.
    ASSERT_EQ(prepareStatement(db, "SELECT * FROM CUSTOMER WHERE CustNo > :N", &st), Ok);
    Record r = at(20);
    Bookmark bm = r.bookmark;
    struct Case {
        FaultSite site;
        std::function<Status()> call;
    } cases[] = {
        {FaultSite::Prepare, [&] { StatementHandle s; return prepareStatement(db, "SELECT 1", &s); }},
        {FaultSite::Bind, [&] { return bindParam(st, 0, Value::integer(1)); }},
        {FaultSite::Execute, [&] { CursorHandle q; return execute(st, &q); }},
        {FaultSite::OpenTable, [&] { CursorHandle t; return openTable(db, "ANIMALS", &t); }},
        {FaultSite::Read, [&] { Record x; return getPriorRecord(c_, &x); }},
        {FaultSite::Seek, [&] { return setToKey(c_, SearchMode::Equal, {Value::integer(10)}); }},
        {FaultSite::Range, [&] { return setRange(c_, {Value::integer(10)}, {Value::integer(10)}); }},
        {FaultSite::Skip, [&] { Record x; std::int32_t m; return skipRecords(c_, 1, &m, &x); }},
        {FaultSite::Bookmark, [&] { return setToBookmark(c_, bm); }},
        {FaultSite::Count, [&] { std::int32_t n; return getRecordCount(c_, &n); }},
        {FaultSite::Insert, [&] { return insertRecord(c_, row(40, "New", ""), nullptr); }},
        {FaultSite::Modify, [&] { return modifyRecord(c_, r, row(20, "Changed", ""), nullptr); }},
        {FaultSite::Delete, [&] { return deleteRecord(c_, r); }},
    };
    for (const Case &k : cases) {
        // Puts the cursor back on record 20 before the fault is armed, so that this call does not
        // use it up and each case starts from the same place.
        ASSERT_EQ(setToBookmark(c_, bm), Ok);
        // Locked is a status none of these calls should meet here by itself, so getting it back
        // shows that the fault reached its site.
        failNext(k.site, Locked);
        EXPECT_EQ(k.call(), Locked) << int(k.site);
        EXPECT_EQ(lastErrors().back().message, "Injected fault");
        Record now;
        ASSERT_EQ(getRecord(c_, &now), Ok) << int(k.site);
        EXPECT_EQ(now.values, r.values) << int(k.site);  // neither moved nor changed
    }
    std::int32_t count = 0;
    ASSERT_EQ(getRecordCount(c_, &count), Ok);
    // Still three records: the insert of 40 and the delete of 20 had no effect, and the range on
    // key 10 was not set, as it would have cut the count to one.
    EXPECT_EQ(count, 3);
    // Armed after a number of calls, the fault waits for them.
    failNext(FaultSite::Count, DatabaseFault, 2);
    // With 2 given, two calls pass, the third fails, and the fourth passes again because the fault
    // is spent.
    EXPECT_EQ(getRecordCount(c_, &count), Ok);
    EXPECT_EQ(getRecordCount(c_, &count), Ok);
    EXPECT_EQ(getRecordCount(c_, &count), DatabaseFault);
    EXPECT_EQ(getRecordCount(c_, &count), Ok);
}

// A storage step that fails anywhere inside an edit, the lookup of a new row's key included,
// fails the edit with its status and keeps nothing of it; with each step given its turn, the
// edit goes through at last.
TEST_F(EditsTest, AFailingStorageStepInsideAnEditFailsItAndKeepsNothing)
{
    const Record gamma = at(30);
    struct Case {
        const char *what;
        Status status;
        std::function<Status()> edit;
        const char *before, *after;
    };
    const Case cases[] = {
        {"insert", DatabaseFault, [&] { return insertRecord(c_, row(40, "Delta", "4"), nullptr); },
         "10 Alpha,20 Beta,30 Gamma", "10 Alpha,20 Beta,30 Gamma,40 Delta"},
        {"modify", Locked, [&] { return modifyRecord(c_, gamma, row(30, "Gamma2", "3"), nullptr); },
         "10 Alpha,20 Beta,30 Gamma,40 Delta", "10 Alpha,20 Beta,30 Gamma2,40 Delta"},
    };
    const String stored = "SELECT group_concat(CustNo || ' ' || Company) FROM (SELECT * FROM CUSTOMER ORDER BY CustNo)";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int failed = 0;
        for (int skip = 0;; ++skip) {
            ASSERT_LT(skip, 50);
            failNext(FaultSite::Step, c.status, skip);
            Status s = c.edit();
            clearFaults();
            if (s == Ok)
                break;
            ++failed;
            ASSERT_EQ(s, c.status) << skip;
            EXPECT_EQ(lastErrors().back().message, "Injected fault") << skip;
            EXPECT_EQ(rawScalar(dbPath_, stored), c.before) << skip;
        }
        EXPECT_GE(failed, 2); // the statement itself and what it reads back
        EXPECT_EQ(rawScalar(dbPath_, stored), c.after);
    }
}
