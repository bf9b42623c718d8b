// ORDERVIEW through its real window: the customers grid moved with keys and mouse, the orders
// grid following, over a real SQLite file behind the alias DBDEMOS.
#include "application.h"
#include "demosdb.h"
#include "formstesting.h"
#include "gridtesting.h"
#include "orderunit.h"
#include "startupfailure.h"

#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Customers in result order: 1001 (two orders), 1221 (the stored parameter's number, one
// order), 1350 (none), 2000 (one).
const char *demos = "CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company TEXT, City TEXT);"
                    "INSERT INTO CUSTOMER VALUES (1001, 'Kestrel Kites', 'Bude'), (1221, 'Heron Hats', 'Ely'),"
                    "  (1350, 'Otter Oars', 'Wells'), (2000, 'Puffin Pans', 'Rye');"
                    "CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CUSTNO INTEGER, ItemsTotal REAL);"
                    "CREATE INDEX ORDERS_CUSTNO ON ORDERS (CUSTNO);"
                    "INSERT INTO ORDERS VALUES (10, 1001, 5.5), (11, 1221, 7), (12, 1001, 9.25), (13, 2000, 1);";

class OrderviewTest : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    // Starts the program's form on a fresh DBDEMOS holding schema, and counts the orders
    // grid's notifications: one per run of the orders query.
    void start(const String &schema = demos)
    {
        db_ = std::make_unique<DemosDatabase>();
        db_->sql(schema);
        Form1 = new TForm1(Application);
        Form1->DataSource2->setOnDataChange([this](TObject *, TField *) { ++reruns_; });
        Form1->Show();
        reruns_ = 0;
    }
    void stop()
    {
        delete Form1;
        Form1 = nullptr;
        db_.reset();
    }

    QTableView *view(TDBGrid *grid) const { return grid->tableView(); }
    int rows(TDBGrid *grid) const { return view(grid)->model()->rowCount(); }
    // The order numbers the upper grid shows, from its first row.
    std::vector<String> orders() const { return GridColumn(Form1->DBGrid2, 0); }
    String customer() const { return Form1->Query1->FieldByName("CustNo")->asString(); }
    void key(TDBGrid *grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view(grid), Qt::Key(key), modifiers);
    }
    // Drags the right edge of a title of the customers grid by dx pixels, as a user does.
    void resizeColumn(int column, int dx)
    {
        QHeaderView *titles = view(Form1->DBGrid1)->horizontalHeader();
        QPoint edge(titles->sectionViewportPosition(column) + titles->sectionSize(column) - 1, titles->height() / 2);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(titles->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(titles->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }

    std::unique_ptr<DemosDatabase> db_;
    int reruns_ = 0;
};

using Orders = std::vector<String>;

TEST_F(OrderviewTest, StartsWithTheFirstCustomersOrdersNeverTheStoredNumber)
{
    start();
    ASSERT_TRUE(Form1->Query1->active());
    ASSERT_TRUE(Form1->Query2->active());
    EXPECT_EQ(customer(), "1001");
    EXPECT_EQ(orders(), (Orders{"10", "12"}));
    EXPECT_EQ(GridCell(Form1->DBGrid1, 0, 0), "1001");
    EXPECT_EQ(view(Form1->DBGrid1)->model()->headerData(0, Qt::Horizontal).toString(), "CustNo");
    // The master filled the parameter: its name and type are the field's now, and it stays
    // unbound so that the next run fills it again.
    TParam *param = Form1->Query2->params(0);
    EXPECT_EQ(param->name(), "CustNo");
    EXPECT_NE(param->dataType(), ftFloat);
    EXPECT_FALSE(param->bound());
    EXPECT_EQ(Form1->Label1->caption(), "Orders");
    EXPECT_EQ(Form1->Label2->caption(), "Customer");
    EXPECT_LT(Form1->DBGrid2->top(), Form1->Label2->top()); // orders above, customers below
}

TEST_F(OrderviewTest, TheCustomerNumberFieldIsFoundWhateverItsLetterCase)
{
    for (const char *spelling : {"CUSTNO", "custno"}) {
        SCOPED_TRACE(spelling);
        String schema = demos;
        schema.replace(schema.find("CustNo"), 6, spelling);
        start(schema);
        EXPECT_EQ(orders(), (Orders{"10", "12"}));
        EXPECT_EQ(Form1->Query2->params(0)->name(), spelling);
        key(Form1->DBGrid1, Qt::Key_Down);
        EXPECT_EQ(orders(), (Orders{"11"}));
        stop();
    }
}

TEST_F(OrderviewTest, AnEmptyCustomerTableStartsWithBothGridsEmpty)
{
    start("CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company TEXT);"
          "CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CUSTNO INTEGER);"
          "INSERT INTO ORDERS VALUES (1, NULL);");
    EXPECT_TRUE(Form1->Query2->active());
    EXPECT_EQ(rows(Form1->DBGrid1), 0);
    EXPECT_EQ(rows(Form1->DBGrid2), 0); // a null parameter selects nothing, not the null row
    EXPECT_TRUE(Form1->Query2->params(0)->isNull());
}

TEST_F(OrderviewTest, TheOrdersFollowTheSelectedCustomer)
{
    start();
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(orders(), (Orders{"11"}));
    ClickCell(Form1->DBGrid1, 2, 1);
    EXPECT_EQ(customer(), "1350");
    EXPECT_TRUE(Form1->Query2->active());
    EXPECT_EQ(orders(), Orders{}); // a customer without orders
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(customer(), "2000");
    EXPECT_EQ(orders(), (Orders{"13"}));
    EXPECT_EQ(reruns_, 3);
}

// A step that finds no further record re-runs the detail once when the end was reached by
// stepping; after a jump, or at the first customer right after start-up, it does nothing.
TEST_F(OrderviewTest, SteppingPastAnEndRerunsOnlyWhenTheEndWasReachedByStepping)
{
    start();
    key(Form1->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(reruns_, 0);
    for (int i = 0; i < 3; ++i)
        key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(customer(), "2000");
    EXPECT_EQ(reruns_, 3);

    db_->sql("INSERT INTO ORDERS VALUES (14, 2000, 3)"); // shows only once the detail runs again
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(reruns_, 4);
    EXPECT_EQ(customer(), "2000");
    EXPECT_EQ(orders(), (Orders{"13", "14"}));
    EXPECT_EQ(view(Form1->DBGrid2)->currentIndex().row(), 0);
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(reruns_, 4);

    // Jumps always re-run, also to the record already current; a step past them does not.
    key(Form1->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(reruns_, 5);
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(reruns_, 5);
    key(Form1->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(customer(), "1001");
    EXPECT_EQ(reruns_, 6);
    key(Form1->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(reruns_, 6);
}

TEST_F(OrderviewTest, ResizingACustomerColumnRerunsOncePerChangedFieldAndADragOnce)
{
    start();
    TField *company = Form1->Query1->FieldByName("Company");
    int width = company->displayWidth();
    resizeColumn(1, 80);
    EXPECT_GT(company->displayWidth(), width);
    EXPECT_EQ(reruns_, 1);
    resizeColumn(1, 1); // less than a character: no display width changes
    EXPECT_EQ(reruns_, 1);
    EXPECT_EQ(customer(), "1001");

    QHeaderView *titles = view(Form1->DBGrid1)->horizontalHeader();
    QPoint from(titles->sectionViewportPosition(0) + 10, titles->height() / 2);
    QPoint to(titles->sectionViewportPosition(2) + titles->sectionSize(2) - 5, from.y());
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(titles->viewport(), from + (to - from) * step / 4);
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, to);
    EXPECT_NE(Form1->Query1->FieldByName("CustNo")->index(), 0); // the field moved with its column
    EXPECT_EQ(reruns_, 2);
    EXPECT_EQ(orders(), (Orders{"10", "12"}));
}

TEST_F(OrderviewTest, AWidenedOrdersColumnReturnsToItsDefaultOnTheNextCustomer)
{
    start();
    QHeaderView *titles = view(Form1->DBGrid2)->horizontalHeader();
    int defaultWidth = Form1->Query2->fields(0)->displayWidth();
    int section = titles->sectionSize(0);
    QPoint edge(titles->sectionViewportPosition(0) + section - 1, titles->height() / 2);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(titles->viewport(), edge + QPoint(60, 0));
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
    EXPECT_GT(Form1->Query2->fields(0)->displayWidth(), defaultWidth);
    EXPECT_EQ(customer(), "1001"); // the orders grid changes nothing of the customers
    key(Form1->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(Form1->Query2->fields(0)->displayWidth(), defaultWidth);
    EXPECT_EQ(titles->sectionSize(0), section);
}

TEST_F(OrderviewTest, AFailedRerunLeavesTheOrdersGridEmptyForTheRestOfTheRun)
{
    start();
    db_->sql("DROP TABLE ORDERS");
    TBoxSeen box = BoxOf([&] { key(Form1->DBGrid1, Qt::Key_Down); });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text.rfind(engine::statusText(engine::NoSuchTable), 0), 0u) << box.text;
    EXPECT_EQ(customer(), "1221"); // the customers keep their new current record
    EXPECT_FALSE(Form1->Query2->active());
    EXPECT_EQ(rows(Form1->DBGrid2), 0);

    db_->sql("CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CUSTNO INTEGER); INSERT INTO ORDERS VALUES (20, 1350)");
    box = BoxOf([&] {
        key(Form1->DBGrid1, Qt::Key_Down);
        key(Form1->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    });
    EXPECT_FALSE(box.shown) << box.text;
    EXPECT_FALSE(Form1->Query2->active()); // no move reopens it, even with the table back
    EXPECT_EQ(rows(Form1->DBGrid2), 0);
}

TEST_F(OrderviewTest, TheGridsChangeNothingAndTheInsertKeyIsRefused)
{
    start();
    for (TDBGrid *grid : {Form1->DBGrid1, Form1->DBGrid2}) {
        SCOPED_TRACE(grid->name());
        TBoxSeen box = BoxOf([&] {
            TypeIntoGrid(grid, "99");
            key(grid, Qt::Key_Return);
            key(grid, Qt::Key_Delete, Qt::ControlModifier);
        });
        EXPECT_FALSE(box.shown) << box.text; // Ctrl+Delete asks nothing
        box = BoxOf([&] { key(grid, Qt::Key_Insert); });
        EXPECT_EQ(box.text, "Cannot modify a read-only dataset.");
        EXPECT_EQ(Form1->Query1->state(), dsBrowse);
        EXPECT_EQ(Form1->Query2->state(), dsBrowse);
    }
    EXPECT_EQ(db_->scalar("SELECT group_concat(CustNo) FROM CUSTOMER"), "1001,1221,1350,2000");
    EXPECT_EQ(db_->scalar("SELECT group_concat(o) FROM (SELECT OrderNo || ':' || CUSTNO AS o FROM ORDERS ORDER BY 1)"),
              "10:1001,11:1221,12:1001,13:2000");
    EXPECT_EQ(orders(), (Orders{"10", "12"}));
}

// The real executable: a query that cannot open while the form is read ends the program with
// the start-up failure box and exit code 1; when the customers fail, the orders never open.
TEST_F(OrderviewTest, AQueryThatCannotOpenAtStartUpEndsTheProgramWithCodeOne)
{
    ExpectStartupFailure(ORDERVIEW_PATH, "orderview"); // no CUSTOMER table; no DBDEMOS alias

    struct Case {
        const char *what;
        const char *schema;
        const char *exception;
        const char *message;
    };
    const Case cases[] = {
        {"neither table", "CREATE TABLE OTHER (A INTEGER)", "EDBEngineError", "CUSTOMER"},
        {"no ORDERS", "CREATE TABLE CUSTOMER (CustNo INTEGER)", "EDBEngineError", "ORDERS"},
        {"no CustNo field", "CREATE TABLE CUSTOMER (CustId INTEGER); CREATE TABLE ORDERS (CUSTNO INTEGER)",
         "EDatabaseError", "Field 'CustNo' not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DemosDatabase db;
        db.sql(c.schema);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUILLMARK_AUTO_ANSWER", "1");
        env.insert("QUILLMARK_ALIASES", QString::fromStdString(db.aliasFile()));
        program.setProcessEnvironment(env);
        program.start(ORDERVIEW_PATH, {});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 1);
        QString err = QString::fromLatin1(program.readAllStandardError());
        QRegularExpression lines(QString("Application Error\nException %1 in\nmodule orderview at [0-9A-F]{8}\\.\n"
                                         "[^\n]*%2[^\n]*\\.\n")
                                     .arg(c.exception, QRegularExpression::escape(c.message)));
        EXPECT_TRUE(lines.match(err).hasMatch()) << err.toStdString();
    }
}

} // namespace
