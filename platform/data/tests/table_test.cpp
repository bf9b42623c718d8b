#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "table.h"

namespace {

// A grid cell being edited: UpdateData writes its pending text into the field.
class CellLink : public TDataLink {
public:
    // Must point to a field before hasPending is set, since UpdateData uses it unchecked.
    TField *field = nullptr;
    String pending;
    bool hasPending = false;

protected:
    void UpdateData() override
    {
        if (hasPending)
            field->setAsString(pending);
        // Reached only when the text was accepted. If setAsString raises, the text stays pending
        // and the next UpdateData tries it again.
        hasPending = false;
    }
};

class TableTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The keys lie ten apart, which leaves room for keys that are absent, such as 1031 or
        // 1015.
        rawSql("CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(20) NOT NULL);"
               "INSERT INTO CUSTOMER VALUES (1000, 'Alpha'), (1010, 'Beta'), (1020, 'Gamma'), (1030, 'Delta'),"
               " (1040, 'Epsilon'), (1050, 'Zeta');");
        table = new TTable(owner());
        table->setDatabaseName("TEST");
        // The .DB ending is not part of the SQL table's name, which is CUSTOMER.
        table->setTableName("CUSTOMER.DB");
        source = new TDataSource(owner());
        source->setDataSet(table);
        // The event captures this and counts into changes, which tests reset just before the call
        // they measure.
        source->setOnDataChange([this](TObject *, TField *) { ++changes; });
        cell.setDataSource(source);
        // Fewer buffers than the six rows, so walking the table has to go beyond one filled
        // buffer.
        cell.setBufferCount(4);
        table->Open();
        // The cell edits Company unless a test points it elsewhere.
        cell.field = table->fields(1);
    }
    // The keys of every record from the first, then the current one again.
    String keys()
    {
        // The walk moves the table itself, so the bookmark brings the current row back afterwards.
        // With an empty range the result is an empty text.
        TBookmark here = table->GetBookmark();
        String out;
        for (table->First(); !table->eof(); table->Next())
            out += (out.empty() ? "" : " ") + table->fields(0)->asString();
        table->GotoBookmark(here);
        table->FreeBookmark(here);
        return out;
    }
    // The isEmpty check keeps an empty table apart from a record whose key reads as empty text.
    String current() { return table->isEmpty() ? String("none") : table->fields(0)->asString(); }
    TTable *table = nullptr;
    TDataSource *source = nullptr;
    CellLink cell;
    int changes = 0;
};

TEST_F(TableTest, FindKeyAndFindNearest)
{
    EXPECT_EQ(table->indexFieldCount(), 1);
    EXPECT_EQ(table->indexFields(0)->fieldName(), "CustNo");
    EXPECT_TRUE(table->FindKey({"1030"}));
    EXPECT_EQ(current(), "1030");
    EXPECT_TRUE(table->FindKey({"1030"})); // the current row's key: it stays current
    EXPECT_EQ(current(), "1030");
    table->Next();
    // A failed search does not move: Next went from 1030 to 1040, and 1040 stays current.
    EXPECT_FALSE(table->FindKey({"1031"}));
    EXPECT_EQ(current(), "1040");
    EXPECT_FALSE(table->FindKey({""})); // a blank key
    EXPECT_EQ(current(), "1040");
    // A key value may be given as a number as well as a text.
    EXPECT_TRUE(table->FindKey({1010}));
    EXPECT_EQ(current(), "1010");

    struct Case {
        const char *text;
        const char *found;
    };
    // The first key at or above the wanted one is found, so 1001 gives 1010. Above the last key
    // the last row is taken, so 1051 gives 1050.
    const Case nearest[] = {{"0", "1000"},   {"999", "1000"}, {"1000", "1000"}, {"1001", "1010"},
                            {"1049", "1050"}, {"1050", "1050"}, {"1051", "1050"}, {"99999", "1050"}};
    for (const Case &c : nearest) {
        SCOPED_TRACE(c.text);
        table->FindNearest({String(c.text)});
        EXPECT_EQ(current(), c.found);
    }
}

// FindKey answers false only for a key without a record: a lock or a failing disk, at the seek
// or at the read of the record found, raises the engine's failure and the current row stays.
TEST_F(TableTest, FindKeyRaisesAFailureThatIsNotAMissingKey)
{
    struct Case {
        engine::FaultSite site;
        engine::Status status;
        const char *message;
    };
    const Case cases[] = {
        {engine::FaultSite::Seek, engine::Locked, "EDBEngineError: Database is locked by another user. Injected fault"},
        {engine::FaultSite::Seek, engine::DatabaseFault, "EDBEngineError: Database read or write failed. Injected fault"},
        {engine::FaultSite::Read, engine::DatabaseFault, "EDBEngineError: Database read or write failed. Injected fault"},
    };
    EXPECT_TRUE(table->FindKey({"1030"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        engine::failNext(c.site, c.status);
        EXPECT_EQ(raised([&] { table->FindKey({"1010"}); }), c.message);
        engine::clearFaults();
        EXPECT_EQ(current(), "1030");
    }
    EXPECT_FALSE(table->FindKey({"1031"}));
    EXPECT_TRUE(table->FindKey({"1010"}));
    EXPECT_EQ(current(), "1010");
}

TEST_F(TableTest, RangesFollowTheKeysInForce)
{
    // Both ends belong to the range, and the table moves to its first row.
    table->SetRange({"1010"}, {"1030"});
    EXPECT_EQ(keys(), "1010 1020 1030");
    EXPECT_EQ(current(), "1010");
    table->Next();
    changes = 0;
    // "01030" converts to the number 1030, so bounds are compared as key values and not as texts.
    // The row reached by Next stays current and no change event fires.
    table->SetRange({"1010"}, {"01030"}); // the same key values: nothing happens
    EXPECT_EQ(current(), "1020");
    EXPECT_EQ(changes, 0);
    table->CancelRange();
    EXPECT_EQ(current(), "1020"); // the current row stays current
    EXPECT_EQ(keys(), "1000 1010 1020 1030 1040 1050");
    table->SetRange({"1010"}, {"1030"}); // applies again after Cancel Range
    EXPECT_EQ(current(), "1010");

    table->SetRange({"1040"}, {"1040"});
    EXPECT_EQ(keys(), "1040");
    // A low bound above the high one is no error but gives an empty range.
    table->SetRange({"1040"}, {"1020"});
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(current(), "none");
    table->CancelRange();
    EXPECT_EQ(keys(), "1000 1010 1020 1030 1040 1050");
    changes = 0;
    table->CancelRange(); // no range in force
    EXPECT_EQ(changes, 0);

    // A failing engine leaves the range in force as it was.
    table->SetRange({"1000"}, {"1010"});
    // The armed fault fires in the engine before the cursor's own setRange runs, so the range 1000
    // to 1010 stays.
    engine::failNext(engine::FaultSite::Range, engine::DatabaseFault);
    EXPECT_EQ(raised([&] { table->SetRange({"1030"}, {"1050"}); }).rfind("EDBEngineError: ", 0), 0u);
    EXPECT_EQ(keys(), "1000 1010");
}

TEST_F(TableTest, KeyTextsThatDoNotConvertStopTheCommand)
{
    table->FindKey({"1020"});
    table->SetRange({"1000"}, {"1030"});
    // SetRange went to 1000, so two steps forward make 1020 the current row that the refused
    // commands must keep.
    table->MoveBy(2);
    const String searchEdit = "EDatabaseError: 'SearchEdit' is not a valid integer value for field 'CustNo'";
    EXPECT_EQ(raised([&] { table->FindKey({"SearchEdit"}); }), searchEdit);
    EXPECT_EQ(raised([&] { table->FindNearest({"SearchEdit"}); }), searchEdit);
    // Both bounds are bad and the low one is reported, so it is converted first.
    EXPECT_EQ(raised([&] { table->SetRange({"StartEdit"}, {"EndEdit"}); }),
              "EDatabaseError: 'StartEdit' is not a valid integer value for field 'CustNo'");
    EXPECT_EQ(raised([&] { table->SetRange({"1000"}, {"EndEdit"}); }),
              "EDatabaseError: 'EndEdit' is not a valid integer value for field 'CustNo'");
    // The key texts are converted before anything moves, so state, row and range are as they were.
    EXPECT_EQ(table->state(), dsBrowse);
    EXPECT_EQ(current(), "1020");
    EXPECT_EQ(keys(), "1000 1010 1020 1030");
}

TEST_F(TableTest, PendingEditsArePostedFirstAndRefusedOnesStopTheCommand)
{
    table->Edit();
    cell.pending = "Changed";
    cell.hasPending = true;
    // The search first stores "Changed" in row 1000 and posts it, then moves to 1040.
    EXPECT_TRUE(table->FindKey({"1040"}));
    EXPECT_EQ(table->state(), dsBrowse);
    table->First();
    EXPECT_EQ(table->fields(1)->asString(), "Changed");

    // A cell text that does not convert.
    table->Edit();
    // The pending text now goes to the integer key field, where "abc" is refused before any post
    // or move.
    cell.field = table->fields(0);
    cell.pending = "abc";
    cell.hasPending = true;
    EXPECT_EQ(raised([&] { table->FindNearest({"1050"}); }),
              "EDatabaseError: 'abc' is not a valid integer value for field 'CustNo'");
    EXPECT_EQ(table->state(), dsEdit);
    EXPECT_EQ(current(), "1000");
    table->Cancel();
    // The refused text is still pending and would otherwise be written in the next edit.
    cell.hasPending = false;

    // A duplicate key that the engine refuses: the row stays inserted with its values.
    table->Insert();
    // Key 1010 already exists, so the post that SetRange starts must fail.
    table->fields(0)->setAsString("1010");
    table->fields(1)->setAsString("Copy");
    String refused = raised([&] { table->SetRange({"1000"}, {"1050"}); });
    EXPECT_EQ(refused.rfind("EDBEngineError: ", 0), 0u) << refused;
    EXPECT_EQ(table->state(), dsInsert);
    EXPECT_EQ(table->fields(1)->asString(), "Copy");
    // With a free key the same inserted row can be posted, and its other values need not be
    // entered again.
    table->fields(0)->setAsString("1015");
    table->CancelRange(); // posts now; no range was in force
    EXPECT_EQ(table->state(), dsBrowse);
    EXPECT_EQ(current(), "1015");
    EXPECT_EQ(keys(), "1000 1010 1015 1020 1030 1040 1050");

    // An inserted row that was never changed disappears.
    table->Insert();
    // FindKey drops the untouched row instead of posting it, which the NOT NULL Company would
    // refuse.
    table->FindKey({"1050"});
    EXPECT_EQ(keys(), "1000 1010 1015 1020 1030 1040 1050");
}

TEST_F(TableTest, WithoutAnIndexKeyCommandsFail)
{
    // No primary key means no index to search by, and the rows come in the order they were
    // inserted, 'b' first.
    rawSql("CREATE TABLE PLAIN (NAME TEXT); INSERT INTO PLAIN VALUES ('b'), ('a');");
    auto *plain = new TTable(owner());
    plain->setDatabaseName("TEST");
    plain->setTableName("PLAIN");
    plain->Open();
    const String message = "EDatabaseError: Field index out of range";
    EXPECT_EQ(raised([&] { plain->FindKey({"a"}); }), message);
    EXPECT_EQ(raised([&] { plain->FindNearest({"a"}); }), message);
    EXPECT_EQ(raised([&] { plain->SetRange({"a"}, {"b"}); }), message);
    // CancelRange has nothing to cancel here, so it succeeds without an index.
    EXPECT_EQ(raised([&] { plain->CancelRange(); }), "");
    EXPECT_EQ(plain->state(), dsBrowse);
    EXPECT_EQ(plain->fields(0)->asString(), "b");
    plain->Close();
    // The closed table is reported before the missing index.
    EXPECT_EQ(raised([&] { plain->FindKey({"a"}); }),
              "EDatabaseError: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(raised([&] { plain->CheckBrowseMode(); }),
              "EDatabaseError: Cannot perform this operation on a closed dataset");
}

// Only the primary index exists: another one fails the open and leaves the table closed.
TEST_F(TableTest, IndexesOtherThanThePrimaryKeyFailTheOpen)
{
    struct Case {
        const char *indexName, *fieldNames, *error;
    };
    // An empty error means that the open must succeed. "custno" does, because field names match
    // without regard to case.
    const Case cases[] = {
        {"BYCOMPANY", "", "EDatabaseError: Index 'BYCOMPANY' not found"},
        {"", "Company", "EDatabaseError: Index 'Company' not found"},
        {"", "custno", ""},
    };
    for (const Case &c : cases) {
        table->Close();
        table->setIndexName(c.indexName);
        table->setIndexFieldNames(c.fieldNames);
        EXPECT_EQ(raised([&] { table->Open(); }), c.error) << c.indexName << c.fieldNames;
        // True exactly when no error is expected.
        EXPECT_EQ(table->active(), !*c.error);
    }
    // The key buffers were made for the table opened at last.
    EXPECT_TRUE(table->FindKey({1030}));
    // The last case opened the table by field name, and key searches work on it.
    EXPECT_EQ(current(), "1030");
}

TEST_F(TableTest, EditingInsertsPostsCancelsAndDeletes)
{
    EXPECT_EQ(raised([&] { table->fields(1)->setAsString("x"); }),
              "EDatabaseError: Dataset not in edit or insert mode");
    table->Last();
    table->Append();
    // An appended record counts as being at the end even before it is posted.
    EXPECT_TRUE(table->eof());
    table->fields(0)->setAsInteger(1060);
    table->fields(1)->setAsString("A name longer than twenty characters");
    table->Post();
    EXPECT_EQ(current(), "1060");
    EXPECT_EQ(table->fields(1)->asString(), "A name longer than t"); // cut to the field's size

    table->Edit();
    table->fields(1)->setAsString("Other");
    table->Cancel();
    EXPECT_EQ(table->fields(1)->asString(), "A name longer than t");

    // Another connection changed the row since it was read: refused, kept in edit.
    table->FindKey({"1020"});
    // The table still holds the row as it read it, with 'Gamma', so the post finds that the stored
    // row no longer matches.
    rawSql("UPDATE CUSTOMER SET Company = 'Theirs' WHERE CustNo = 1020;");
    table->Edit();
    table->fields(1)->setAsString("Mine");
    EXPECT_EQ(raised([&] { table->Post(); }).rfind("EDBEngineError: ", 0), 0u);
    EXPECT_EQ(table->state(), dsEdit);
    EXPECT_EQ(table->fields(1)->asString(), "Mine");
    table->Cancel();
    EXPECT_EQ(table->fields(1)->asString(), "Theirs"); // read afresh

    // The row deleted here is 1020, current since the FindKey above.
    table->Delete();
    EXPECT_EQ(current(), "1030"); // the record after the deleted one
    table->Last();
    table->Delete();
    EXPECT_EQ(current(), "1050"); // the last one went: the one before it
    EXPECT_EQ(keys(), "1000 1010 1030 1040 1050");
    // Exactly five rows are left, so the next Delete meets an empty table.
    for (int i = 0; i < 5; ++i)
        table->Delete();
    EXPECT_TRUE(table->isEmpty());
    EXPECT_EQ(raised([&] { table->Delete(); }),
              "EDatabaseError: Cannot perform this operation on an empty dataset");
    table->Edit(); // an empty table inserts
    EXPECT_EQ(table->state(), dsInsert);
    // The inserted row was never changed, so it is dropped and the table is empty again.
    table->CheckBrowseMode();
    EXPECT_TRUE(table->isEmpty());
}

} // namespace
