#include "application.h"
#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "dbgrids.h"
#include "formstesting.h"
#include "gridtesting.h"
#include "qtstring.h"
#include "query.h"
#include "stdctrls.h"
#include "table.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Counts the layout changes its dataset reports.
class LayoutProbe : public TDataLink {
public:
    // Stays at zero until the probe is given a data source, so a test that attaches it after
    // opening the table counts only its own changes.
    int layouts = 0;

protected:
    void LayoutChanged() override { ++layouts; }
};

// The tests lean on these rows: ID is the primary key, so writing 2 into Ann's row collides with
// Bob's, and AGE is an integer, so it refuses letters.
const char *peopleTable = "CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), AGE INTEGER);"
                          "INSERT INTO PEOPLE VALUES (1, 'Ann', 31), (2, 'Bob', 42), (3, 'Cid', 53);";

class GridTest : public DataTest {
protected:
    // Runs before the first fixture object is constructed, which matters because the form is
    // created by a member initializer.
    static void SetUpTestSuite() { StartTestPlatform(); }

    // The form goes before the base class cleans up, so that its datasets are gone by the time the
    // database is dealt with.
    void TearDown() override
    {
        delete form;
        DataTest::TearDown();
    }

    // A shown form holding an edit and a grid of the given height over data.
    void show(TDataSet *dataSet, int gridHeight = 160)
    {
        data = dataSet;
        source = new TDataSource(form);
        source->setDataSet(data);
        grid = new TDBGrid(form);
        grid->setParent(form);
        grid->setBounds(0, 40, 400, gridHeight);
        grid->setDataSource(source);
        checkModel(grid);
        other = new TEdit(form);
        other->setParent(form);
        form->setClientWidth(400);
        form->setClientHeight(gridHeight + 40);
        form->Show();
        QApplication::setActiveWindow(form->widget());
        grid->SetFocus();
        QApplication::processEvents();
    }
    TTable *showTable(const String &name, int gridHeight = 160)
    {
        auto *table = new TTable(form);
        table->setDatabaseName("TEST");
        table->setTableName(name);
        table->Open();
        show(table, gridHeight);
        return table;
    }
    TQuery *showQuery(const String &sql)
    {
        auto *query = new TQuery(form);
        query->setDatabaseName("TEST");
        query->setSql({sql});
        query->Open();
        show(query);
        return query;
    }

    // A fresh form and no PEOPLE table, for the next case of a table of cases.
    void startAgain()
    {
        // The form is deleted before the table is dropped, so no dataset still has the table open.
        // The grid, source, data and edit pointers refer to deleted objects until show() sets them
        // again. The new form is also what TearDown deletes after the last case.
        delete form;
        form = new TForm(nullptr);
        rawSql("DROP TABLE PEOPLE");
    }

    // Qt's own checks of a model's contract, on every change the grid's model reports from now
    // on; a breach ends the test program.
    void checkModel(TDBGrid *g)
    {
        new QAbstractItemModelTester(g->tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     g->tableView());
    }

    QTableView *view() const { return grid->tableView(); }
    // The part of the grid a key goes to: the in-place editor while it is open.
    QWidget *keyTarget() const { return GridKeyTarget(grid); }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { PressGridKey(grid, k, modifiers); }
    void type(const String &text) { TypeIntoGrid(grid, text); }
    String cell(int row, int column) const { return GridCell(grid, row, column); }
    // The bytes of one column of a table, row by row in key order, read on a connection of the test's own.
    std::vector<String> storedBytes(const String &table, const String &column)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(dbPath_.c_str(), &db);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, ("SELECT " + column + " FROM " + table + " ORDER BY rowid").c_str(), -1, &stmt, nullptr);
        std::vector<String> out;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out.emplace_back(static_cast<const char *>(sqlite3_column_blob(stmt, 0)) ? static_cast<const char *>(sqlite3_column_blob(stmt, 0)) : "",
                             std::size_t(sqlite3_column_bytes(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }
    String title(int column) const
    {
        return view()->model()->headerData(column, Qt::Horizontal).toString().toStdString();
    }
    String currentCell() const { return view()->currentIndex().data().toString().toStdString(); }
    String field(const String &name) const { return data->FieldByName(name)->asString(); }
    void clickCell(int row, int column) { ClickCell(grid, row, column); }
    // The names of the records the table holds now, read afresh.
    std::vector<String> storedNames()
    {
        TTable table(nullptr);
        table.setDatabaseName("TEST");
        table.setTableName("PEOPLE");
        table.Open();
        std::vector<String> names;
        for (; !table.eof(); table.Next())
            names.push_back(table.FieldByName("NAME")->asString());
        return names;
    }

    TForm *form = new TForm(nullptr);
    TDBGrid *grid = nullptr;
    TDataSource *source = nullptr;
    TDataSet *data = nullptr;
    TEdit *other = nullptr;
};

TEST_F(GridTest, EmptyWhileClosedThenOneColumnPerFieldTitledByItsName)
{
    rawSql(peopleTable);
    TTable *table = showTable("PEOPLE");
    table->Close();
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_EQ(view()->model()->columnCount(), 0);

    table->Open();
    ASSERT_EQ(view()->model()->columnCount(), 3);
    EXPECT_EQ(title(0), "ID");
    EXPECT_EQ(title(1), "NAME");
    EXPECT_EQ(title(2), "AGE");
    EXPECT_EQ(view()->model()->rowCount(), 3);
    EXPECT_EQ(cell(1, 1), "Bob");
    EXPECT_EQ(cell(2, 2), "53");

    // Widths follow the fields' display widths.
    int before = view()->columnWidth(1);
    table->FieldByName("NAME")->setDisplayWidth(40);
    // Asks for more than ten average characters of growth instead of an exact width, which leaves
    // room for padding and for how characters are turned into pixels.
    EXPECT_GT(view()->columnWidth(1), before + 10 * view()->fontMetrics().averageCharWidth());

    table->Close();
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_EQ(view()->model()->columnCount(), 0);
}

TEST_F(GridTest, DefaultWidthsFitTheirValuesAndAHugeSizeStaysAWidthOfACell)
{
    rawSql("CREATE TABLE DAYS (ID INTEGER PRIMARY KEY, DAY DATE, AMOUNT FLOAT, NOTE VARCHAR(1000000000));"
           "INSERT INTO DAYS VALUES (1234567890, '2008-01-15', 12345678.5, 'x')");
    showTable("DAYS");
    QFontMetrics metrics = view()->fontMetrics();
    int margins = 2 * (view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + 1);
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(cell(0, column));
        EXPECT_GE(view()->columnWidth(column), metrics.horizontalAdvance(QString::fromStdString(cell(0, column))) + margins);
    }
    EXPECT_GT(view()->columnWidth(3), 100 * metrics.averageCharWidth());
    EXPECT_LT(view()->columnWidth(3), 1000 * metrics.maxWidth());
}

TEST_F(GridTest, SelectedRowIsTheCurrentRecordEitherWay)
{
    createNumbers(40);
    TTable *table = showTable("NUMBERS");
    int rows = grid->visibleRowCount();
    ASSERT_GE(rows, 3);
    auto current = [&] { return std::pair(currentCell(), view()->currentIndex().row()); };

    table->MoveBy(2);
    EXPECT_EQ(field("ID"), "3");
    // Two steps from record 1 lead to record 3, on row 2 counted from zero, since the window has
    // not had to move.
    EXPECT_EQ(current(), std::pair(String("3"), 2));

    key(Qt::Key_Down);
    EXPECT_EQ(field("ID"), "4");
    key(Qt::Key_Up);
    EXPECT_EQ(field("ID"), "3");
    key(Qt::Key_PageDown);
    // A page is as many records as there are visible rows: with 5 rows, record 3 would go to
    // record 8.
    EXPECT_EQ(field("ID"), IntToStr(3 + rows));
    EXPECT_EQ(currentCell(), IntToStr(3 + rows));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(field("ID"), "40");
    EXPECT_TRUE(table->eof());
    // At the end of the data the window is full and the last record stands on its last row.
    EXPECT_EQ(current(), std::pair(String("40"), rows - 1));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(field("ID"), "1");
    EXPECT_TRUE(table->bof());

    clickCell(2, 1);
    EXPECT_EQ(field("ID"), "3");
    EXPECT_EQ(grid->selectedIndex(), 1);
    QHeaderView *indicator = view()->verticalHeader();
    // The click lands two pixels below the top of the first row's indicator, well away from the
    // cells, so it tests the header's own handling of a press.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(indicator->width() / 2, indicator->sectionViewportPosition(0) + 2));
    EXPECT_EQ(field("ID"), "1");
    clickCell(2, 1);
    // A vertical delta of -120 is one notch of a common wheel, turned towards the user. It moves
    // one record on, from 3 to 4.
    QWheelEvent wheel(QPointF(10, 10), view()->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &wheel);
    EXPECT_EQ(field("ID"), "4");
}

TEST_F(GridTest, KeepsOnlyTheVisibleRowsOfALargeTable)
{
    createNumbers(100000);
    // Any count of the table, or more engine reads than a few screens need, fails loudly.
    engine::failNext(engine::FaultSite::Count, engine::DatabaseFault);
    // These allowances are set once, so opening, the jump to the end, the paging and the later
    // resize all draw on the same budget. A grid that walked through the 100000 records would use
    // it up.
    engine::failNext(engine::FaultSite::Read, engine::DatabaseFault, 400);
    engine::failNext(engine::FaultSite::Skip, engine::DatabaseFault, 40);
    // Set up before the table is opened, so a box raised at any later step is caught; the last
    // check of the test requires that none was.
    auto failure = AnswerNextBox("&OK");

    showTable("NUMBERS");
    int rows = grid->visibleRowCount();
    EXPECT_EQ(view()->model()->rowCount(), rows);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(field("ID"), "100000");
    EXPECT_EQ(grid->positionBar()->value(), grid->positionBar()->maximum());
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_PageUp);
    EXPECT_EQ(field("ID"), IntToStr(100000 - 3 * rows));
    // A click in the bar above its thumb goes up a screen; the thumb is then in the middle.
    QScrollBar *bar = grid->positionBar();
    // After paging up from the end the thumb is no longer at the top, and a quarter of the height
    // lies above it. The bar moves the dataset back by a page and then shows its zone, 1, as the
    // dataset is at neither end.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 4));
    EXPECT_EQ(field("ID"), IntToStr(100000 - 4 * rows));
    EXPECT_EQ(bar->value(), 1);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(field("ID"), "1");
    EXPECT_EQ(bar->value(), 0);

    grid->setHeight(320);
    EXPECT_GT(grid->visibleRowCount(), rows);
    // The window must grow with the grid, or the added space would stay empty although more
    // records exist.
    EXPECT_EQ(view()->model()->rowCount(), grid->visibleRowCount());
    EXPECT_FALSE(failure->shown) << failure->text;
}

TEST_F(GridTest, ResizedColumnSetsDisplayWidthDraggedColumnMovesField)
{
    rawSql(peopleTable);
    TTable *table = showTable("PEOPLE");
    LayoutProbe probe;
    // The probe listens to the same source as the grid, so it counts the layout changes that the
    // grid causes through the fields.
    probe.setDataSource(source);
    QHeaderView *titles = view()->horizontalHeader();
    QWidget *port = titles->viewport();
    int y = titles->height() / 2;

    int width = table->FieldByName("NAME")->displayWidth();
    // The last pixel of the NAME title, inside the zone where a header takes a press as a resize
    // and not as a drag of the column.
    int edge = titles->sectionViewportPosition(1) + titles->sectionSize(1) - 1;
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    for (int dx = 10; dx <= 80; dx += 10)
        QTest::mouseMove(port, QPoint(edge + dx, y));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(edge + 80, y));
    EXPECT_GT(table->FieldByName("NAME")->displayWidth(), width);
    // Eight mouse moves must amount to one change: the field's width is set when the button is let
    // go, not at each step.
    EXPECT_EQ(probe.layouts, 1);

    // ID dragged onto AGE's place: the field moves to the end, in one layout change.
    QPoint from(titles->sectionViewportPosition(0) + titles->sectionSize(0) / 2, y);
    // Measured after the resize, which shifted AGE. The point is four pixels inside AGE's right
    // edge, past its middle, so that the header places ID behind it.
    QPoint to(titles->sectionViewportPosition(2) + titles->sectionSize(2) - 4, y);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(port, from + (to - from) * i / 10);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(table->fields(2)->fieldName(), "ID");
    EXPECT_EQ(probe.layouts, 2);
    EXPECT_EQ(title(0), "NAME");
    // The model is asked by its own column number, so this holds only if the fields were
    // reordered; a header that merely displayed its sections in another order would still give ID
    // in column 0.
    EXPECT_EQ(cell(0, 2), "1");
}

TEST_F(GridTest, TypedTextIsPostedWhenTheRowIsLeft)
{
    rawSql(peopleTable);
    showTable("PEOPLE");
    clickCell(0, 1);
    type("Zed");
    EXPECT_EQ(data->state(), dsEdit);
    EXPECT_TRUE(grid->editorMode());
    key(Qt::Key_Tab); // the cell left: its text is in the field, the row not yet posted
    EXPECT_EQ(grid->selectedIndex(), 2);
    EXPECT_EQ(field("NAME"), "Zed");
    type("77");
    key(Qt::Key_Down);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_FALSE(grid->editorMode());
    // The dataset now stands on the second record, so the field gives Bob, while the row just left
    // is checked through the model.
    EXPECT_EQ(field("NAME"), "Bob");
    EXPECT_EQ(cell(0, 1), "Zed");
    EXPECT_EQ(cell(0, 2), "77");
    EXPECT_EQ(storedNames(), (std::vector<String>{"Zed", "Bob", "Cid"}));
}

// Texts of every script typed into the cell editor are posted as UTF-8 and shown whole; a
// width counts characters (TEXT holds 255, VARCHAR(3) three), never cutting inside one.
TEST_F(GridTest, CellEditorPostsTextsOfEveryScriptAsUtf8)
{
    rawSql("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, NAME TEXT, CODE VARCHAR(3));"
           "INSERT INTO NOTES VALUES (1, 'a', 'a'), (2, 'b', 'b')");
    showTable("NOTES");
    String e255;
    for (int i = 0; i < 255; ++i)
        e255 += "\xc3\xa9";
    struct Case {
        String typed, name, code;
    };
    const Case cases[] = {
        {"Zo\xc3\xab", "Zo\xc3\xab", "Zo\xc3\xab"},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\xb3" "d"},
        {"5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", "5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", "5\xe2\x82\xac "},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80",
         "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
        {e255, e255, "\xc3\xa9\xc3\xa9\xc3\xa9"},
        {e255 + "\xc3\xa9", e255, "\xc3\xa9\xc3\xa9\xc3\xa9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        clickCell(0, 1);
        type(c.typed);
        key(Qt::Key_Tab);
        type(c.typed);
        key(Qt::Key_Down);
        ASSERT_EQ(data->state(), dsBrowse);
        EXPECT_EQ(storedBytes("NOTES", "NAME"), (std::vector<String>{c.name, "b"}));
        EXPECT_EQ(storedBytes("NOTES", "CODE"), (std::vector<String>{c.code, "b"}));
        EXPECT_EQ(cell(0, 1), c.name);
        EXPECT_EQ(cell(0, 2), c.code);
        key(Qt::Key_Up);
    }
}

// A row another program wrote in a single-byte set (not UTF-8) shows as Windows-1252; a cell
// the user does not edit keeps its bytes when the row is posted, an edited one is UTF-8.
TEST_F(GridTest, ForeignBytesShowAsWindows1252AndStayUnlessEdited)
{
    rawSql("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, NAME TEXT, CODE VARCHAR(3));"
           "INSERT INTO NOTES VALUES (1, CAST(X'5A6FEB2080' AS TEXT), CAST(X'E9' AS TEXT)),"
           " (2, CAST(X'5A6FC3AB' AS TEXT), 'b')");
    showTable("NOTES");
    EXPECT_EQ(cell(0, 1), "Zo\xc3\xab \xe2\x82\xac");
    EXPECT_EQ(cell(1, 1), "Zo\xc3\xab");
    clickCell(0, 1);
    key(Qt::Key_F2);
    EXPECT_EQ(grid->inplaceEditor()->text(), QString::fromUtf8("Zo\xc3\xab \xe2\x82\xac"));
    key(Qt::Key_Tab); // through the cell unchanged
    type("\xc3\xa9" "x");
    key(Qt::Key_Down);
    ASSERT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(storedBytes("NOTES", "NAME"), (std::vector<String>{"Zo\xeb \x80", "Zo\xc3\xab"}));
    EXPECT_EQ(storedBytes("NOTES", "CODE"), (std::vector<String>{"\xc3\xa9x", "b"}));
}

TEST_F(GridTest, RefusedPostReportsAndKeepsTheRowInEditWithItsText)
{
    struct Case {
        int column;
        String text;
        String message;
    };
    // The first text cannot be converted to an integer. The second can, but it repeats Bob's key,
    // so the refusal comes from the table; its wording is not compared, and the empty message
    // marks that.
    for (const Case &c : {Case{2, "abc", "'abc' is not a valid integer value for field 'AGE'."},
                          Case{0, "2", ""}}) {
        SCOPED_TRACE(c.text);
        rawSql(peopleTable);
        showTable("PEOPLE");
        clickCell(0, c.column);
        type(c.text);
        // Must exist before the key is sent, because the box appears while that key is still being
        // handled.
        auto report = AnswerNextBox("&OK");
        key(Qt::Key_Down);
        EXPECT_TRUE(report->shown);
        if (!c.message.empty()) {
            EXPECT_EQ(report->text, c.message);
        }
        EXPECT_EQ(data->state(), dsEdit);
        EXPECT_EQ(grid->inplaceEditor()->text().toStdString(), c.text);
        // The move down has to be given up along with the post, or the refused text would be left
        // on a row that is no longer current.
        EXPECT_EQ(view()->currentIndex().row(), 0);

        // Escape drops the change; nothing reached the table.
        key(Qt::Key_Escape);
        EXPECT_EQ(data->state(), dsBrowse);
        EXPECT_EQ(cell(0, c.column), c.column == 0 ? "1" : "31");
        EXPECT_EQ(storedNames(), (std::vector<String>{"Ann", "Bob", "Cid"}));
        startAgain();
    }
}

TEST_F(GridTest, EscapeCancelsTheEdit)
{
    rawSql(peopleTable);
    showTable("PEOPLE");
    clickCell(1, 1);
    type("Zed");
    key(Qt::Key_Escape);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(cell(1, 1), "Bob");
    // Leaving the row would post anything the cancel had left behind, so the stored names are read
    // only after this move.
    key(Qt::Key_Down);
    EXPECT_EQ(storedNames(), (std::vector<String>{"Ann", "Bob", "Cid"}));
}

TEST_F(GridTest, NewRowDisappearsUnlessSomethingWasTypedIntoIt)
{
    rawSql(peopleTable);
    showTable("PEOPLE");
    key(Qt::Key_Insert);
    EXPECT_EQ(data->state(), dsInsert);
    // The unposted record takes up a row of its own, so the three stored records show as four.
    EXPECT_EQ(view()->model()->rowCount(), 4);
    other->SetFocus(); // leaving the grid drops the untouched row
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(view()->model()->rowCount(), 3);

    grid->SetFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Down); // past the last row: a new row
    EXPECT_EQ(data->state(), dsInsert);
    EXPECT_EQ(view()->currentIndex().row(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(field("NAME"), "Cid");

    key(Qt::Key_Down);
    // Moves from ID to NAME, so the key is left blank. One typed field is enough for the row to be
    // posted instead of dropped.
    key(Qt::Key_Right);
    type("Dee");
    key(Qt::Key_Up);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(storedNames(), (std::vector<String>{"Ann", "Bob", "Cid", "Dee"}));
}

TEST_F(GridTest, TypingIntoAnEmptyTableStartsANewRow)
{
    rawSql("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), AGE INTEGER)");
    showTable("PEOPLE");
    EXPECT_EQ(view()->model()->rowCount(), 0);
    // A column can be chosen with no row to show, and it decides which field receives the text
    // once typing has created the record.
    grid->setSelectedIndex(1);
    type("Quinn");
    EXPECT_EQ(data->state(), dsInsert);
    EXPECT_EQ(view()->model()->rowCount(), 1);
    // There is no record above to go to, but the attempt to leave still posts the row.
    key(Qt::Key_Up);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(storedNames(), std::vector<String>{"Quinn"});
}

TEST_F(GridTest, LeavingTheGridWritesTheCellButPostsNothing)
{
    rawSql(peopleTable);
    showTable("PEOPLE");
    clickCell(0, 1);
    type("Zed");
    other->SetFocus();
    EXPECT_EQ(data->state(), dsEdit);
    EXPECT_EQ(field("NAME"), "Zed");
    EXPECT_EQ(storedNames(), (std::vector<String>{"Ann", "Bob", "Cid"}));
    data->Post();
    EXPECT_EQ(storedNames(), (std::vector<String>{"Zed", "Bob", "Cid"}));

    // A text the field refuses is kept, and reported once, by the post that a command makes.
    grid->SetFocus();
    clickCell(1, 2);
    type("abc");
    // Set up to catch a report that comes too early. The wait after the focus change gives a
    // delayed one time to appear.
    auto early = AnswerNextBox("&OK");
    other->SetFocus();
    QTest::qWait(30);
    EXPECT_FALSE(early->shown);
    // The unused answer is withdrawn and given time to end before the next one is set up, so that
    // it cannot take the box meant for that one.
    early.reset();
    QTest::qWait(30);
    EXPECT_EQ(grid->inplaceEditor()->text().toStdString(), "abc");
    auto report = AnswerNextBox("&OK");
    // Leaving edit state makes the dataset post, which brings the kept text to the field. The
    // refusal surfaces as a box through Guarded, and the record stays in edit.
    Guarded([&] { data->CheckBrowseMode(); });
    EXPECT_EQ(report->text, "'abc' is not a valid integer value for field 'AGE'.");
    EXPECT_EQ(data->state(), dsEdit);
}

TEST_F(GridTest, CtrlDeleteAsksAndDeletesOnOk)
{
    struct Case {
        String button;
        std::vector<String> left;
    };
    for (const Case &c : {Case{"&OK", {"Ann", "Cid"}}, Case{"&Cancel", {"Ann", "Bob", "Cid"}}}) {
        SCOPED_TRACE(c.button);
        rawSql(peopleTable);
        showTable("PEOPLE");
        // Moves to Bob, so the deletion takes a record with neighbours on both sides and a wrong
        // row would show in the names.
        key(Qt::Key_Down);
        auto box = AnswerNextBox(c.button);
        key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(box->title, "Confirm");
        EXPECT_EQ(box->text, "Delete record?");
        EXPECT_EQ(storedNames(), c.left);
        EXPECT_EQ(view()->model()->rowCount(), int(c.left.size()));
        startAgain();
    }
}

TEST_F(GridTest, ReadOnlyResultMovesButChangesNothing)
{
    rawSql(peopleTable);
    showQuery("SELECT * FROM PEOPLE");
    clickCell(0, 1);
    type("Zed");
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(cell(0, 1), "Ann");
    EXPECT_EQ(field("ID"), "1"); // typed letters do not search either

    // The question must not even be asked when the dataset cannot be changed, so this answer is
    // expected to stay unused.
    auto question = AnswerNextBox("&OK");
    key(Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(30);
    EXPECT_FALSE(question->shown);
    question.reset();
    QTest::qWait(30); // the unused answer gives up

    key(Qt::Key_End, Qt::ControlModifier);
    // On a table that can be changed, this key at the last record would append a row; here it must
    // leave the dataset on record 3.
    key(Qt::Key_Down);
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(view()->model()->rowCount(), 3);
    EXPECT_EQ(field("ID"), "3");

    auto report = AnswerNextBox("&OK");
    // Unlike typing, Ctrl+Delete and moving past the end, which do nothing here, an explicit
    // insert reports why it is refused.
    key(Qt::Key_Insert);
    EXPECT_EQ(report->text, "Cannot modify a read-only dataset.");
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(storedNames(), (std::vector<String>{"Ann", "Bob", "Cid"}));
}

TEST_F(GridTest, DetailGridShowsTheFieldsOfEachRerun)
{
    rawSql("CREATE TABLE CUSTOMER (CUSTNO INTEGER PRIMARY KEY, NAME VARCHAR(20));"
           "INSERT INTO CUSTOMER VALUES (1, 'One'), (2, 'Two');"
           "CREATE TABLE ORDERS (ORDERNO INTEGER PRIMARY KEY, CUSTNO INTEGER, ITEM VARCHAR(10));"
           "INSERT INTO ORDERS VALUES (10, 1, 'nut'), (11, 1, 'bolt'), (20, 2, 'gear');");
    showQuery("SELECT * FROM CUSTOMER");
    auto *orders = new TQuery(form);
    orders->setDatabaseName("TEST");
    orders->setSql({"SELECT * FROM ORDERS WHERE CUSTNO = :CUSTNO"});
    orders->setDataSource(source);
    orders->Open();
    auto *ordersSource = new TDataSource(form);
    ordersSource->setDataSet(orders);
    auto *ordersGrid = new TDBGrid(form);
    ordersGrid->setParent(form);
    ordersGrid->setBounds(0, 200, 400, 100);
    ordersGrid->setDataSource(ordersSource);
    checkModel(ordersGrid);
    QTableView *detail = ordersGrid->tableView();
    ASSERT_EQ(detail->model()->rowCount(), 2);
    EXPECT_EQ(detail->model()->index(1, 2).data().toString(), "bolt");

    int width = detail->columnWidth(2);
    orders->FieldByName("ITEM")->setDisplayWidth(30);
    EXPECT_GT(detail->columnWidth(2), width);
    // The current column is kept by its place, whichever fields the new run made.
    for (int column : {0, 2}) {
        ordersGrid->setSelectedIndex(column);
        key(column == 0 ? Qt::Key_Down : Qt::Key_Up); // the orders run again with fields made afresh
        EXPECT_EQ(ordersGrid->selectedIndex(), column);
        EXPECT_EQ(detail->currentIndex().column(), column);
    }
    key(Qt::Key_Down);
    ASSERT_EQ(detail->model()->rowCount(), 1);
    EXPECT_EQ(detail->model()->index(0, 2).data().toString(), "gear");
    EXPECT_EQ(detail->columnWidth(2), width);
}

TEST_F(GridTest, FormFileSetsTheGridsProperties)
{
    rawSql(peopleTable);
    const char *text = R"({"name": "Form1", "class": "TForm", "properties": {"ClientWidth": 400, "ClientHeight": 200},
      "components": [
        {"name": "DBGrid1", "class": "TDBGrid", "properties": {"Left": 0, "Top": 60, "Width": 400, "Height": 140,
          "Align": "alBottom", "TabOrder": 0, "DataSource": "DataSource1",
          "TitleFont": {"Name": "System", "Height": -13, "Color": "clWindowText", "Style": ["fsBold"]},
          "Options": ["dgTitles", "dgColumnResize", "dgColLines", "dgRowLines", "dgTabs"]}},
        {"name": "Table1", "class": "TTable", "properties": {"DatabaseName": "TEST", "TableName": "PEOPLE.DB",
          "Active": true}},
        {"name": "DataSource1", "class": "TDataSource", "properties": {"DataSet": "Table1"}}]})";
    TBindings bindings;
    TTable *Table1 = nullptr;
    bindings.field("DBGrid1", grid);
    bindings.field("Table1", Table1);
    bindings.field("DataSource1", source);
    TReader::ReadComponent(*form, text, "TFORM1", bindings);
    checkModel(grid);
    data = Table1;
    form->Show();
    grid->SetFocus();

    EXPECT_EQ(grid->dataSource(), source);
    EXPECT_EQ(grid->align(), alBottom);
    EXPECT_TRUE(grid->titleFont()->style() & (1u << fsBold));
    EXPECT_EQ(grid->options(), GridOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs}));
    EXPECT_EQ(view()->model()->rowCount(), 3);
    EXPECT_FALSE(view()->verticalHeader()->isVisible()); // no dgIndicator
    // Without dgEditing nothing is edited, even on a live table.
    type("Zed");
    EXPECT_EQ(data->state(), dsBrowse);
    EXPECT_EQ(cell(0, 0), "1");
}

} // namespace
