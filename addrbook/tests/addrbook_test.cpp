// ADDRBOOK through its real window: clicks and keys on the form, a real SQLite file behind
// the alias QMKLOCAL, the table checked on that file with a connection of its own.
#include "addrbook0.h"
#include "application.h"
#include "formstesting.h"
#include "qtstring.h"
#include "sampledata.h"
#include "session.h"
#include "waiting.h"
#include "tempaliases.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Row = std::vector<String>;

// The screen cursor at the moment the next message box is up (crNone until then).
std::shared_ptr<TCursor> CursorWhenBoxShows()
{
    auto cursor = std::make_shared<TCursor>(crNone);
    WhenShown("qmkMessageBox", [cursor](QWidget *) { *cursor = Screen->cursor(); });
    return cursor;
}
using Address = std::array<String, 8>;

// The table as the fixture creates it: ZIP refuses more than ten characters, which gives the
// engine a value to reject.
const char *createAddress = "CREATE TABLE ADDRESS (FIRST_NAME TEXT, LAST_NAME TEXT, MI TEXT, STREET TEXT, "
                            "CITY TEXT, STATE TEXT, ZIP TEXT CHECK (length(ZIP) <= 10), PHONE TEXT)";

class AddrbookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartTestPlatform(); }

    void SetUp() override
    {
        aliases_ = std::make_unique<TempAliases>("[QMKLOCAL]\ndriver = sqlite\npath = local.db\n", "qmk_addrbook");
        dbPath_ = aliases_->path("local.db");
        sql(createAddress);
        InitDataAccess();
        Form1 = new TForm1(Application);
        Form1->Show();
    }

    void TearDown() override
    {
        delete Form1;
        Form1 = nullptr;
        aliases_.reset();
    }

    // Runs statements on the alias' file through a connection of the test's own.
    void sql(const String &text) { rawExec(dbPath_, text); }

    // The rows of a select on the alias' file, each value's bytes ("<null>" for null).
    std::vector<Row> rows(const String &select = "SELECT * FROM ADDRESS ORDER BY rowid")
    {
        return rawRows(dbPath_, select);
    }

    void insertRow(const Address &a)
    {
        RawConnection db(dbPath_);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), "INSERT INTO ADDRESS VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &stmt, nullptr);
        for (int i = 0; i < 8; ++i)
            sqlite3_bind_text(stmt, i + 1, a[std::size_t(i)].c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db.handle());
        sqlite3_finalize(stmt);
    }

    TEdit *edit(int i) const
    {
        TEdit *const edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4,
                                Form1->Edit5, Form1->Edit6, Form1->Edit7, Form1->Edit8};
        return edits[i];
    }
    Address edits() const
    {
        Address a;
        for (int i = 0; i < 8; ++i)
            a[std::size_t(i)] = edit(i)->text();
        return a;
    }
    // Types an address into the eight edits, as a user does, after emptying them.
    void type(const Address &a)
    {
        for (int i = 0; i < 8; ++i) {
            edit(i)->setText("");
            TypeText(edit(i), a[std::size_t(i)]);
        }
    }

    // Clicks a button; with an answer, the box that the click shows is answered with it.
    std::shared_ptr<TBoxSeen> click(TButton *button, const String &answer = String())
    {
        std::shared_ptr<TBoxSeen> seen = answer.empty() ? std::make_shared<TBoxSeen>() : AnswerNextBox(answer);
        ClickControl(button);
        return seen;
    }

    QAbstractItemModel *grid() const { return Form1->DBGrid1->tableView()->model(); }
    String cell(int row, int column) const
    {
        return grid()->index(row, column).data().toString().toStdString();
    }
    void pressInGrid(int key) { QTest::keyClick(Form1->DBGrid1->tableView(), Qt::Key(key)); }

    std::unique_ptr<TempAliases> aliases_;
    String dbPath_;
};

const Address ann = {"Ann", "Lee", "K", "1 Elm Row", "Leeds", "WY", "LS1", "0113 1"};
const Address bob = {"Bob", "Ray", "T", "9 Oak Lane", "York", "NY", "YO1", "0190 2"};

TEST_F(AddrbookTest, StartsWithEmptyGridAndGetOrDeleteReportTheMissingFields)
{
    EXPECT_FALSE(Form1->GridQuery->active());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(grid()->columnCount(), 0);
    EXPECT_FALSE(Form1->UpdRecord->isEnabled());
    EXPECT_EQ(Form1->UpdRecord->caption(), "UpdateRecord");
    click(Form1->UpdRecord); // greyed: the click does not reach the handler, which would re-read
    EXPECT_FALSE(Form1->GridQuery->active());
    type(ann);

    for (TButton *button : {Form1->GetRecord, Form1->DelRecord}) {
        SCOPED_TRACE(button->name());
        auto box = click(button, "&OK");
        ASSERT_TRUE(box->shown);
        EXPECT_EQ(box->text, "List index out of bounds.");
        EXPECT_NE(box->title, "Confirm"); // Delete Record asks nothing
        EXPECT_EQ(edits(), ann);
        EXPECT_FALSE(Form1->UpdRecord->isEnabled());
        EXPECT_EQ(Screen->cursor(), crDefault);
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(AddrbookTest, InsertStoresTheRowAndRereadsTheGridFromItsFirstRow)
{
    insertRow(bob);
    type(ann);
    click(Form1->InsRecord);

    EXPECT_EQ(rows(), (std::vector<Row>{Row(bob.begin(), bob.end()), Row(ann.begin(), ann.end())}));
    ASSERT_EQ(grid()->rowCount(), 2);
    const char *titles[] = {"FIRST_NAME", "LAST_NAME", "MI", "STREET", "CITY", "STATE", "ZIP", "PHONE"};
    ASSERT_EQ(grid()->columnCount(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(grid()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    EXPECT_EQ(cell(1, 3), ann[3]);
    EXPECT_EQ(Form1->GridQuery->fields(0)->asString(), "Bob"); // the first row is current
    EXPECT_EQ(Form1->DBGrid1->tableView()->currentIndex().row(), 0);
    EXPECT_EQ(edits(), Address());
    EXPECT_FALSE(Form1->UpdRecord->isEnabled());
    EXPECT_EQ(Screen->cursor(), crDefault);

    // All edits empty: eight empty texts go to the engine and a blank row comes back.
    click(Form1->InsRecord);
    ASSERT_EQ(rows().size(), 3u);
    ASSERT_EQ(grid()->rowCount(), 3);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(cell(2, c), "");
}

TEST_F(AddrbookTest, GetCopiesTheSelectedRowAndUpdateRewritesEveryRowWithThePhone)
{
    Address twin = bob;
    twin[0] = "Bea"; // another row with Bob's phone
    insertRow(ann);
    insertRow(twin);
    type(bob);
    click(Form1->InsRecord);
    pressInGrid(Qt::Key_Down);
    pressInGrid(Qt::Key_Down);
    click(Form1->GetRecord);
    EXPECT_EQ(edits(), bob);
    EXPECT_TRUE(Form1->UpdRecord->isEnabled());
    click(Form1->GetRecord);
    EXPECT_EQ(edits(), bob); // twice gives the same

    edit(4)->setText("");
    TypeText(edit(4), "Hull");
    click(Form1->UpdRecord);
    Address moved = bob;
    moved[4] = "Hull";
    EXPECT_EQ(rows(), (std::vector<Row>{Row(ann.begin(), ann.end()), Row(moved.begin(), moved.end()),
                                        Row(moved.begin(), moved.end())}));
    EXPECT_EQ(edits(), moved); // the edits keep their texts
    EXPECT_FALSE(Form1->UpdRecord->isEnabled());
    EXPECT_EQ(Form1->GridQuery->fields(0)->asString(), "Ann"); // re-read from the first row
    EXPECT_EQ(cell(2, 4), "Hull");
    EXPECT_EQ(Screen->cursor(), crDefault);
}

// The middle-initial and state edits limit what is typed, not what Get Record writes: a row
// that another program stored with longer texts comes back whole and is written back whole.
TEST_F(AddrbookTest, GetAndUpdateKeepTextsLongerThanTheEditsTypingLimits)
{
    const Address longer = {"Cy", "Dale", "Jr", "2 Bay St", "Austin", "Texas", "78701", "512 3"};
    insertRow(longer);
    type(ann);
    click(Form1->InsRecord);
    click(Form1->GetRecord); // the first row, the other program's
    EXPECT_EQ(edits(), longer);
    click(Form1->UpdRecord);
    EXPECT_EQ(rows(), (std::vector<Row>{Row(longer.begin(), longer.end()), Row(ann.begin(), ann.end())}));
}

// The phone edit is both the new PHONE and the key: a changed phone addresses the rows that
// already carry it, and one that no row carries changes nothing, silently.
TEST_F(AddrbookTest, UpdateWithAChangedPhoneAddressesTheRowsThatAlreadyHaveIt)
{
    insertRow(ann);
    type(bob);
    click(Form1->InsRecord);
    click(Form1->GetRecord); // Ann, the first row
    const std::vector<Row> before = rows();

    edit(7)->setText("");
    TypeText(edit(7), "no such phone");
    click(Form1->UpdRecord);
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(Form1->UpdRecord->isEnabled());

    click(Form1->GetRecord);
    edit(7)->setText("");
    TypeText(edit(7), bob[7]);
    click(Form1->UpdRecord);
    Address written = ann;
    written[7] = bob[7];
    EXPECT_EQ(rows(), (std::vector<Row>{Row(ann.begin(), ann.end()), Row(written.begin(), written.end())}));
}

// Insert Record leaves UpdateRecord as it was; the update then runs with the emptied edits.
TEST_F(AddrbookTest, UpdateAfterAnInsertRewritesTheRowsWithAnEmptyPhone)
{
    Address noPhone = bob;
    noPhone[7] = "";
    insertRow(noPhone);
    type(ann);
    click(Form1->InsRecord);
    click(Form1->GetRecord);
    type(bob);
    click(Form1->InsRecord);
    ASSERT_TRUE(Form1->UpdRecord->isEnabled());
    click(Form1->UpdRecord);
    EXPECT_EQ(rows(), (std::vector<Row>{Row(8, ""), Row(ann.begin(), ann.end()), Row(bob.begin(), bob.end())}));
    EXPECT_FALSE(Form1->UpdRecord->isEnabled());
}

// A refused update reports the engine's message and changes nothing: the edits keep their
// texts, UpdateRecord stays enabled and the grid keeps its rows.
TEST_F(AddrbookTest, FailingUpdateKeepsTheEditsAndUpdateRecordEnabled)
{
    type(ann);
    click(Form1->InsRecord);
    click(Form1->GetRecord);
    edit(6)->setText("");
    TypeText(edit(6), "ZIP TOO LONG");
    const Address typed = edits();
    auto box = click(Form1->UpdRecord, "&OK");
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->text.rfind(engine::statusText(engine::ValueNotAccepted), 0), 0u) << box->text;
    EXPECT_EQ(edits(), typed);
    EXPECT_TRUE(Form1->UpdRecord->isEnabled());
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(rows(), (std::vector<Row>{Row(ann.begin(), ann.end())}));
    EXPECT_EQ(Screen->cursor(), crDefault);
}

TEST_F(AddrbookTest, DeleteAsksByNameThenDeletesEveryRowWithTheNamesAndInitial)
{
    Address other = ann, initial = ann, kept = bob;
    other[3] = "2 Ash Walk";
    initial[2] = "R";
    insertRow(ann);
    insertRow(other);
    insertRow(initial);
    type(kept);
    click(Form1->InsRecord);
    type(bob); // the edits play no part in deleting
    click(Form1->GetRecord);
    ASSERT_TRUE(Form1->UpdRecord->isEnabled());
    type(bob);

    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->title, "Confirm");
    EXPECT_EQ(box->text, "Delete \"Ann Lee\"?");
    EXPECT_EQ(rows(), (std::vector<Row>{Row(initial.begin(), initial.end()), Row(kept.begin(), kept.end())}));
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(0, 2), "R");
    EXPECT_EQ(edits(), bob);
    EXPECT_TRUE(Form1->UpdRecord->isEnabled()); // untouched by Delete Record
    EXPECT_EQ(Screen->cursor(), crDefault);

    // The row that differs only in its initial gives the same question.
    box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \"Ann Lee\"?");
    EXPECT_EQ(rows(), (std::vector<Row>{Row(kept.begin(), kept.end())}));
}

// The table as dbsetup creates it: rows another program inserted without names, initial or
// phone hold empty texts there, which the statements' comparisons with ADDRBOOK's texts meet.
TEST_F(AddrbookTest, RowsOtherProgramsInsertedWithoutTheComparedColumnsAreDeletedAndUpdated)
{
    sql("DROP TABLE ADDRESS");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    String error;
    EXPECT_TRUE(sampledata::createAddress(db, 0, &error)) << error;
    sqlite3_close(db);
    sql("INSERT INTO ADDRESS (FIRST_NAME, CITY) VALUES ('Nora', 'Fallow');"
        "INSERT INTO ADDRESS (CITY) VALUES ('Marlow');");
    click(Form1->InsRecord); // a blank row of ADDRBOOK's own opens the grid

    // Get Record on the row without a phone, a new city, UpdateRecord: every row whose phone is
    // empty takes the edits, that row among them.
    click(Form1->GetRecord);
    ASSERT_EQ(edit(0)->text(), "Nora");
    edit(4)->setText("");
    TypeText(edit(4), "Hollis");
    click(Form1->UpdRecord);
    const Row nora = {"Nora", "", "", "", "Hollis", "", "", ""};
    EXPECT_EQ(rows(), (std::vector<Row>{nora, nora, nora}));

    // Delete Record on the row without any name deletes it.
    sql("DELETE FROM ADDRESS; INSERT INTO ADDRESS (CITY) VALUES ('Marlow')");
    type(ann);
    click(Form1->InsRecord);
    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \" \"?");
    EXPECT_EQ(rows(), (std::vector<Row>{Row(ann.begin(), ann.end())}));
}

TEST_F(AddrbookTest, DeleteAnsweredOtherwiseThanOkChangesNothing)
{
    type(ann);
    click(Form1->InsRecord);
    for (const char *answer : {"&Cancel", "Escape", "Close"}) {
        SCOPED_TRACE(answer);
        auto duringQuestion = CursorWhenBoxShows();
        auto box = click(Form1->DelRecord, answer);
        EXPECT_EQ(box->title, "Confirm");
        EXPECT_EQ(*duringQuestion, crDefault);
        EXPECT_EQ(rows().size(), 1u);
        EXPECT_EQ(grid()->rowCount(), 1);
        EXPECT_EQ(Screen->cursor(), crDefault);
    }
}

// Deleting the only row leaves an open, empty result: reads give empty texts there.
TEST_F(AddrbookTest, OpenButEmptyResultReadsEmptyTexts)
{
    type(ann);
    click(Form1->InsRecord);
    click(Form1->DelRecord, "&OK");
    ASSERT_TRUE(Form1->GridQuery->active());
    EXPECT_EQ(grid()->rowCount(), 0);

    type(bob);
    click(Form1->GetRecord);
    EXPECT_EQ(edits(), Address());
    EXPECT_TRUE(Form1->UpdRecord->isEnabled());

    insertRow({"", "", "", "gone", "", "", "", ""});
    insertRow({"", "", "x", "stays", "", "", "", ""});
    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \" \"?");
    EXPECT_EQ(rows(), (std::vector<Row>{{"", "", "x", "stays", "", "", "", ""}}));
}

TEST_F(AddrbookTest, TypedFirstNameOf256CharactersReachesTheTableAs255)
{
    Address longName = ann;
    longName[0] = String(255, 'n') + "X";
    type(longName);
    EXPECT_EQ(fromQt(Form1->Edit1->lineEdit()->text()).size(), 256u); // the edit holds all of it
    click(Form1->InsRecord);
    EXPECT_EQ(rows("SELECT FIRST_NAME FROM ADDRESS"), (std::vector<Row>{{String(255, 'n')}}));
    EXPECT_EQ(Form1->GridQuery->fields(0)->asString(), String(255, 'n'));

    // The question is cut after its 255th character; the delete still uses the whole names.
    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \"" + String(247, 'n'));
    EXPECT_TRUE(rows().empty());
}

// Quotes, semicolons, markers and SQL words in the edits are values, never statement text.
TEST_F(AddrbookTest, EditTextsAreStoredAndReadBackByteForByte)
{
    const Address tricky = {"O'Hara",
                            "x'); DROP TABLE ADDRESS; --",
                            "'",
                            "\"quoted\" ; DELETE FROM ADDRESS",
                            ":LASTNAME",
                            ";-",
                            "%s %d",
                            "1' OR '1'='1"};
    type(tricky);
    click(Form1->InsRecord);
    ASSERT_EQ(rows(), (std::vector<Row>{Row(tricky.begin(), tricky.end())}));
    click(Form1->GetRecord);
    EXPECT_EQ(edits(), tricky);
    click(Form1->UpdRecord); // the phone with quotes is a key like any other
    EXPECT_EQ(rows(), (std::vector<Row>{Row(tricky.begin(), tricky.end())}));
    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \"O'Hara x'); DROP TABLE ADDRESS; --\"?");
    EXPECT_TRUE(rows().empty());

    Address accented = bob;
    accented[0] = "J\xc3\xb6rg";
    accented[4] = "M\xc3\xbcnster";
    type(accented);
    click(Form1->InsRecord);
    click(Form1->GetRecord);
    EXPECT_EQ(edits(), accented);
}

// Texts of every script go from the edits through the insert's parameters into the file as
// UTF-8, and come back whole into the grid, the edits and the delete question; 255 characters
// are kept, a 256th is cut, never a byte of a character.
TEST_F(AddrbookTest, TextsOfEveryScriptAreStoredAsUtf8AndReadBack)
{
    String e255;
    for (int i = 0; i < 255; ++i)
        e255 += "\xc3\xa9";
    struct Case {
        String typed, stored;
        std::size_t chars;
    };
    const Case cases[] = {
        {"Ann", "Ann", 3},
        {"Zo\xc3\xab", "Zo\xc3\xab", 3},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\xb3" "d\xc5\xba", 4},
        {"5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", "5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", 6},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", 2},
        {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!", 2},
        {e255, e255, 255},
        {e255 + "\xc3\xa9", e255, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        sql("DELETE FROM ADDRESS");
        Address a = bob;
        a[0] = a[4] = c.typed;
        type(a);
        click(Form1->InsRecord);
        Address stored = bob;
        stored[0] = stored[4] = c.stored;
        ASSERT_EQ(rows(), (std::vector<Row>{Row(stored.begin(), stored.end())}));
        EXPECT_EQ(rows("SELECT length(FIRST_NAME), typeof(CITY) FROM ADDRESS"),
                  (std::vector<Row>{{std::to_string(c.chars), "text"}}));
        EXPECT_EQ(cell(0, 0), c.stored);
        EXPECT_EQ(cell(0, 4), c.stored);

        type(Address());
        click(Form1->GetRecord);
        EXPECT_EQ(edits(), stored);
        click(Form1->UpdRecord);
        EXPECT_EQ(rows(), (std::vector<Row>{Row(stored.begin(), stored.end())}));

        auto box = click(Form1->DelRecord, "Escape");
        String question = "Delete \"" + c.stored + " Ray\"?";
        if (c.chars > 200)
            question = "Delete \"" + e255.substr(0, 247 * 2);
        EXPECT_EQ(box->text, question);
    }
}

// Rows another program wrote: one in UTF-8, one in a single-byte set (not valid UTF-8). Both
// show as their characters; fetched and updated unchanged, each keeps its bytes exactly, and
// the delete finds the single-byte row by its own bytes.
TEST_F(AddrbookTest, RowsOfOtherProgramsShowAndAreWrittenBackByteForByte)
{
    const Address utf8 = {"Zo\xc3\xab", "M\xc3\xbcller", "\xc3\x89", "1 Stra\xc3\x9f" "e", "K\xc3\xb6ln",
                          "NW", "50667", "0221 1"};
    const Address single = {"Zo\xeb", "M\xfcller", "\xc9", "1 Stra\xdf" "e", "K\xf6ln \x80", "NW", "50667", "0221 \xb2"};
    insertRow(utf8);
    insertRow(single);
    type(ann);
    click(Form1->InsRecord);
    const std::vector<Row> before = rows();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1], Row(single.begin(), single.end()));
    EXPECT_EQ(cell(0, 4), "K\xc3\xb6ln");
    EXPECT_EQ(cell(1, 4), "K\xc3\xb6ln \xe2\x82\xac") << "shown as Windows-1252";
    EXPECT_EQ(cell(1, 0), "Zo\xc3\xab");

    for (int row = 0; row < 2; ++row) {
        if (row == 1)
            pressInGrid(Qt::Key_Down);
        type(Address());
        click(Form1->GetRecord);
        EXPECT_EQ(Form1->Edit5->lineEdit()->text(), QString::fromUtf8(row ? "K\xc3\xb6ln \xe2\x82\xac" : "K\xc3\xb6ln"));
        click(Form1->UpdRecord);
        EXPECT_EQ(rows(), before) << "an unedited text changed its bytes";
    }

    // An edited field is written as the user's characters, in UTF-8; the others keep their bytes.
    type(Address());
    pressInGrid(Qt::Key_Down);
    click(Form1->GetRecord);
    Form1->Edit4->setText("");
    TypeText(Form1->Edit4, "2 G\xc3\xa4nseweg");
    click(Form1->UpdRecord);
    Address edited = single;
    edited[3] = "2 G\xc3\xa4nseweg";
    EXPECT_EQ(rows()[1], Row(edited.begin(), edited.end()));

    pressInGrid(Qt::Key_Down);
    auto box = click(Form1->DelRecord, "&OK");
    EXPECT_EQ(box->text, "Delete \"Zo\xc3\xab M\xc3\xbcller\"?");
    EXPECT_EQ(rows(), (std::vector<Row>{Row(utf8.begin(), utf8.end()), Row(ann.begin(), ann.end())}));
}

// Each failure shows the engine's message after the clean-up, the typed texts are gone, and
// what was committed before stays, in the table and in the grid.
// While Insert Record waits for another program's lock, the window keeps painting: each step
// of the wait here first asks the form to repaint, and its paints happen within the wait.
TEST_F(AddrbookTest, InsertWaitingForAnotherProgramsLockKeepsTheWindowPainting)
{
    static QWidget *window = nullptr;
    static int paintsInWait = 0;
    static bool inWait = false;
    static TWaitHook application = nullptr;
    struct PaintCounter : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && inWait)
                ++paintsInWait;
            return false;
        }
    } counter;
    window = Form1->widget();
    window->installEventFilter(&counter);
    click(Form1->InsRecord); // the database is open
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::setBusyTimeout(300);
    paintsInWait = 0;
    application = SetWaitHook([] {
        window->update();
        inWait = true;
        if (application)
            application();
        inWait = false;
    });
    type(ann);
    auto box = click(Form1->InsRecord, "&OK");
    SetWaitHook(application);
    window->removeEventFilter(&counter);
    sqlite3_close(locker);
    ASSERT_TRUE(box->shown);
    EXPECT_NE(box->text.find("Database is locked by another user"), String::npos) << box->text;
    EXPECT_GT(paintsInWait, 0);
    EXPECT_EQ(rows().size(), 1u); // only the blank row of the first insert
}

TEST_F(AddrbookTest, FailingInsertShowsTheEngineMessageAndLosesNothingCommitted)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        engine::Status status;
        const char *detail;
        std::function<void()> undo;
    };
    sqlite3 *locker = nullptr;
    const Case cases[] = {
        {"a value too long for its column",
         [] {}, engine::ValueNotAccepted, "CHECK constraint failed", [] {}},
        {"the table missing",
         [this] { sql("ALTER TABLE ADDRESS RENAME TO KEPT"); }, engine::NoSuchTable, "ADDRESS",
         [this] { sql("ALTER TABLE KEPT RENAME TO ADDRESS"); }},
        {"the database locked by another program",
         [&locker, this] {
             engine::setBusyTimeout(50);
             sqlite3_open(dbPath_.c_str(), &locker);
             sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         },
         engine::Locked, "", [&locker] { sqlite3_close(locker); }},
    };
    type(ann);
    click(Form1->InsRecord);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Address rejected = bob;
        rejected[6] = "ZIP TOO LONG"; // only the fixture's CHECK refuses this
        if (c.status != engine::ValueNotAccepted)
            rejected[6] = "YO2";
        type(rejected);
        auto duringReport = CursorWhenBoxShows();
        auto box = click(Form1->InsRecord, "&OK");
        ASSERT_TRUE(box->shown);
        EXPECT_EQ(box->text.rfind(engine::statusText(c.status), 0), 0u) << box->text;
        EXPECT_NE(box->text.find(c.detail), String::npos) << box->text;
        EXPECT_EQ(box->text.back(), '.');
        EXPECT_EQ(*duringReport, crDefault); // the report comes after the clean-up
        EXPECT_EQ(edits(), Address());
        EXPECT_EQ(grid()->rowCount(), 1); // the insert failed before the grid was re-read
        c.undo();
        EXPECT_EQ(rows(), (std::vector<Row>{Row(ann.begin(), ann.end())}));
    }
    // The program goes on: the next insert works.
    type(bob);
    click(Form1->InsRecord);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(grid()->rowCount(), 2);
}

// Nothing touches the database before the first command, so an unreachable table shows first
// there; the program goes on.
TEST_F(AddrbookTest, AnUnreachableTableFailsTheFirstInsertAndTheGridStaysEmpty)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        engine::Status status;
    };
    const Case cases[] = {
        {"the table missing", [this] { sql("DROP TABLE ADDRESS"); }, engine::NoSuchTable},
        {"the database file missing", [this] { std::filesystem::remove(dbPath_); }, engine::CannotOpenDatabase},
        {"the alias not configured",
         [this] {
             aliases_->write("[OTHER]\ndriver = sqlite\npath = local.db\n");
             engine::shutdown();
             InitDataAccess();
         },
         engine::NoSuchAlias},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange();
        type(ann);
        auto box = click(Form1->InsRecord, "&OK");
        ASSERT_TRUE(box->shown);
        EXPECT_EQ(box->text.rfind(engine::statusText(c.status), 0), 0u) << box->text;
        EXPECT_EQ(edits(), Address());
        EXPECT_FALSE(Form1->GridQuery->active());
        EXPECT_EQ(grid()->rowCount(), 0);
        EXPECT_EQ(Screen->cursor(), crDefault);
    }
}

TEST(AddrbookStartup, AnEngineThatCannotStartEndsTheProgramWithCodeOne)
{
    TempAliases aliases("[QMKLOCAL]\ndriver = nosuch\npath = local.db\n", "qmk_addrbook");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUILLMARK_AUTO_ANSWER", "1");
    env.insert("QUILLMARK_ALIASES", QString::fromStdString(aliases.aliasFile()));
    program.setProcessEnvironment(env);
    program.start(ADDRBOOK_PATH, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 1);
    QString err = QString::fromLatin1(program.readAllStandardError());
    QRegularExpression box("Application Error\nException EDBEngineError in\nmodule addrbook at [0-9A-F]{8}\\.\n" +
                           QRegularExpression::escape(QString::fromStdString(engine::statusText(engine::UnknownDriver))) +
                           "[^\n]*aliases\\.conf:1: [^\n]*\\.\n");
    EXPECT_TRUE(box.match(err).hasMatch()) << err.toStdString();
}

} // namespace
