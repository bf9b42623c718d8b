// RECCOUNT through its real window: the count shown on the first activation only, and what a
// failed open or a failed count leave behind.
#include "main.h"

#include "application.h"
#include "demosdb.h"
#include "dialogs.h"
#include "enginebinding.h"
#include "formstesting.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char *customerTable = "CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30) NOT NULL)";

// Gives each test its own database and at most one live form, which TearDown deletes.
class ReccountTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The form goes while db still exists, since members are destroyed only after TearDown.
        // Deleting null covers a test that has no form left.
        delete form;
        form = nullptr;
    }
    // Adds customers numbered from..to.
    void addCustomers(int from, int to)
    {
        // The query emits its starting row before it tests the upper bound, so even an empty range
        // would insert one customer.
        db.sql("WITH RECURSIVE n(i) AS (SELECT " + IntToStr(from) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
               IntToStr(to) + ") INSERT INTO CUSTOMER SELECT i, 'Company ' || i FROM n");
    }
    // Creates the form, shows it and gives its window the focus, as the user's desktop does.
    void showAndFocus()
    {
        form = new TForm1(Application);
        form->Show();
        focus(form->widget());
    }
    // Processing the events lets the activation arrive before the test looks at the form.
    static void focus(QWidget *window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }

    DemosDatabase db;
    TForm1 *form = nullptr;
};

TEST_F(ReccountTest, FormReadsWithTheTableClosedAndTheDesignTexts)
{
    db.sql(customerTable);
    // Created but not shown, so FormActivate has not run and the edits still hold what the form
    // file gave them.
    form = new TForm1(Application);
    EXPECT_EQ(form->caption(), "Form1");
    EXPECT_EQ(form->Edit1->text(), "Edit1");
    EXPECT_EQ(form->Edit2->text(), "Edit2");
    EXPECT_EQ(form->Label1->caption(), "Table");
    EXPECT_EQ(form->Label2->caption(), "Records");
    EXPECT_FALSE(form->Table1->active());
    EXPECT_EQ(form->width(), 435);
    EXPECT_EQ(form->height(), 140);
}

TEST_F(ReccountTest, FirstActivationShowsNameAndCountAndClosesTheTable)
{
    const struct {
        int rows;
        const char *shown;
    } cases[] = {{0, "0"}, {1, "1"}, {57, "57"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        // The form of the previous round is already deleted, so nothing uses the table when it is
        // dropped.
        db.sql("DROP TABLE IF EXISTS CUSTOMER");
        db.sql(customerTable);
        // Zero rows must skip the helper, which inserts at least one; 57 rows are numbered 1001 to
        // 1057.
        if (c.rows > 0)
            addCustomers(1001, 1000 + c.rows);
        showAndFocus();
        EXPECT_EQ(form->Edit1->text(), "CUSTOMER.DB");
        EXPECT_EQ(form->Edit2->text(), c.shown);
        EXPECT_FALSE(form->Table1->active());
        delete form;
        // Cleared so that TearDown does not delete the same form twice.
        form = nullptr;
    }
}

TEST_F(ReccountTest, OnlyTheFirstFocusFetchesTheCount)
{
    db.sql(customerTable);
    addCustomers(1, 3);
    showAndFocus();
    ASSERT_EQ(form->Edit2->text(), "3");

    addCustomers(4, 10); // a later activation would show 10
    QWidget other;
    other.show();
    focus(&other);
    // Proves that the focus really left; otherwise the return would be no new activation and the
    // test would show nothing.
    ASSERT_EQ(QApplication::activeWindow(), &other);
    focus(form->widget()); // back from another window
    ASSERT_EQ(QApplication::activeWindow(), form->widget());
    form->setWindowState(wsMinimized);
    QApplication::processEvents();
    form->setWindowState(wsNormal);
    focus(form->widget());
    // The answer is arranged first, because ShowMessage returns only after its box is closed.
    auto seen = AnswerNextBox("&OK");
    ShowMessage("A box over the window");
    EXPECT_TRUE(seen->shown);
    focus(form->widget());
    // The typed text lands behind the 3, so a refill at any point would show in the final
    // comparison.
    TypeText(form->Edit2, "typed");

    EXPECT_EQ(form->Edit1->text(), "CUSTOMER.DB");
    EXPECT_EQ(form->Edit2->text(), "3typed");
}

// The count goes through the engine binding: an engine without its entry fails with 0x274F,
// and so does a failing count in the engine itself.
TEST_F(ReccountTest, FailedCountLeavesTheNameShownAndTheTableOpen)
{
    const struct {
        const char *name;
        bool entryMissing;
    } cases[] = {{"entry 21 missing", true}, {"engine fails the count", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.sql("DROP TABLE IF EXISTS CUSTOMER");
        db.sql(customerTable);
        addCustomers(1, 5);
        if (c.entryMissing)
            setEngineEntryAvailable(RecordCountEntry, false);
        else
            engine::failNext(engine::FaultSite::Count, 0x274F);
        auto report = AnswerNextBox("&OK");
        showAndFocus();
        setEngineEntryAvailable(RecordCountEntry, true);
        ASSERT_TRUE(report->shown);
        EXPECT_EQ(report->text.rfind("BDE error $274F", 0), 0u) << report->text;
        EXPECT_EQ(form->Edit1->text(), "CUSTOMER.DB");
        EXPECT_EQ(form->Edit2->text(), "Edit2");
        EXPECT_TRUE(form->Table1->active());

        // Closing the report does not activate the form again: no second report, no count.
        auto second = AnswerNextBox("&OK");
        focus(form->widget());
        EXPECT_FALSE(second->shown);
        EXPECT_EQ(form->Edit2->text(), "Edit2");
        delete form;
        form = nullptr;
    }
}

TEST_F(ReccountTest, MissingTableLeavesTheDesignTextsAndTheTableClosed)
{
    // The database holds a table, just not the one the form opens.
    db.sql("CREATE TABLE OTHER (ID INTEGER PRIMARY KEY)");
    auto report = AnswerNextBox("&OK");
    showAndFocus();
    ASSERT_TRUE(report->shown);
    EXPECT_NE(report->text.find("Table does not exist"), String::npos) << report->text;
    // Open is the handler's first step, so its failure leaves both edits untouched.
    EXPECT_EQ(form->Edit1->text(), "Edit1");
    EXPECT_EQ(form->Edit2->text(), "Edit2");
    EXPECT_FALSE(form->Table1->active());
}

} // namespace
