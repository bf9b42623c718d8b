#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "dbcheck.h"
#include "enginebinding.h"
#include "table.h"

#include <sstream>

namespace {

// A grid-like link: a window of rows, every notification journalled.
class RecordingLink : public TDataLink {
public:
    std::vector<String> journal;
    // Lists the first field of each row in the window and puts a star before the current one, as
    // in "497 *498 499 500 501".
    String rows() const
    {
        String out;
        for (int r = 0; r < recordCount(); ++r)
            out += (r ? " " : "") + String(r == activeRecord() ? "*" : "") + fieldText(r, dataSet()->fields(0));
        return out;
    }

protected:
    // One entry per notification, so a test can compare both their number and their order.
    void ActiveChanged() override { journal.push_back(active() ? "active" : "inactive"); }
    void DataSetChanged() override { journal.push_back("changed"); }
    void DataSetScrolled(int distance) override { journal.push_back("scrolled " + IntToStr(distance)); }
    void LayoutChanged() override { journal.push_back("layout"); }
    void RecordChanged(TField *field) override { journal.push_back("record " + (field ? field->fieldName() : "-")); }
    void EditingChanged() override { journal.push_back(editing() ? "editing" : "browsing"); }
};

class NavigationTest : public DataTest {
protected:
    // Opens NUMBERS with count records through a data source whose OnDataChange sets a label
    // the way the stepper form does; a link asks for window records.
    void open(int count, int window)
    {
        // Handler and link are attached while the table is still closed, so opening it already
        // sets the label and writes "active" to the journal.
        createNumbers(count);
        table = new TTable(owner());
        table->setDatabaseName("TEST");
        table->setTableName("NUMBERS.DB");
        source = new TDataSource(owner());
        source->setDataSet(table);
        source->setOnDataChange([this](TObject *, TField *) {
            ++changes;
            // Bof is asked first, so a table with both flags set, as an empty one after First,
            // reads "Beginning".
            label = table->bof() ? "Beginning" : table->eof() ? "End" : "Somewheres in between";
        });
        link.setDataSource(source);
        link.setBufferCount(window);
        table->Open();
    }
    // The ids start at 1, so 0 can only mean an empty table.
    int current() const { return table->isEmpty() ? 0 : int(table->fields(0)->asInteger()); }
    // Runs ops ("First", "Last", "Next", "Prior", or a MoveBy count) and describes the outcome:
    // current id, flags, label, and how many data changes were reported.
    String run(const String &ops)
    {
        // Drops the change reported by opening, so the number in the outcome belongs to ops alone.
        changes = 0;
        // Words are separated by blanks; an empty ops runs nothing and describes the state right
        // after opening.
        std::istringstream in(ops);
        for (String op; in >> op;) {
            if (op == "First")
                table->First();
            else if (op == "Last")
                table->Last();
            else if (op == "Next")
                table->Next();
            else if (op == "Prior")
                table->Prior();
            else
                table->MoveBy(StrToInt(op));
        }
        return IntToStr(current()) + " " + (table->bof() ? "B" : "-") + (table->eof() ? "E" : "-") + " " + label +
               " " + IntToStr(changes);
    }
    TTable *table = nullptr;
    TDataSource *source = nullptr;
    RecordingLink link;
    // A text the handler never sets, so a test can tell whether the handler has run.
    String label = "Label2";
    int changes = 0;
};

struct FlagCase {
    int records;
    const char *ops;
    const char *outcome;
};

// What each operation sets and clears, on tables of 0, 1, 2 and many records, with the window
// of one record (no grid) and of five (a grid's rows).
TEST_F(NavigationTest, FlagsFollowTheOperationTable)
{
    // An outcome reads id, flags (B and E, or dashes), label, changes. Landing exactly on an end
    // does not set the flag, only trying to go past it does: of 50 records, "49" gives "50 --" and
    // "48 1 1" gives "50 -E". A move that cannot go further with its flag already set reports
    // nothing, so "Last Next" counts 1 change. "10 -3" goes from 1 to 11 and back to 8.
    const FlagCase cases[] = {
        {0, "", "0 B- Beginning 0"},
        {0, "Next", "0 -E End 1"},
        {0, "Prior", "0 B- Beginning 0"},
        {0, "First", "0 BE Beginning 1"},
        {0, "Last", "0 BE Beginning 1"},
        {0, "First Next Prior 5 -5", "0 BE Beginning 1"},
        {1, "", "1 B- Beginning 0"},
        {1, "First Next", "1 -E End 2"},
        {1, "First Next Next", "1 -E End 2"},
        {1, "Last Prior", "1 B- Beginning 2"},
        {1, "Prior", "1 B- Beginning 0"},
        {2, "Next", "2 -- Somewheres in between 1"},
        {2, "Next Next", "2 -E End 2"},
        {2, "Last Prior", "1 -- Somewheres in between 2"},
        {2, "Last Prior Prior", "1 B- Beginning 3"},
        {2, "Last Prior Prior Prior", "1 B- Beginning 3"},
        {2, "First Next", "2 -- Somewheres in between 2"},
        {2, "0", "1 B- Beginning 0"},
        {50, "Last", "50 -E End 1"},
        {50, "Last Next", "50 -E End 1"},
        {50, "Last -1", "49 -- Somewheres in between 2"},
        {50, "250", "50 -E End 1"},
        {50, "Last -100000", "1 B- Beginning 2"},
        {50, "10 -3", "8 -- Somewheres in between 2"},
        {50, "3 3 3 3 3 -2 -2 -2 -2", "8 -- Somewheres in between 9"},
        {50, "48 1 1", "50 -E End 3"},
        {50, "49", "50 -- Somewheres in between 1"},
        {50, "Last -49", "1 -- Somewheres in between 2"},
        {50, "Last -49 -1", "1 B- Beginning 3"},
        {50, "2147483647", "50 -E End 1"},
        {50, "Last -2147483648", "1 B- Beginning 2"},
    };
    // The outcomes must not depend on how many rows a link holds, so the same list runs with both
    // windows.
    for (int window : {1, 5}) {
        for (const FlagCase &c : cases) {
            SCOPED_TRACE(String("records ") + IntToStr(c.records) + ", window " + IntToStr(window) + ": " + c.ops);
            // Each case needs a NUMBERS table of its own size, so the fixture is rebuilt. It ends
            // set up, which matches the one TearDown the framework still calls.
            TearDown();
            SetUp();
            label = "Label2";
            open(c.records, window);
            EXPECT_EQ(label, "Beginning"); // set as the source became active on opening
            EXPECT_EQ(run(c.ops), c.outcome);
            // The link lives as long as the test while the source is freed with its owner in
            // TearDown, so it is detached first.
            link.setDataSource(nullptr);
        }
    }
}

TEST_F(NavigationTest, LongMovesLandExactlyAndTheWindowFollows)
{
    open(1000, 5);
    EXPECT_EQ(link.rows(), "*1 2 3 4 5");
    // A target below the window becomes its last row and one above it the first; a move inside the
    // window leaves the rows alone. So 501 ends a window starting at 497, -3 only moves the star
    // to 498, and -300 puts 198 on top.
    table->MoveBy(500);
    EXPECT_EQ(current(), 501);
    EXPECT_EQ(link.rows(), "497 498 499 500 *501");
    table->MoveBy(-3);
    EXPECT_EQ(link.rows(), "497 *498 499 500 501");
    table->MoveBy(-300);
    EXPECT_EQ(link.rows(), "*198 199 200 201 202");
    table->Next();
    EXPECT_EQ(link.rows(), "198 *199 200 201 202");
    table->Last();
    EXPECT_EQ(link.rows(), "996 997 998 999 *1000");
    table->MoveBy(-7);
    EXPECT_EQ(link.rows(), "*993 994 995 996 997");
    // Shrinking the window keeps the current record in it. A row number beyond the window then
    // reads as empty text.
    link.setBufferCount(3);
    EXPECT_EQ(link.rows(), "*993 994 995");
    EXPECT_EQ(link.fieldText(7, table->fields(0)), "");
}

TEST_F(NavigationTest, LinksHearOfScrollsEditsAndTheSourceState)
{
    open(10, 3);
    EXPECT_EQ(link.journal, std::vector<String>{"active"});
    link.journal.clear();
    // The first two steps stay within the three rows and report a distance of 0; the third moves
    // the rows by one.
    table->Next();
    table->Next();
    table->Next(); // the window moves down a row
    EXPECT_EQ(link.rows(), "2 3 *4");
    EXPECT_TRUE(link.Edit());
    table->fields(1)->setAsString("four");
    // The link shows the value being edited before it is posted.
    EXPECT_EQ(link.fieldText(link.activeRecord(), table->fields(1)), "four");
    table->Post();
    // The new record takes the place of record 4 in the window and has no text yet, so only the
    // star is left; Cancel brings 4 back.
    table->Insert();
    EXPECT_EQ(link.rows(), "2 3 *");
    table->Cancel();
    EXPECT_EQ(link.rows(), "2 3 *4");
    EXPECT_EQ(link.journal, (std::vector<String>{"scrolled 0", "scrolled 0", "scrolled 1", "editing", "record NAME",
                                                 "browsing", "changed", "editing", "changed", "browsing", "changed"}));
    link.journal.clear();
    // Without automatic editing the link's request is refused, and the journal gets no entry for
    // it.
    source->setAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    // A disabled source looks closed to its links although the table stays open: no rows, and
    // "inactive" in the journal. Enabling it again reports "active".
    source->setEnabled(false);
    EXPECT_FALSE(link.active());
    EXPECT_EQ(link.recordCount(), 0);
    source->setEnabled(true);
    table->Close();
    EXPECT_EQ(link.journal, (std::vector<String>{"inactive", "active", "inactive"}));
}

TEST_F(NavigationTest, BookmarksReturnToTheirRecordNearTheMiddle)
{
    open(100, 5);
    TBookmark first = table->GetBookmark();
    ASSERT_NE(first, nullptr);
    table->MoveBy(40);
    TBookmark forty = table->GetBookmark();
    table->Last();
    link.journal.clear();
    changes = 0;
    // Going to a bookmark rebuilds the window around the record, so 41 gets the middle row of
    // five. It is reported as one change of the whole dataset, not as a scroll.
    table->GotoBookmark(forty);
    EXPECT_EQ(current(), 41);
    EXPECT_EQ(link.rows(), "39 40 *41 42 43");
    EXPECT_EQ(link.journal, std::vector<String>{"changed"});
    EXPECT_EQ(changes, 1);
    // Nothing lies before record 1, so it gets the top row. The flags stay clear even there, as a
    // bookmark jump does not count as reaching an end.
    table->GotoBookmark(first);
    EXPECT_EQ(link.rows(), "*1 2 3 4 5");
    EXPECT_FALSE(table->bof());
    EXPECT_FALSE(table->eof());

    // Edits elsewhere and of the bookmarked record itself keep the bookmark valid.
    table->Edit();
    table->fields(1)->setAsString("first");
    table->Post();
    table->Last();
    table->Edit();
    table->fields(1)->setAsString("last");
    table->GotoBookmark(forty); // posts the pending edit first
    EXPECT_EQ(current(), 41);
    table->GotoBookmark(first);
    EXPECT_EQ(table->fields(1)->asString(), "first");
    table->Last();
    // Shows that the edit left pending by the jump was written and not dropped.
    EXPECT_EQ(table->fields(1)->asString(), "last");

    // Null: nothing at all, not even posting.
    table->Edit();
    table->fields(1)->setAsString("pending");
    // No bookmark can be taken while a record is being edited.
    EXPECT_EQ(table->GetBookmark(), nullptr);
    changes = 0;
    table->GotoBookmark(nullptr);
    EXPECT_EQ(table->state(), dsEdit);
    EXPECT_EQ(changes, 0);
    table->Cancel();
    table->FreeBookmark(first);
    table->FreeBookmark(forty);
    // Freeing null is allowed, so callers need not check what GetBookmark returned.
    table->FreeBookmark(nullptr);
}

TEST_F(NavigationTest, BookmarksWorkWithoutAnIndexAndFailAsEngineErrors)
{
    rawSql("CREATE TABLE ANIMALS (NAME TEXT, SIZE INTEGER);"
           "INSERT INTO ANIMALS VALUES ('Zebra', 5), ('Ant', 1), ('Mole', 2), ('Bat', 1);");
    table = new TTable(owner());
    table->setDatabaseName("TEST");
    table->setTableName("ANIMALS.DBF");
    table->Open();
    EXPECT_EQ(table->indexFieldCount(), 0);
    EXPECT_EQ(table->fields(0)->asString(), "Zebra"); // natural order
    table->MoveBy(2);
    TBookmark mole = table->GetBookmark();
    table->First();
    table->GotoBookmark(mole);
    EXPECT_EQ(table->fields(0)->asString(), "Mole");
    rawSql("DELETE FROM ANIMALS WHERE NAME = 'Mole';");
    EXPECT_EQ(raised([&] { table->GotoBookmark(mole); }).rfind("EDBEngineError: ", 0), 0u);
    table->FreeBookmark(mole);

    // The last record deleted and others added: one of them takes the rowid that was the old
    // one's, and the bookmark of the old one finds no record.
    table->Last();
    TBookmark bat = table->GetBookmark();
    rawSql("DELETE FROM ANIMALS WHERE NAME = 'Bat'; INSERT INTO ANIMALS VALUES ('Owl', 2), ('Newt', 1);");
    EXPECT_EQ(rawScalar(dbPath_, "SELECT NAME FROM ANIMALS WHERE rowid = 4"), "Newt");
    EXPECT_EQ(raised([&] { table->GotoBookmark(bat); }), "EDBEngineError: Record not found. Table: ANIMALS");
    table->Close();
    table->Open();
    EXPECT_EQ(raised([&] { table->GotoBookmark(bat); }), "EDBEngineError: Record not found. Table: ANIMALS");
    table->FreeBookmark(bat);
    table->Last();
    EXPECT_EQ(table->fields(0)->asString(), "Newt");
    TBookmark newt = table->GetBookmark();
    table->First();
    table->GotoBookmark(newt);
    EXPECT_EQ(table->fields(0)->asString(), "Newt");
    // Edited through the table it is still the bookmarked record; changed by another program,
    // it can no longer be told from a record that took its place.
    table->Edit();
    table->fields(0)->setAsString("Great Newt");
    table->Post();
    table->First();
    table->GotoBookmark(newt);
    EXPECT_EQ(table->fields(0)->asString(), "Great Newt");
    rawSql("UPDATE ANIMALS SET SIZE = 3 WHERE NAME = 'Great Newt';");
    EXPECT_EQ(raised([&] { table->GotoBookmark(newt); }), "EDBEngineError: Record not found. Table: ANIMALS");
    table->FreeBookmark(newt);
}

TEST_F(NavigationTest, EngineFailureWhileReadingStillUpdatesFlagsAndNotifies)
{
    open(20, 5);
    table->MoveBy(3);
    changes = 0;
    // Makes the next read fail inside Last. The call raises, but the end flag is set and the one
    // change is reported before the error reaches the caller.
    engine::failNext(engine::FaultSite::Read, engine::DatabaseFault);
    EXPECT_EQ(raised([&] { table->Last(); }).rfind("EDBEngineError: ", 0), 0u);
    EXPECT_TRUE(table->eof());
    EXPECT_EQ(changes, 1);
    table->First();
    // Now the skipping itself fails. First had set the beginning flag, yet the label shows that
    // MoveBy cleared it before it failed.
    engine::failNext(engine::FaultSite::Skip, engine::DatabaseFault);
    changes = 0;
    EXPECT_EQ(raised([&] { table->MoveBy(10); }).rfind("EDBEngineError: ", 0), 0u);
    EXPECT_EQ(changes, 1); // the scroll is reported after the failure too
    EXPECT_EQ(label, "Somewheres in between");
}

// A read that fails within First or Last: when no record was read both flags stay set; once
// one was, the end moved to is the only flag set, and the label and Prior follow from it.
TEST_F(NavigationTest, FirstAndLastWithAFailedReadSetTheFlagsOfWhatWasRead)
{
    const struct {
        const char *op;
        int skip;
        const char *outcome;
        const char *thenStep;
    } cases[] = {
        {"First", 0, "0 BE Beginning 0", "0 BE Beginning 0"},
        {"First", 1, "1 B- Beginning 0", "2 -- Somewheres in between 1"},
        {"Last", 0, "0 BE Beginning 0", "0 BE Beginning 0"},
        {"Last", 1, "20 -E End 0", "19 -- Somewheres in between 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(String(c.op) + " skip " + IntToStr(c.skip));
        open(20, 5);
        run("7");
        engine::failNext(engine::FaultSite::Read, engine::DatabaseFault, c.skip);
        changes = 0;
        const String error = raised([&] { String(c.op) == "First" ? table->First() : table->Last(); });
        EXPECT_EQ(error.rfind("EDBEngineError: ", 0), 0u) << error;
        EXPECT_EQ(changes, 1); // dataset changed, also after the failure
        EXPECT_EQ(run(""), c.outcome);
        EXPECT_EQ(run(String(c.op) == "First" ? "Next" : "Prior"), c.thenStep);
        table->Close();
        rawSql("DROP TABLE NUMBERS;");
    }
}

TEST_F(NavigationTest, RecordCountThroughTheHandle)
{
    open(0, 1);
    // Starts at a value no count can have, so the 0 below proves that the call wrote its result.
    std::int32_t count = -1;
    Check(EngineRecordCount(table->handle(), &count));
    EXPECT_EQ(count, 0);
    table->Close();
    // The rows come in through another connection while the table is closed; after opening again,
    // the new handle counts both.
    rawSql("INSERT INTO NUMBERS VALUES (7, 'x'), (8, 'y');");
    table->Open();
    Check(EngineRecordCount(table->handle(), &count));
    EXPECT_EQ(count, 2);
    engine::failNext(engine::FaultSite::Count, engine::DatabaseFault);
    EXPECT_EQ(raised([&] { Check(EngineRecordCount(table->handle(), &count)); }).rfind("EDBEngineError: ", 0), 0u);
    // With the entry switched off the call returns an error code and leaves count alone, hence the
    // 5 set beforehand. Check turns that code into an exception showing it in hexadecimal.
    setEngineEntryAvailable(RecordCountEntry, false);
    count = 5;
    EXPECT_EQ(EngineRecordCount(table->handle(), &count), 0x274F);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(raised([] { Check(0x274F); }), "EDBEngineError: BDE error $274F");
    // The switch does not belong to the table or the fixture, so the test turns it back on itself.
    setEngineEntryAvailable(RecordCountEntry, true);
    table->Close();
    EXPECT_EQ(table->handle(), 0u);
}

} // namespace

// STEPPER's Next, Prior and MoveBy show the table as another program left it when the command
// began: rows it deleted are passed over, rows it added and changed are shown, also among the
// rows the engine had read ahead.
TEST_F(NavigationTest, MovesShowWhatAnotherProgramChangedSinceTheLastCommand)
{
    open(100, 1);
    ASSERT_EQ(run("Next"), "2 -- Somewheres in between 1");
    rawSql("DELETE FROM NUMBERS WHERE ID IN (3, 4); UPDATE NUMBERS SET NAME = 'changed' WHERE ID = 5");
    EXPECT_EQ(run("Next"), "5 -- Somewheres in between 1");
    EXPECT_EQ(table->fields(1)->asString(), "changed");
    rawSql("DELETE FROM NUMBERS WHERE ID BETWEEN 6 AND 11");
    EXPECT_EQ(run("3"), "14 -- Somewheres in between 1");
    EXPECT_EQ(run("-2"), "12 -- Somewheres in between 1");
    rawSql("INSERT INTO NUMBERS VALUES (11, 'back'); DELETE FROM NUMBERS WHERE ID = 5");
    EXPECT_EQ(run("Prior"), "11 -- Somewheres in between 1");
    EXPECT_EQ(run("Prior"), "2 -- Somewheres in between 1");
}
