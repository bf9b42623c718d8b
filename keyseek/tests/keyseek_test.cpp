// KEYSEEK through its real window: the four commands over a live customer table, their
// messages, what a pending grid edit does to them, and the start-up failure of the program.
#include "main.h"

#include "application.h"
#include "demosdb.h"
#include "formstesting.h"
#include "gridtesting.h"
#include "startupfailure.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Keys = std::vector<String>;
// In ascending key order, as the grid is expected to show them. The gaps of ten leave room for
// keys that no row has, such as 1035.
const Keys allKeys = {"1010", "1020", "1030", "1040", "1050", "1060"};

// Each test gets a new database and an empty form pointer. The customer table must be created
// before showForm, because the form's constructor opens Table1.
class KeyseekTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the form and its table go while the engine behind
    // db is still running. Deleting null does nothing when a test made no form.
    void TearDown() override { delete form; }
    // CUSTOMER on an integer key (or on none) with the customers of allKeys.
    void createCustomers(bool keyed = true)
    {
        // Without PRIMARY KEY the table has no index at all, which is the case the last
        // KeyseekTest but one needs.
        db.sql(String("CREATE TABLE CUSTOMER (CustNo INTEGER") + (keyed ? " PRIMARY KEY" : "") +
               ", Company VARCHAR(30) NOT NULL, City VARCHAR(20))");
        for (const String &key : allKeys)
            db.sql("INSERT INTO CUSTOMER VALUES (" + key + ", 'Company " + key + "', 'Town')");
    }
    void showForm()
    {
        form = new TForm1(Application);
        form->Show();
    }
    // Types the texts into the edits (null: leave it) and clicks the button.
    void command(TButton *button, const char *search, const char *start = nullptr, const char *end = nullptr)
    {
        // Null and "" differ: null keeps the text already in the edit, while "" empties it and so
        // searches for a blank key.
        if (search)
            form->SearchEdit->setText(search);
        if (start)
            form->StartEdit->setText(start);
        if (end)
            form->EndEdit->setText(end);
        ClickControl(button);
    }
    // The key of the table's current row, in contrast to shown(), which lists the keys of the rows
    // in the grid.
    String current() const { return form->Table1->fields(0)->asString(); }
    Keys shown() const { return GridColumn(form->DBGrid1, 0); }

    DemosDatabase db;
    TForm1 *form = nullptr;
};

// The edits still hold their own names as text, as the form file sets them. The conversion test
// further down relies on these untouched texts.
TEST_F(KeyseekTest, OpensOnTheFirstCustomerWithTheDesignTexts)
{
    createCustomers();
    showForm();
    EXPECT_EQ(form->caption(), "Keyseek");
    EXPECT_EQ(form->clientWidth(), 481);
    EXPECT_EQ(form->clientHeight(), 302);
    EXPECT_EQ(form->DBGrid1->align(), alBottom);
    EXPECT_EQ(form->DBGrid1->top(), 133);
    EXPECT_EQ(form->DBGrid1->height(), 169);
    EXPECT_EQ(form->DBGrid1->options(), DefaultGridOptions);
    EXPECT_EQ(form->SearchEdit->parent(), form->Panel1);
    EXPECT_EQ(form->CancelButton->parent(), form->Panel2);
    EXPECT_EQ(form->SearchEdit->text(), "SearchEdit");
    EXPECT_EQ(form->StartEdit->text(), "StartEdit");
    EXPECT_EQ(form->EndEdit->text(), "EndEdit");
    EXPECT_EQ(form->ExactButton->caption(), "Find Exact");
    EXPECT_EQ(form->Label1->caption(), "Range end:");
    EXPECT_EQ(shown(), allKeys);
    EXPECT_EQ(current(), "1010");
}

TEST_F(KeyseekTest, FindExactAndFindNearestOnEveryKindOfKey)
{
    createCustomers();
    showForm();
    const struct {
        bool exact;
        const char *text;
        const char *current;
        const char *box; // the not-found box's text, or null for none
    } cases[] = {
        {true, "1030", "1030", nullptr},
        {true, "1060", "1060", nullptr}, // the current row stays current
        {true, "1035", "1060", "Match for \"1035\" not found."},
        {true, "", "1060", "Match for \"\" not found."}, // a blank key that no row has
        {false, "1035", "1040", nullptr},
        {false, "1040", "1040", nullptr},
        {false, "-5", "1010", nullptr},   // below every key: the first row
        {false, "1009", "1010", nullptr},
        {false, "1061", "1060", nullptr}, // above every key: the last row
        {false, "99999", "1060", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts on 1060. A failed exact search must therefore leave 1060 current, as
        // with 1035, while a nearest search for 1035 has to move back to 1040.
        form->Table1->Last();
        // BoxOf is used for the cases without a box too; shown is then false and the armed answer
        // is used up before the next case.
        TBoxSeen box = BoxOf([&] { command(c.exact ? form->ExactButton : form->NearestButton, c.text); });
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(box.shown, c.box != nullptr);
        if (c.box) {
            EXPECT_EQ(box.title, "Information");
            EXPECT_EQ(box.text, c.box);
        }
        // A search moves the current row but never hides rows.
        EXPECT_EQ(shown(), allKeys);
    }
}

TEST_F(KeyseekTest, RangesIncludeBothBoundsAndCancelShowsAllAgain)
{
    createCustomers();
    showForm();
    const struct {
        const char *start, *end;
        Keys rows;
    } cases[] = {
        {"1020", "1040", {"1020", "1030", "1040"}},
        {"1030", "1030", {"1030"}},         // same start and end
        {"1040", "1020", {}},               // start above end
        {"1031", "1039", {}},               // no key between them
        {"-1", "99999", allKeys},
        {"1055", "2000", {"1060"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(String(c.start) + ".." + c.end);
        // Starts on 1060, so that finding the first row of 1020..1040 current proves that applying
        // the range moved there.
        form->Table1->Last();
        command(form->ApplyButton, nullptr, c.start, c.end);
        EXPECT_EQ(shown(), c.rows);
        // An empty range has no first row to compare with.
        if (!c.rows.empty()) {
            EXPECT_EQ(current(), c.rows.front());
        }
        // Cancelling also prepares the next case, which must start with all rows shown.
        command(form->CancelButton, nullptr);
        EXPECT_EQ(shown(), allKeys);
    }
}

TEST_F(KeyseekTest, TheSameRangeTwiceChangesNothingUntilCancelled)
{
    createCustomers();
    showForm();
    command(form->ApplyButton, nullptr, "1020", "1050");
    ASSERT_EQ(current(), "1020");
    // Rows count within the range: 1020, 1030, 1040, 1050, so row 2 is 1040. The click moves off
    // the first row, where a newly applied range would put the table.
    ClickCell(form->DBGrid1, 2, 1);
    ASSERT_EQ(current(), "1040");
    // The bounds equal those already in force, so the table stays on 1040 instead of going back to
    // 1020.
    command(form->ApplyButton, nullptr, "1020", "1050");
    EXPECT_EQ(current(), "1040");
    EXPECT_EQ(shown(), (Keys{"1020", "1030", "1040", "1050"}));

    command(form->CancelButton, nullptr);
    EXPECT_EQ(current(), "1040"); // the current row stays current
    EXPECT_EQ(shown(), allKeys);
    command(form->CancelButton, nullptr); // no range: nothing happens
    EXPECT_EQ(current(), "1040");
    // The same bounds as before, but after the cancel they form a new range, so the first row,
    // 1020, becomes current again.
    command(form->ApplyButton, nullptr, "1020", "1050");
    EXPECT_EQ(current(), "1020");
}

TEST_F(KeyseekTest, TextsThatDoNotConvertStopTheCommandAndKeepTheRange)
{
    createCustomers();
    showForm();
    const struct {
        // A pointer to member, so that the table names a button of TForm1 and the loop applies it
        // to the form at hand.
        TButton *TForm1::*button;
        const char *search, *start, *end;
        const char *message;
    } cases[] = {
        // The untouched edits on a numeric key; the range's start key is set first.
        {&TForm1::ExactButton, nullptr, nullptr, nullptr, "'SearchEdit' is not a valid integer value for field 'CustNo'."},
        {&TForm1::NearestButton, nullptr, nullptr, nullptr, "'SearchEdit' is not a valid integer value for field 'CustNo'."},
        {&TForm1::ApplyButton, nullptr, "StartEdit", "EndEdit", "'StartEdit' is not a valid integer value for field 'CustNo'."},
        {&TForm1::ApplyButton, nullptr, "1010", "x1", "'x1' is not a valid integer value for field 'CustNo'."},
    };
    // The range starts on 1030 and Next moves to 1040. A command that wrongly set a range or moved
    // would show up as another current row or other rows.
    command(form->ApplyButton, nullptr, "1030", "1050");
    form->Table1->Next();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // In the last case 1010 converts and x1 does not. The accepted start key must not take
        // effect alone, so the rows still begin at 1030.
        TBoxSeen report = BoxOf([&] { command(form->*c.button, c.search, c.start, c.end); });
        EXPECT_EQ(report.text, c.message);
        EXPECT_EQ(current(), "1040");
        EXPECT_EQ(shown(), (Keys{"1030", "1040", "1050"}));
        EXPECT_EQ(form->Table1->state(), dsBrowse);
    }
    // The commands leave the edits as typed: no case wrote to SearchEdit, and EndEdit keeps the
    // last case's text.
    EXPECT_EQ(form->SearchEdit->text(), "SearchEdit");
    EXPECT_EQ(form->EndEdit->text(), "x1");
}

// Three edits are left pending in turn: one that posts, one with a duplicate key, and one on a row
// changed meanwhile. Each command must post the edit before doing its own work.
TEST_F(KeyseekTest, APendingGridEditIsPostedFirstAndARefusedOneStopsTheCommand)
{
    createCustomers();
    showForm();
    // Row 1, column 1 is the Company of customer 1020.
    ClickCell(form->DBGrid1, 1, 1);
    TypeIntoGrid(form->DBGrid1, "Renamed");
    ASSERT_EQ(form->Table1->state(), dsEdit);
    command(form->NearestButton, "1050");
    EXPECT_EQ(current(), "1050");
    // Read through a separate connection, so the new name has reached the database file and not
    // just the grid.
    EXPECT_EQ(db.scalar("SELECT Company FROM CUSTOMER WHERE CustNo = 1020"), "Renamed");

    // A key that another row has: the engine refuses the row and the command is not carried out.
    ClickCell(form->DBGrid1, 1, 0);
    // Typing changes the key of row 1, customer 1020, to one that customer 1030 already has.
    TypeIntoGrid(form->DBGrid1, "1030");
    TBoxSeen report = BoxOf([&] { command(form->ExactButton, "1010"); });
    EXPECT_NE(report.text.find("Key violation"), String::npos) << report.text;
    // The refused row stays in edit with the typed text, so the user can correct it. In the
    // database 1020 still exists.
    EXPECT_EQ(form->Table1->state(), dsEdit);
    EXPECT_EQ(form->DBGrid1->inplaceEditor()->text().toStdString(), "1030");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CUSTOMER WHERE CustNo = 1020"), "1");
    EXPECT_EQ(db.scalar("SELECT Company FROM CUSTOMER WHERE CustNo = 1010"), "Company 1010");

    // A row that another program changed since it was read: its change is kept, and so is ours.
    PressGridKey(form->DBGrid1, Qt::Key_Escape);
    // Escape has dropped the refused edit, so this click can move to the City of customer 1030.
    ClickCell(form->DBGrid1, 2, 2);
    TypeIntoGrid(form->DBGrid1, "Harbour");
    // Changes the row behind the table's back while its edit is pending, so the values the table
    // read are out of date when it posts.
    db.sql("UPDATE CUSTOMER SET City = 'Elsewhere' WHERE CustNo = 1030");
    // No range is set, yet Cancel Range still posts the pending edit first and so meets the
    // conflict.
    report = BoxOf([&] { command(form->CancelButton, nullptr); });
    EXPECT_NE(report.text.find("Record changed by another user"), String::npos) << report.text;
    EXPECT_EQ(form->Table1->state(), dsEdit);
    EXPECT_EQ(form->DBGrid1->inplaceEditor()->text().toStdString(), "Harbour");
    EXPECT_EQ(db.scalar("SELECT City FROM CUSTOMER WHERE CustNo = 1030"), "Elsewhere");
}

TEST_F(KeyseekTest, ClosingTheWindowPostsAPendingEditAndStaysOpenWhenItIsRefused)
{
    createCustomers();
    showForm();
    ClickCell(form->DBGrid1, 1, 0);
    TypeIntoGrid(form->DBGrid1, "1030"); // a key that another row has
    // close() asks CloseQuery, which reports the refused post and returns false, so the window
    // stays visible.
    TBoxSeen report = BoxOf([&] { form->widget()->close(); });
    EXPECT_NE(report.text.find("Key violation"), String::npos) << report.text;
    EXPECT_TRUE(form->widget()->isVisible());
    EXPECT_EQ(form->Table1->state(), dsEdit);

    // Drops the duplicate key; otherwise the next click would try to post it again.
    PressGridKey(form->DBGrid1, Qt::Key_Escape);
    ClickCell(form->DBGrid1, 1, 1);
    TypeIntoGrid(form->DBGrid1, "Kept");
    // Called without BoxOf, as this edit posts and no report is expected.
    form->widget()->close();
    EXPECT_FALSE(form->widget()->isVisible());
    EXPECT_EQ(db.scalar("SELECT Company FROM CUSTOMER WHERE CustNo = 1020"), "Kept");
}

// The editing grid under the keys: what each key sequence leaves stored (read on a connection
// of the test's own), which record and column are current, the table's state, whether the
// cell editor is open, and the message boxes shown on the way.
TEST_F(KeyseekTest, GridKeysStoreMoveAndCancelAsTheUserMeantThem)
{
    const String all = "1010:a:1 1020:b:2 1030:c:3 1040:d:4 1050:e:5 1060:f:6";
    // Apply Range with the two keys typed, then back to the grid.
    auto range = [this](const char *start, const char *end) {
        return ActionStep([this, start, end] {
            form->StartEdit->setText(start);
            form->EndEdit->setText(end);
            ClickControl(form->ApplyButton);
            form->DBGrid1->SetFocus();
        });
    };
    const Keys five = {"1010", "1030", "1040", "1050", "1060"};
    const GridCase cases[] = {
        {"Escape in the last column drops the row's changes and stays",
         {ClickStep(1, 2), TextStep("x"), KeyStep(Qt::Key_Tab), TextStep("9"), KeyStep(Qt::Key_Escape)},
         all, {"1020", 3, dsBrowse, false}, {}, allKeys},
        {"Up from an edit of the last record posts it, no new row",
         {KeyStep(Qt::Key_End, Qt::ControlModifier), KeyStep(Qt::Key_End), TextStep("7"), KeyStep(Qt::Key_Up)},
         "1010:a:1 1020:b:2 1030:c:3 1040:d:4 1050:e:5 1060:f:7", {"1050", 3, dsBrowse, false}, {}, allKeys},
        {"Enter in the last column ends the cell edit only",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Return)}, all, {"1020", 3, dsEdit, false}, {}, allKeys},
        {"Enter then Escape drops the change",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Return), KeyStep(Qt::Key_Escape)}, all, {"1020", 3, dsBrowse, false}, {}, allKeys},
        {"Up from the editor posts and moves one row",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Up)},
         "1010:a:1 1020:b:8 1030:c:3 1040:d:4 1050:e:5 1060:f:6", {"1010", 3, dsBrowse, false}, {}, allKeys},
        {"Down from the editor posts and moves one row",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Down)},
         "1010:a:1 1020:b:8 1030:c:3 1040:d:4 1050:e:5 1060:f:6", {"1030", 3, dsBrowse, false}, {}, allKeys},
        {"Escape in a middle column",
         {ClickStep(2, 1), TextStep("Other"), KeyStep(Qt::Key_Escape)}, all, {"1030", 1, dsBrowse, false}, {}, allKeys},
        {"Ctrl+Delete from the editor deletes the record edited",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Delete, Qt::ControlModifier)},
         "1010:a:1 1030:c:3 1040:d:4 1050:e:5 1060:f:6", {"1030", 3, dsBrowse, false}, {"Delete record?"}, five},
        {"Tab from the last column posts and goes to the next record's first column",
         {ClickStep(1, 3), TextStep("8"), KeyStep(Qt::Key_Tab)},
         "1010:a:1 1020:b:8 1030:c:3 1040:d:4 1050:e:5 1060:f:6", {"1030", 0, dsBrowse, false}, {}, allKeys},
        {"Escape after another program deleted the row returns to the rows that remain, Down moves on",
         {ClickStep(1, 2), TextStep("x"), db.otherProgram("DELETE FROM CUSTOMER WHERE CustNo = 1020"),
          KeyStep(Qt::Key_Down), KeyStep(Qt::Key_Escape), KeyStep(Qt::Key_Down)},
         "1010:a:1 1030:c:3 1040:d:4 1050:e:5 1060:f:6", {"1040", 2, dsBrowse, false},
         {"Record deleted by another user. Table: CUSTOMER."}, five},
        {"A new row outside the range is stored and leaves the range as it was",
         {range("1020", "1040"), ClickStep(2, 0), KeyStep(Qt::Key_Insert), TextStep("1070"), KeyStep(Qt::Key_Tab), KeyStep(Qt::Key_Tab),
          TextStep("g"), KeyStep(Qt::Key_Tab), TextStep("7"), KeyStep(Qt::Key_Up)},
         all + " 1070:g:7", {"1030", 3, dsBrowse, false}, {}, {"1020", "1030", "1040"}},
        {"A key moved out of the range is stored, and the range goes on without its row",
         {range("1020", "1040"), ClickStep(1, 0), TextStep("1090"), range("1020", "1040")},
         "1010:a:1 1020:b:2 1040:d:4 1050:e:5 1060:f:6 1090:c:3", {"1040", 0, dsBrowse, false}, {}, {"1020", "1040"}},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.name);
        db.sql("DROP TABLE IF EXISTS CUSTOMER");
        db.sql("CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30), Contact VARCHAR(20),"
               " TaxRate INTEGER)");
        db.sql("INSERT INTO CUSTOMER VALUES (1010, 'A', 'a', 1), (1020, 'B', 'b', 2), (1030, 'C', 'c', 3),"
               " (1040, 'D', 'd', 4), (1050, 'E', 'e', 5), (1060, 'F', 'f', 6)");
        showForm();
        RunGridCase(form->DBGrid1, c, [this] {
            return db.scalar("SELECT group_concat(CustNo || ':' || Contact || ':' || TaxRate, ' ')"
                             " FROM (SELECT * FROM CUSTOMER ORDER BY CustNo)");
        });
        form->Table1->Cancel();
        delete form;
        form = nullptr;
    }
}

// Enter on a focused button clicks it, as Space does.
TEST_F(KeyseekTest, EnterOnAFocusedButtonClicksIt)
{
    createCustomers();
    showForm();
    QApplication::setActiveWindow(form->widget());
    form->SearchEdit->setText("1035");
    form->StartEdit->setText("1020");
    form->EndEdit->setText("1030");
    const struct {
        TButton *TForm1::*button;
        String current;
        Keys shown;
        String box;
    } cases[] = {
        {&TForm1::ExactButton, "1010", allKeys, "Match for \"1035\" not found."},
        {&TForm1::NearestButton, "1040", allKeys, ""},
        {&TForm1::ApplyButton, "1020", {"1020", "1030"}, ""},
        {&TForm1::CancelButton, "1020", allKeys, ""},
    };
    for (const auto &c : cases) {
        TButton *button = form->*c.button;
        SCOPED_TRACE(button->caption());
        button->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), button->widget());
        TBoxSeen box = BoxOf([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
        QApplication::setActiveWindow(form->widget());
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(box.shown ? box.text : "", c.box);
    }
}

TEST_F(KeyseekTest, ATableWithoutAnIndexHasNoKeyToSearch)
{
    // The same rows as elsewhere, but with no index for a key to be matched against.
    createCustomers(false);
    showForm();
    for (TButton *button : {form->ExactButton, form->NearestButton, form->ApplyButton}) {
        SCOPED_TRACE(button->caption());
        // All three texts are valid integers, so the message comes from the missing key and not
        // from a failed conversion.
        TBoxSeen report = BoxOf([&] { command(button, "1030", "1020", "1040"); });
        EXPECT_EQ(report.text, "Field index out of range.");
        EXPECT_EQ(current(), "1010");
    }
    // Cancelling needs no key, so it raises no error even here.
    EXPECT_FALSE(BoxOf([&] { command(form->CancelButton, nullptr); }).shown);
    EXPECT_EQ(shown(), allKeys);
}

// Characters are counted, never bytes: a text of two-byte characters is cut where one of
// single bytes is, and never inside a character.
TEST_F(KeyseekTest, TheNotFoundMessageIsAShortString)
{
    const auto e = [](int n) {
        String s;
        for (int i = 0; i < n; ++i)
            s += "\xc3\xa9";
        return s;
    };
    // A text key, so that any search text is a key; keys of exactly 255 characters.
    db.sql("CREATE TABLE CUSTOMER (Name VARCHAR(255) PRIMARY KEY, City VARCHAR(20))");
    db.sql("INSERT INTO CUSTOMER VALUES ('" + String(255, 'k') + "', 'Town'), ('Plain', 'Town'), ('" + e(255) +
           "', 'Town')");
    showForm();
    const String open = "Match for \"";
    const struct {
        String text;
        String box; // empty: found, no box
    } cases[] = {
        {"SearchEdit", open + "SearchEdit\" not found."},
        {"A&B", open + "A&B\" not found."},
        {String(232, 'x'), open + String(232, 'x') + "\" not found."},
        {String(233, 'x'), open + String(233, 'x') + "\" not found"},
        {String(243, 'x'), open + String(243, 'x') + "\""},
        {String(244, 'x'), open + String(244, 'x')},
        {String(300, 'x'), open + String(244, 'x')},
        {String(300, 'k'), ""}, // its first 255 characters are the key
        {"\xc5\x81\xc3\xb3" "d\xc5\xba \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
         open + "\xc5\x81\xc3\xb3" "d\xc5\xba \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\" not found."},
        {e(232), open + e(232) + "\" not found."},
        {e(233), open + e(233) + "\" not found"},
        {e(244), open + e(244)},
        {e(256), ""}, // its first 255 characters are the key
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.size());
        form->SearchEdit->setText(c.text); // the edit has no length limit of its own
        TBoxSeen box = BoxOf([&] { command(form->ExactButton, nullptr); });
        EXPECT_EQ(box.text, c.box);
        if (c.box.empty()) {
            EXPECT_EQ(current(), c.text[0] == 'k' ? String(255, 'k') : e(255));
        } else {
            EXPECT_EQ(box.title, "Information");
        }
    }
}

// A plain TEST without the fixture: it needs neither the customer table nor a form made here,
// since it is given the path of the program itself.
TEST(KeyseekProgram, ATableOrAliasThatDoesNotOpenEndsTheProgramBeforeItsWindow)
{
    ExpectStartupFailure(KEYSEEK_PATH, "keyseek");
}

} // namespace
