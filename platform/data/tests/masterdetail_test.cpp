/*
 * Checks that a detail query reruns when its master moves, taking its parameter from the master's
 * field of the same name. The form is read from JSON with both queries active; two links stand in
 * for grids and a handler counts the data changes of the detail. Most tests step or change the
 * master and then call orders(), which gives the detail's items and the number of changes since
 * the previous call, then resets that number. The last test builds the same link by hand with a
 * table as master.
 */
#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "query.h"
#include "table.h"

#include <QByteArray>

namespace {

// The customer and orders form: two queries linked by the detail's parameter CustNo.
class TOrderForm : public TComponent {
public:
    TOrderForm() : TComponent(nullptr)
    {
        // The names must match those in the JSON below; the pointers are null until the form is
        // read.
        bindings.field("Query1", Query1);
        bindings.field("Query2", Query2);
        bindings.field("DataSource1", DataSource1);
        bindings.field("DataSource2", DataSource2);
    }
    TQuery *Query1 = nullptr;
    TQuery *Query2 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TDataSource *DataSource2 = nullptr;
    TBindings bindings;
};
const TRegisterClass<TOrderForm> orderFormClass("TOrderForm", "", {});

// Query2 stands before the source it depends on, so its opening has to wait for the whole form.
// Its parameter carries the value 1221.0 but is not bound, which leaves the master free to replace
// it.
const char *orderForm = R"({"name": "Form1", "class": "TOrderForm", "components": [
  {"name": "Query1", "class": "TQuery", "properties": {"Active": true, "DatabaseName": "TEST",
     "SQL": ["SELECT * FROM CUSTOMER"]}},
  {"name": "Query2", "class": "TQuery", "properties": {"Active": true, "DatabaseName": "TEST",
     "DataSource": "DataSource1", "SQL": ["SELECT * FROM ORDERS WHERE CUSTNO = :CUSTNO"],
     "Params": [{"Name": "CustNo", "ParamType": "ptUnknown", "DataType": "ftFloat", "Value": 1221.0,
                 "Null": false, "Bound": false}]}},
  {"name": "DataSource1", "class": "TDataSource", "properties": {"DataSet": "Query1"}},
  {"name": "DataSource2", "class": "TDataSource", "properties": {"DataSet": "Query2"}}]})";

// Follows the orders grid: layout changes, and whether it is active.
class CountingLink : public TDataLink {
public:
    int layouts = 0;
    int others = 0;

protected:
    void LayoutChanged() override { ++layouts; }
    void DataSetChanged() override { ++others; }
    void RecordChanged(TField *) override { ++others; }
};

class MasterDetailTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Customer 1351 has two orders and 1510 has one. The order of 1221 matches the value
        // stored in the form, so its item would show up if that value were ever used.
        rawSql("CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CUSTNO REAL, Item TEXT);"
               "CREATE INDEX ORDERS_CUSTNO ON ORDERS (CUSTNO);"
               "INSERT INTO ORDERS VALUES (1, 1351, 'rope'), (2, 1351, 'tent'), (3, 1510, 'map'),"
               " (4, 1221, 'never shown');");
    }
    void customers(const String &columns, const String &rows)
    {
        // With empty rows the table is created but stays empty, as an INSERT without values would
        // be an SQL error.
        rawSql("CREATE TABLE CUSTOMER (" + columns + ");" + (rows.empty() ? "" : "INSERT INTO CUSTOMER VALUES " + rows + ";"));
    }
    void load()
    {
        // The queries open inside ReadComponent, before the handler and the links are attached, so
        // the first run of the detail is not counted and the first orders() reports 0.
        form = std::make_unique<TOrderForm>();
        TReader::ReadComponent(*form, QByteArray(orderForm), "TFORM1", form->bindings);
        form->DataSource2->setOnDataChange([this](TObject *, TField *) { ++detailChanges; });
        grid2.setDataSource(form->DataSource2);
        grid1.setDataSource(form->DataSource1);
        grid1.setBufferCount(3);
    }
    // The detail's items, and how many times it told its source since the last call.
    String orders()
    {
        // Saved before the walk, because the Next and First calls below make the detail report
        // changes of its own. The reset at the end drops those again.
        int told = detailChanges;
        String items = form->Query2->active() ? "" : "closed";
        if (form->Query2->active()) {
            for (; !form->Query2->eof(); form->Query2->Next())
                items += (items.empty() ? "" : ",") + form->Query2->FieldByName("Item")->asString();
            form->Query2->First();
        }
        detailChanges = 0;
        return items + " (" + IntToStr(told) + ")";
    }
    void TearDown() override
    {
        // The links are members of the fixture and outlive the form, so they let go of its sources
        // first. The form in turn must be gone before the base class takes the database down.
        grid1.setDataSource(nullptr);
        grid2.setDataSource(nullptr);
        form.reset();
        DataTest::TearDown();
    }
    std::unique_ptr<TOrderForm> form;
    CountingLink grid1;
    CountingLink grid2;
    int detailChanges = 0;
};

// Customer 1400 has no orders, so the walk passes an empty detail between two filled ones. The
// number in brackets is 1 where the detail ran again and 0 where it did not.
TEST_F(MasterDetailTest, DetailFollowsTheMastersSteps)
{
    customers("CustNo REAL, Name TEXT", "(1351, 'Kite'), (1400, 'Lamp'), (1510, 'Mast')");
    load();
    EXPECT_EQ(orders(), "rope,tent (0)"); // the stored 1221.0 is never used
    EXPECT_EQ(form->Query2->params(0)->name(), "CustNo");
    EXPECT_FALSE(form->Query2->params(0)->bound());
    form->Query1->Prior(); // at the first customer right after opening: nothing
    EXPECT_EQ(orders(), "rope,tent (0)");
    form->Query1->Next();
    EXPECT_EQ(orders(), " (1)"); // a customer without orders
    form->Query1->Next();
    EXPECT_EQ(orders(), "map (1)");
    form->Query1->Next(); // the first step past the end, after stepping: runs again
    EXPECT_EQ(orders(), "map (1)");
    form->Query1->Next();
    EXPECT_EQ(orders(), "map (0)");
    form->Query1->First();
    EXPECT_EQ(orders(), "rope,tent (1)");
    form->Query1->First(); // a jump to where it stands still runs again
    EXPECT_EQ(orders(), "rope,tent (1)");
    form->Query1->Last();
    EXPECT_EQ(orders(), "map (1)");
    form->Query1->Next(); // past the end after a jump: nothing
    EXPECT_EQ(orders(), "map (0)");
    // From the third customer back to the first in one call: the detail runs once for the move,
    // not once per record passed.
    form->Query1->MoveBy(-2);
    EXPECT_EQ(orders(), "rope,tent (1)");
    // The seven runs are the three Next calls up to the first step past the end, First twice,
    // Last, and MoveBy.
    EXPECT_EQ(grid2.layouts, 7); // told once per run, as a layout change
}

TEST_F(MasterDetailTest, LayoutChangesOfTheMasterRunTheDetailOncePerField)
{
    customers("CustNo REAL, Name TEXT", "(1351, 'Kite'), (1510, 'Mast')");
    load();
    form->Query1->Next();
    // Called only to reset the count after the move to 1510, so the checks below start from 0.
    orders();
    TField *name = form->Query1->fields(1);
    name->setDisplayWidth(name->displayWidth()); // unchanged: nothing
    EXPECT_EQ(orders(), "map (0)");
    // Two fields change their width, one call each, so the detail runs twice for the same
    // customer.
    name->setDisplayWidth(40);
    form->Query1->fields(0)->setDisplayWidth(3);
    EXPECT_EQ(orders(), "map (2)");
    // Moving Name to the front makes CustNo the second field. The detail still finds its value,
    // since the parameter is matched by name and not by position.
    name->setIndex(0);
    EXPECT_EQ(form->Query1->fields(0), name);
    EXPECT_EQ(orders(), "map (1)");
    name->setIndex(0);
    EXPECT_EQ(orders(), "map (0)");
    // The detail's fields are made afresh on every run, with default widths.
    form->Query2->fields(2)->setDisplayWidth(99);
    form->Query1->First();
    EXPECT_NE(form->Query2->fields(2)->displayWidth(), 99);
}

TEST_F(MasterDetailTest, EmptyMasterRunsTheDetailWithNull)
{
    customers("CustNo REAL, Name TEXT", "");
    load();
    // The detail is open but has no rows, which gives no items and not "closed": in SQL a
    // comparison with null matches nothing.
    EXPECT_EQ(orders(), " (0)");
    EXPECT_TRUE(form->Query2->params(0)->isNull());
    EXPECT_EQ(form->Query2->params(0)->dataType(), ftFloat);
}

TEST_F(MasterDetailTest, FieldNamesMatchWithoutRegardToCase)
{
    // The form's parameter is named CustNo and the SQL says :CUSTNO, so both passes have to match
    // across different spellings.
    for (const char *spelling : {"CUSTNO", "custno"}) {
        SCOPED_TRACE(spelling);
        rawSql("DROP TABLE IF EXISTS CUSTOMER;");
        customers(String(spelling) + " REAL", "(1510)");
        load();
        EXPECT_EQ(orders(), "map (0)");
        EXPECT_EQ(form->Query2->params(0)->name(), spelling); // renamed after the field
        // Frees the open queries before the next pass drops and recreates CUSTOMER.
        form.reset();
    }
}

TEST_F(MasterDetailTest, OpeningFailsOnAMissingOrUnusableMasterField)
{
    customers("Number REAL, Picture BLOB", "(1, x'00')");
    // The master opens without trouble; it is the detail that looks for CustNo and fails, and the
    // error comes out of ReadComponent, so the rest of load() is not run.
    EXPECT_EQ(raised([&] { load(); }), "EDatabaseError: Field 'CustNo' not found");
    rawSql("DROP TABLE CUSTOMER;");
    // A blob with content cannot be passed on as a parameter value, so this load fails although
    // the field exists.
    customers("CustNo BLOB", "(x'0102')");
    EXPECT_EQ(raised([&] { load(); }), "EDatabaseError: Field 'CustNo' is of an unsupported type");
    rawSql("DROP TABLE CUSTOMER;");
    customers("CustNo BLOB", "(NULL)"); // no value: null, whatever the type
    EXPECT_EQ(raised([&] { load(); }), "");
}

TEST_F(MasterDetailTest, FailedRunLeavesTheDetailClosedForGood)
{
    customers("CustNo REAL", "(1351), (1400), (1510)");
    load();
    // Makes the next execution fail, which is the rerun of the detail caused by the master's Next.
    // The error therefore comes out of the master's call.
    engine::failNext(engine::FaultSite::Execute, engine::DatabaseFault);
    EXPECT_EQ(raised([&] { form->Query1->Next(); }).rfind("EDBEngineError: ", 0), 0u);
    EXPECT_EQ(form->Query1->fields(0)->asString(), "1400"); // the master keeps its move
    EXPECT_FALSE(grid2.active());
    EXPECT_EQ(orders(), "closed (0)");
    // Later moves of the master neither reopen the detail nor raise again.
    form->Query1->Next();
    form->Query1->First();
    EXPECT_EQ(orders(), "closed (0)");
}

TEST_F(MasterDetailTest, BoundParametersAndFieldChangesAreLeftAlone)
{
    rawSql("CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Name TEXT);"
           "INSERT INTO CUSTOMER VALUES (1351, 'Kite'), (1510, 'Mast');");
    auto *master = new TTable(owner());
    master->setDatabaseName("TEST");
    master->setTableName("CUSTOMER");
    auto *source = new TDataSource(owner());
    source->setDataSet(master);
    auto *detail = new TQuery(owner());
    detail->setDatabaseName("TEST");
    detail->setSql({"SELECT Item FROM ORDERS WHERE CUSTNO = :CustNo"});
    detail->setDataSource(source);
    // In one go, the detail lets go of the source, the source is pointed at the detail, and the
    // detail is then asked to follow it, which would make it its own master.
    EXPECT_EQ(raised([&] { detail->setDataSource(nullptr), source->setDataSet(detail), detail->setDataSource(source); }),
              "EDatabaseError: Circular datalinks are not allowed");
    // The source still points at the detail after the refusal, so both ends are set again before
    // anything is opened.
    source->setDataSet(master);
    detail->setDataSource(source);
    master->Open();
    detail->Open();
    EXPECT_EQ(detail->fields(0)->asString(), "rope");
    int runs = 0;
    auto *detailSource = new TDataSource(owner());
    // The source is attached to the open detail before it gets its handler, so runs counts only
    // what happens from here on.
    detailSource->setDataSet(detail);
    detailSource->setOnDataChange([&](TObject *, TField *) { ++runs; });
    master->Edit();
    master->fields(1)->setAsString("Kites"); // a field's value: no run
    EXPECT_EQ(runs, 0);
    master->Post();
    EXPECT_EQ(runs, 1); // the record as a whole changed
    detail->Close();
    // Assigning a value marks the parameter as bound. The master is moved to 1351, whose first
    // item is rope, but the detail keeps showing the one order of 1510.
    detail->params(0)->setAsInteger(1510);
    detail->Open();
    master->First();
    EXPECT_EQ(detail->fields(0)->asString(), "map"); // bound: the master does not fill it
}

} // namespace
