/*
 * Reads a form from JSON text with TReader and checks that its data components come alive in the
 * right order. TDataForm binds component names to pointers and handler names to methods, and its
 * handlers write what they hear into a journal that the tests compare. The JSON sets Active before
 * the table's name is known and names the table before it is defined, so opening has to wait until
 * everything is read. The tests cover a good load, a failing one, and key searches on the loaded
 * table.
 */
#include "datafixture.h"
#include "datasource.h"
#include "query.h"
#include "table.h"

#include <QByteArray>

namespace {

// A form holding a table, a data source bound to a handler, and a stored query.
class TDataForm : public TComponent {
public:
    // The names given here must match the component and handler names in the JSON below; reading
    // the form fills the pointers, which are null until then.
    TDataForm() : TComponent(nullptr)
    {
        bindings.field("Table1", Table1);
        bindings.field("DataSource1", DataSource1);
        bindings.field("InsertQuery", InsertQuery);
        bindings.method("DataSource1DataChange", this, &TDataForm::DataSource1DataChange);
        bindings.method("DataSource1StateChange", this, &TDataForm::DataSource1StateChange);
    }
    void DataSource1DataChange(TObject *, TField *field) { journal.push_back(field ? field->fieldName() : "null"); }
    // Uses DataSource1, so the pointer must be filled before the table opens and the first state
    // change arrives.
    void DataSource1StateChange(TObject *) { journal.push_back("state " + IntToStr(DataSource1->state())); }
    TTable *Table1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TQuery *InsertQuery = nullptr;
    TBindings bindings;
    std::vector<String> journal;
};
const TRegisterClass<TDataForm> dataFormClass("TDataForm", "", {});

String form(const String &tableName)
{
    // The ID parameter has neither type nor value, while NAME brings a stored value marked as
    // bound. The trailing empty SQL line is there to be kept as it stands.
    return R"json({"name": "Form1", "class": "TDataForm", "components": [
  {"name": "DataSource1", "class": "TDataSource", "properties": {"DataSet": "Table1",
     "OnDataChange": "DataSource1DataChange", "OnStateChange": "DataSource1StateChange"}},
  {"name": "Table1", "class": "TTable", "properties": {"Active": true, "DatabaseName": "TEST",
     "TableName": ")json" + tableName + R"json(", "IndexFieldNames": ""}},
  {"name": "InsertQuery", "class": "TQuery", "properties": {"DatabaseName": "TEST",
     "SQL": ["INSERT INTO NUMBERS (ID, NAME)", "  VALUES (:ID, :NAME) ", ""],
     "Params": [{"Name": "ID", "ParamType": "ptUnknown", "DataType": "ftUnknown"},
                {"Name": "NAME", "DataType": "ftString", "Value": "stored", "Null": false, "Bound": true}]}}]})json";
}

class FormsTest : public DataTest {};

TEST_F(FormsTest, ActiveTableOpensOnceEverythingIsRead)
{
    createNumbers(3);
    TDataForm f;
    TReader::ReadComponent(f, QByteArray::fromStdString(form("NUMBERS.DB")), "TFORM1", f.bindings);
    EXPECT_TRUE(f.Table1->active());
    EXPECT_EQ(f.journal, (std::vector<String>{"state 1", "null"})); // active, then the data change
    EXPECT_EQ(f.InsertQuery->sql(), (std::vector<String>{"INSERT INTO NUMBERS (ID, NAME)", "  VALUES (:ID, :NAME) ", ""}));
    ASSERT_EQ(f.InsertQuery->paramCount(), 2);
    EXPECT_FALSE(f.InsertQuery->params(0)->hasValue());
    // The query refuses to run while ID has no value. With 10 assigned it inserts (10, "stored"),
    // which sorts after ids 1 to 3, so Last on the already open table lands on it.
    EXPECT_EQ(raised([&] { f.InsertQuery->ExecSQL(); }), "EDatabaseError: No value for parameter 'ID'");
    f.InsertQuery->params(0)->setAsInteger(10);
    f.InsertQuery->ExecSQL();
    f.Table1->Last();
    EXPECT_EQ(f.Table1->fields(1)->asString(), "stored");

    f.journal.clear();
    f.Table1->Edit();
    f.Table1->fields(1)->setAsString("x");
    f.Table1->Cancel();
    // Edit reports the new state, the assignment reports its field, and Cancel reports the return
    // to state 1 and then a change of the whole record, which has no field.
    EXPECT_EQ(f.journal, (std::vector<String>{"state 2", "NAME", "state 1", "null"}));
}

TEST_F(FormsTest, ATableThatCannotOpenFailsTheReading)
{
    createNumbers(1);
    TDataForm f;
    String message = raised([&] {
        TReader::ReadComponent(f, QByteArray::fromStdString(form("MISSING.DB")), "TFORM1", f.bindings);
    });
    // Only the exception class is compared. The table pointer is filled although the reading
    // failed, but no event reached the handlers.
    EXPECT_EQ(message.rfind("EDBEngineError: ", 0), 0u) << message;
    EXPECT_FALSE(f.Table1->active());
    EXPECT_EQ(f.journal, std::vector<String>{});
}

TEST_F(FormsTest, SetKeyStateTellsNoOne)
{
    createNumbers(5);
    TDataForm f;
    TReader::ReadComponent(f, QByteArray::fromStdString(form("NUMBERS")), "TFORM1", f.bindings);
    f.Table1->MoveBy(2);
    f.journal.clear();
    // In this state the assignments fill the search key and not the record, so neither the state
    // change nor the new value reaches the data source's handlers.
    f.Table1->SetKey();
    EXPECT_EQ(f.Table1->state(), dsSetKey);
    f.Table1->fields(0)->setAsString("4");
    EXPECT_EQ(f.Table1->fields(0)->asString(), "4");
    EXPECT_TRUE(f.journal.empty());
    EXPECT_TRUE(f.Table1->GotoKey());
    EXPECT_EQ(f.Table1->fields(0)->asString(), "4");
    // A search without a match returns false, goes back to browsing and stays on record 4, again
    // without an event.
    f.Table1->SetKey();
    f.Table1->fields(0)->setAsString("9");
    EXPECT_FALSE(f.Table1->GotoKey());
    EXPECT_EQ(f.Table1->state(), dsBrowse);
    EXPECT_EQ(f.Table1->fields(0)->asString(), "4");
    EXPECT_EQ(f.journal, std::vector<String>{"null"}); // the one dataset change of the first GotoKey
}

} // namespace
