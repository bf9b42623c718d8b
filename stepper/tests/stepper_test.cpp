// STEPPER through its real window: the position label after every kind of move on tables of
// every size, the typed move count, the one bookmark, and the start-up failure of the program.
#include "step.h"

#include "application.h"
#include "demosdb.h"
#include "formstesting.h"
#include "gridtesting.h"
#include "startupfailure.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// These must match the captions set in DataSource1DataChange letter for letter, "Somewheres"
// included.
const String beginning = "Beginning", end = "End", between = "Somewheres in between";

// Each test gets a new database; the form is deleted in TearDown, before db is destroyed. A test
// that deletes its form earlier must set the pointer to null.
class StepperTest : public ::testing::Test {
protected:
    void TearDown() override { delete form; }
    // ANIMALS without an index, records named A1..An in their natural order; SIZE below 100.
    void createAnimals(int count)
    {
        // The check on SIZE lets a test provoke a refused post simply by typing 500.
        db.sql("CREATE TABLE ANIMALS (NAME VARCHAR(10), SIZE SMALLINT CHECK (SIZE < 100), WEIGHT SMALLINT,"
               " AREA VARCHAR(20))");
        // The query would insert its first row even for a count of 0, hence the test. Record A3
        // gets SIZE 3 and WEIGHT 6, and the remainder by 50 keeps generated sizes within the
        // check.
        if (count > 0)
            db.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + IntToStr(count) +
                   ") INSERT INTO ANIMALS SELECT 'A' || i, i % 50, i * 2, 'Area' FROM n");
    }
    void showForm()
    {
        form = new TForm1(Application);
        form->Show();
    }
    // Clicks the real button, so the text passes through MoveByButtonClick and its StrToInt.
    void moveBy(const String &text)
    {
        form->Edit1->setText(text);
        ClickControl(form->MoveByButton);
    }
    String label() const { return form->Label2->caption(); }
    // Field 0 is NAME; an empty table has no record to read, so it is reported as an empty string.
    String current() const { return form->Table1->isEmpty() ? String() : form->Table1->fields(0)->asString(); }
    // Get, Go To, Free enabled?
    std::vector<bool> bookmarkButtons() const
    {
        return {form->GetButton->isEnabled(), form->GotoButton->isEnabled(), form->FreeButton->isEnabled()};
    }

    DemosDatabase db;
    TForm1 *form = nullptr;
};

// Both follow the order of bookmarkButtons: Get, Go To, Free.
const std::vector<bool> noBookmark = {true, false, false}, bookmarkHeld = {false, true, true};

TEST_F(StepperTest, StartsAtTheBeginningWithNoBookmark)
{
    for (int records : {0, 3}) {
        SCOPED_TRACE(records);
        // The previous form is gone by now, and with it the open table that would be dropped here.
        db.sql("DROP TABLE IF EXISTS ANIMALS");
        createAnimals(records);
        showForm();
        EXPECT_EQ(form->caption(), "Stepper");
        EXPECT_EQ(form->clientHeight(), 413);
        EXPECT_EQ(form->DBGrid1->top(), 248);
        EXPECT_EQ(form->Label2->parent(), form->Panel1);
        EXPECT_EQ(form->Label2->alignment(), taCenter);
        // Holds for no records as well, since the label tests the beginning before the end.
        EXPECT_EQ(label(), beginning);
        EXPECT_EQ(bookmarkButtons(), noBookmark);
        // A disabled button shows greyed text, not the form font's colour.
        QPalette shades = form->GotoButton->widget()->palette();
        EXPECT_NE(shades.color(QPalette::Disabled, QPalette::ButtonText),
                  shades.color(QPalette::Active, QPalette::ButtonText));
        EXPECT_EQ(form->Edit1->text(), "0");
        EXPECT_EQ(current(), records ? "A1" : "");
        delete form;
        form = nullptr;
    }
}

// One click of a navigation button (or Move By with a count) and what it leaves.
struct Step {
    const char *button; // "First", "Last", "Next", "Prior" or a Move By count
    String label;
    String current;
};

TEST_F(StepperTest, TheLabelFollowsTheFlagsOnTablesOfEverySize)
{
    // Reaching the last record is not yet the end: with two records, Next shows A2 as in between,
    // and only a second Next, which cannot move, gives "End". Move By works alike: from A1, 29
    // lands exactly on A30 and stays in between, while 250 from A29 runs out of records and gives
    // "End". A count of 0 changes neither the record nor the label.
    const struct {
        int records;
        std::vector<Step> steps;
    } cases[] = {
        {0, {{"First", beginning, ""}, {"Next", beginning, ""}, {"Last", beginning, ""}, {"Prior", beginning, ""},
             {"Next", beginning, ""}, {"5", beginning, ""}}},
        {1, {{"First", beginning, "A1"}, {"Next", end, "A1"}, {"Next", end, "A1"}, {"Prior", beginning, "A1"},
             {"Last", end, "A1"}, {"Prior", beginning, "A1"}}},
        {2, {{"Next", between, "A2"}, {"Next", end, "A2"}, {"Prior", between, "A1"}, {"Prior", beginning, "A1"},
             {"Last", end, "A2"}, {"Prior", between, "A1"}, {"First", beginning, "A1"}, {"Next", between, "A2"}}},
        {30, {{"Next", between, "A2"}, {"Last", end, "A30"}, {"Prior", between, "A29"}, {"250", end, "A30"},
              {"-5", between, "A25"}, {"0", between, "A25"}, {"-100", beginning, "A1"}, {"0", beginning, "A1"},
              {"Prior", beginning, "A1"}, {"29", between, "A30"}, {"Next", end, "A30"}, {"1", end, "A30"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.records);
        db.sql("DROP TABLE IF EXISTS ANIMALS");
        createAnimals(c.records);
        showForm();
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.button);
            const String name = s.button;
            if (name == "First")
                ClickControl(form->FirstButton);
            else if (name == "Last")
                ClickControl(form->LastButton);
            else if (name == "Next")
                ClickControl(form->NextButton);
            else if (name == "Prior")
                ClickControl(form->PriorButton);
            else
                moveBy(name);
            // Both are checked after each step, because the label can change while the record
            // stays, as with Next on a single record.
            EXPECT_EQ(label(), s.label);
            EXPECT_EQ(current(), s.current);
        }
        delete form;
        form = nullptr;
    }
}

TEST_F(StepperTest, MoveByTakesWhatStrToIntAcceptsAndNothingElse)
{
    createAnimals(40);
    showForm();
    // The counts start from A1, so 12 leads to A13 and $1F, which is 31, to A32. Counts beyond the
    // table stop at A1 or A40.
    const struct {
        const char *text;
        const char *current; // null: rejected
    } cases[] = {
        {"   12", "A13"}, {"+3", "A4"}, {"-3", "A1"}, {"$1F", "A32"}, {"$1f", "A32"},
        {"-2147483648", "A1"}, {"2147483647", "A40"}, {"100000", "A40"}, {"-100000", "A1"},
        {"12 ", nullptr}, {"", nullptr}, {"1.5", nullptr}, {"2147483648", nullptr}, {"abc", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        form->Table1->First();
        // From the first record a step back would show nothing, so this case starts on A4 and
        // returns to A1.
        if (String(c.text) == "-3")
            form->Table1->MoveBy(3);
        if (c.current) {
            EXPECT_FALSE(BoxOf([&] { moveBy(c.text); }).shown);
            EXPECT_EQ(current(), c.current);
            continue;
        }
        // A pending grid edit stays pending: the table is not touched at all.
        ClickCell(form->DBGrid1, 1, 3);
        // Row 1 and column 3, counted from zero, are the AREA of A2.
        TypeIntoGrid(form->DBGrid1, "Marsh");
        ASSERT_EQ(form->Table1->state(), dsEdit);
        String shownBefore = label();
        TBoxSeen report = BoxOf([&] { moveBy(c.text); });
        // The box ends the sentence with a full stop that the exception's own message does not
        // have.
        EXPECT_EQ(report.text, String("'") + c.text + "' is not a valid integer value.");
        EXPECT_EQ(form->Table1->state(), dsEdit);
        EXPECT_EQ(current(), "A2");
        EXPECT_EQ(label(), shownBefore);
        EXPECT_EQ(form->Edit1->text(), c.text);
        // Drops the typed text; otherwise the next round's First would post it and the final count
        // would not be 0.
        form->Table1->Cancel();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ANIMALS WHERE AREA = 'Marsh'"), "0");
}

TEST_F(StepperTest, ARefusedPostStopsEveryMove)
{
    createAnimals(5);
    showForm();
    ClickCell(form->DBGrid1, 1, 0);
    ASSERT_EQ(label(), between);
    ClickControl(form->GetButton); // so that Go To has a bookmark to go to
    // Pointers to members let one loop click every button that moves the table.
    TButton *TForm1::*moves[] = {&TForm1::NextButton, &TForm1::PriorButton, &TForm1::FirstButton,
                                 &TForm1::LastButton, &TForm1::MoveByButton, &TForm1::GotoButton};
    // A valid count, so that Move By gets past StrToInt and is stopped by the post.
    form->Edit1->setText("2");
    ClickCell(form->DBGrid1, 1, 1);
    TypeIntoGrid(form->DBGrid1, "500"); // SIZE takes values below 100 only
    // Each move has to post the pending row first. The refusal leaves that row in edit, so the
    // same 500 serves all six moves.
    for (auto move : moves) {
        SCOPED_TRACE((form->*move)->caption());
        TBoxSeen report = BoxOf([&] { ClickControl(form->*move); });
        EXPECT_TRUE(report.shown);
        EXPECT_EQ(form->Table1->state(), dsEdit);
        EXPECT_EQ(current(), "A2");
        EXPECT_EQ(label(), between);
    }
    // The stored value is still the generated one, 2 % 50 = 2.
    EXPECT_EQ(db.scalar("SELECT SIZE FROM ANIMALS WHERE NAME = 'A2'"), "2");
}

TEST_F(StepperTest, TheBookmarkReturnsAcrossMovesAndEditsUntilFreed)
{
    createAnimals(30);
    showForm();
    ClickControl(form->GetButton); // on the first record
    EXPECT_EQ(bookmarkButtons(), bookmarkHeld);
    ClickControl(form->LastButton);
    ClickControl(form->GotoButton);
    EXPECT_EQ(current(), "A1");
    EXPECT_EQ(label(), between); // Go To clears both flags
    ClickControl(form->FreeButton);
    EXPECT_EQ(bookmarkButtons(), noBookmark);

    // Go To left the table on A1, so nine records on is A10.
    moveBy("9");
    ClickControl(form->GetButton);
    // From A10 the counts lead to A25, A5 and the last record, A30, and Go To must come back from
    // each.
    for (const char *count : {"15", "-5", "100"}) {
        SCOPED_TRACE(count);
        moveBy(count);
        ClickControl(form->GotoButton);
        EXPECT_EQ(current(), "A10");
        EXPECT_EQ(label(), between);
        EXPECT_EQ(bookmarkButtons(), bookmarkHeld);
    }

    // Edits elsewhere and of the bookmarked record itself: Go To posts the pending one first.
    form->Table1->First();
    ClickCell(form->DBGrid1, 0, 3);
    TypeIntoGrid(form->DBGrid1, "Desert");
    ClickControl(form->GotoButton);
    EXPECT_EQ(current(), "A10");
    EXPECT_EQ(db.scalar("SELECT AREA FROM ANIMALS WHERE NAME = 'A1'"), "Desert");
    // Changing NAME shows that the bookmark holds on to the record and not to the displayed value.
    form->Table1->Edit();
    form->Table1->fields(0)->setAsString("Renamed");
    form->Table1->Post();
    ClickControl(form->LastButton);
    ClickControl(form->GotoButton);
    EXPECT_EQ(current(), "Renamed");
    EXPECT_EQ(form->Table1->state(), dsBrowse);
    ClickControl(form->FreeButton);
    EXPECT_EQ(bookmarkButtons(), noBookmark);
}

TEST_F(StepperTest, ANullBookmarkStillSwitchesTheButtonsAndGoToDoesNothing)
{
    for (int records : {0, 3}) {
        SCOPED_TRACE(records);
        db.sql("DROP TABLE IF EXISTS ANIMALS");
        createAnimals(records);
        showForm();
        if (records > 0) { // a pending edit: no bookmark is taken, and Go To posts nothing
            ClickCell(form->DBGrid1, 1, 3);
            TypeIntoGrid(form->DBGrid1, "Tundra");
        }
        // With records this is dsEdit; Get, Go To and the refused bookmark must leave it as it is.
        TDataSetState state = form->Table1->state();
        ClickControl(form->GetButton);
        EXPECT_EQ(bookmarkButtons(), bookmarkHeld);
        EXPECT_FALSE(BoxOf([&] { ClickControl(form->GotoButton); }).shown);
        EXPECT_EQ(form->Table1->state(), state);
        EXPECT_EQ(current(), records ? "A2" : "");
        // Free must also work when the held bookmark is null.
        ClickControl(form->FreeButton);
        EXPECT_EQ(bookmarkButtons(), noBookmark);
        // The form is deleted without being closed, so the pending edit is not posted as
        // CloseQuery would do; the count below confirms it.
        delete form;
        form = nullptr;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM ANIMALS WHERE AREA = 'Tundra'"), "0");
    }
}

TEST_F(StepperTest, MovingInTheGridRecomputesTheLabel)
{
    createAnimals(4);
    showForm();
    // Grid rows count from zero, so this selects A3, which is neither end of the table.
    ClickCell(form->DBGrid1, 2, 0);
    EXPECT_EQ(label(), between);
    ClickControl(form->FirstButton);
    EXPECT_EQ(label(), beginning);
    // The key moves the table without any button handler, so the label can follow only through the
    // data source's notification.
    PressGridKey(form->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(current(), "A2");
    EXPECT_EQ(label(), between);
}

TEST_F(StepperTest, ClosingTheWindowPostsAPendingEditAndStaysOpenWhenItIsRefused)
{
    createAnimals(3);
    showForm();
    ClickCell(form->DBGrid1, 1, 1);
    TypeIntoGrid(form->DBGrid1, "500");
    // Closing asks CloseQuery, whose attempt to post 500 is refused and reported; the window then
    // has to stay.
    TBoxSeen report = BoxOf([&] { form->widget()->close(); });
    EXPECT_TRUE(report.shown);
    EXPECT_TRUE(form->widget()->isVisible());
    EXPECT_EQ(form->Table1->state(), dsEdit);

    // Escape drops the refused 500, so that the next edit of A2 can be posted.
    PressGridKey(form->DBGrid1, Qt::Key_Escape);
    ClickCell(form->DBGrid1, 1, 3);
    TypeIntoGrid(form->DBGrid1, "Kept");
    form->widget()->close();
    EXPECT_FALSE(form->widget()->isVisible());
    // Nothing but the closing itself posted this row.
    EXPECT_EQ(db.scalar("SELECT AREA FROM ANIMALS WHERE NAME = 'A2'"), "Kept");
}

// The editing grid under the keys, on a table without an index: what each key sequence leaves
// stored (read on a connection of the test's own), the current record and column, the table's
// state, whether the cell editor is open, and the message boxes shown on the way.
TEST_F(StepperTest, GridKeysStoreMoveAndCancelAsTheUserMeantThem)
{
    const String all = "A1:1:Area A2:2:Area A3:3:Area A4:4:Area";
    const std::vector<String> four = {"A1", "A2", "A3", "A4"}, three = {"A1", "A3", "A4"};
    const GridCase cases[] = {
        {"Escape in the last column drops the row's changes and stays",
         {ClickStep(1, 1), TextStep("7"), KeyStep(Qt::Key_Tab), KeyStep(Qt::Key_Tab), TextStep("x"),
          KeyStep(Qt::Key_Escape)},
         all, {"A2", 3, dsBrowse, false}, {}, four},
        {"Up from an edit of the last record posts it, no new row",
         {KeyStep(Qt::Key_End, Qt::ControlModifier), KeyStep(Qt::Key_End), TextStep("Z"), KeyStep(Qt::Key_Up)},
         "A1:1:Area A2:2:Area A3:3:Area A4:4:Z", {"A3", 3, dsBrowse, false}, {}, four},
        {"Enter in the last column ends the cell edit only",
         {ClickStep(1, 3), TextStep("Q"), KeyStep(Qt::Key_Return)}, all, {"A2", 3, dsEdit, false}, {}, four},
        {"Down from the editor in the last column posts and moves one row",
         {ClickStep(1, 3), TextStep("Q"), KeyStep(Qt::Key_Down)},
         "A1:1:Area A2:2:Q A3:3:Area A4:4:Area", {"A3", 3, dsBrowse, false}, {}, four},
        {"Ctrl+Delete from the editor deletes the record edited",
         {ClickStep(1, 3), TextStep("Q"), KeyStep(Qt::Key_Delete, Qt::ControlModifier)},
         "A1:1:Area A3:3:Area A4:4:Area", {"A3", 3, dsBrowse, false}, {"Delete record?"}, three},
        {"Escape after another program deleted the row returns to the rows that remain",
         {ClickStep(1, 1), TextStep("9"), db.otherProgram("DELETE FROM ANIMALS WHERE NAME = 'A2'"),
          KeyStep(Qt::Key_Down), KeyStep(Qt::Key_Escape)},
         "A1:1:Area A3:3:Area A4:4:Area", {"A3", 1, dsBrowse, false},
         {"Record deleted by another user. Table: ANIMALS."}, three},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.name);
        db.sql("DROP TABLE IF EXISTS ANIMALS");
        createAnimals(4);
        showForm();
        RunGridCase(form->DBGrid1, c, [this] {
            return db.scalar("SELECT group_concat(NAME || ':' || SIZE || ':' || AREA, ' ')"
                             " FROM (SELECT * FROM ANIMALS ORDER BY rowid)");
        });
        form->Table1->Cancel();
        delete form;
        form = nullptr;
    }
}

// In a window lower than designed the grid reaches up under the BookMark box, which paints
// its own background over it.
TEST_F(StepperTest, TheBookMarkBoxCoversTheGridWhereTheyOverlap)
{
    createAnimals(20);
    showForm();
    QPoint inBox(form->GroupBox1->left() + 14, form->GroupBox1->top() + form->GroupBox1->height() - 10);
    auto shown = [&] {
        QApplication::processEvents();
        QImage window = form->widget()->grab().toImage();
        return window.pixelColor(inBox * window.devicePixelRatio()).rgb();
    };
    QRgb designed = shown();
    form->setClientHeight(300);
    ASSERT_LT(form->DBGrid1->top(), inBox.y() - 10);
    EXPECT_EQ(shown(), designed);
}

TEST(StepperProgram, ATableOrAliasThatDoesNotOpenEndsTheProgramBeforeItsWindow)
{
    // Table1 opens while the form's constructor reads the form file, so a failure there comes
    // before the message loop starts.
    ExpectStartupFailure(STEPPER_PATH, "stepper");
}

} // namespace
