/*
 * Runs TQuery against a real ADDRESS table that the fixture creates afresh in SetUp. Commands go
 * through Prepare, params and ExecSQL, while results go through Open, a walk with Next and Close.
 * The rows helper reads a whole result back as text, so a test can check what a command stored.
 * The remaining tests pin down the errors raised on misuse, how long or null values read, and that
 * an open result does not follow later changes.
 */
#include "datafixture.h"
#include "datasource.h"
#include "query.h"

#include <sqlite3.h>

namespace {

class QueryTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The column order matters: SELECT * numbers the fields 0 to 7 in this order, so fields(7)
        // is PHONE and the joined texts of rows() follow it.
        rawSql("CREATE TABLE ADDRESS (FIRST_NAME TEXT, LAST_NAME TEXT, MI TEXT, STREET TEXT, CITY TEXT,"
               " STATE TEXT, ZIP TEXT, PHONE TEXT);");
    }
    // Takes the SQL as a list of lines. The query gets owner() as its owner, so the tests never
    // delete it themselves.
    TQuery *query(const std::vector<String> &sql)
    {
        auto *q = new TQuery(owner());
        q->setDatabaseName("TEST");
        q->setSql(sql);
        return q;
    }
    // Gives one text per record with its fields joined by '|'. No records give an empty vector,
    // and a null field looks the same as an empty text.
    std::vector<String> rows(const String &sql)
    {
        TQuery *q = query({sql});
        q->Open();
        std::vector<String> out;
        while (!q->eof()) {
            String row;
            for (int i = 0; i < q->fieldCount(); ++i)
                row += (i ? "|" : "") + q->fields(i)->asString();
            out.push_back(row);
            q->Next();
        }
        // Deleted at once although it has an owner, so repeated calls do not pile up queries.
        delete q;
        return out;
    }
};

// Eight markers in column order, so params(k) belongs to the k-th column of the table.
const std::vector<String> insertSql = {"INSERT INTO ADDRESS (FIRST_NAME, LAST_NAME, MI,",
                                       "STREET, CITY, STATE, ZIP, PHONE)",
                                       "VALUES (:FIRSTNAME, :LASTNAME, :MI, :STREET, :CITY, ",
                                       ":STATE, :ZIP, :PHONE)"};
// Nine markers: params 0 to 7 are the new values and params(8) is the phone that selects the row.
// The entries have no spaces at their ends, so the query must keep them apart when joining, or
// "UPDATE ADDRESS" and "SET" would run together.
const std::vector<String> updateSql = {"UPDATE ADDRESS", "SET FIRST_NAME = :FIRSTNAME,", "LAST_NAME = :LASTNAME,",
                                       "MI = :M,", "STREET = :ST,", "CITY = :CT,", "STATE = :STA,", "ZIP = :ZP,",
                                       "PHONE = :PHN", "WHERE PHONE = :PNO"};

TEST_F(QueryTest, ParametersFillMarkersByPositionIncludingPhoneTwice)
{
    TQuery *insert = query(insertSql);
    for (const std::vector<String> &row : {std::vector<String>{"Ann", "Lee", "A", "1 Elm", "Oslo", "OS", "0150", "555-1"},
                                           std::vector<String>{"Bo", "Dahl", "B", "2 Oak", "Rome", "RM", "0010", "555-2"}}) {
        // In the first round the query has never been opened, so Close must be harmless there.
        insert->Close();
        insert->Prepare();
        for (int k = 0; k < 8; ++k)
            insert->params(k)->setAsString(row[std::size_t(k)]);
        insert->ExecSQL();
    }
    // Preparing twice did not add a second set of parameters.
    EXPECT_EQ(insert->paramCount(), 8);

    TQuery *update = query(updateSql);
    update->Prepare();
    ASSERT_EQ(update->paramCount(), 9);
    EXPECT_EQ(update->params(8)->name(), "PNO");
    // The last value is the old phone: 555-2 picks Bo's row, whose phone becomes 555-9.
    const char *values[] = {"Cy", "Moe", "C", "3 Ash", "Kyiv", "KY", "0200", "555-9", "555-2"};
    for (int k = 0; k < 9; ++k)
        update->params(k)->setAsString(values[k]);
    update->ExecSQL();
    EXPECT_EQ(update->rowsAffected(), 1);
    EXPECT_EQ(rows("SELECT * FROM ADDRESS ORDER BY PHONE"),
              (std::vector<String>{"Ann|Lee|A|1 Elm|Oslo|OS|0150|555-1", "Cy|Moe|C|3 Ash|Kyiv|KY|0200|555-9"}));
}

TEST_F(QueryTest, TextIsDataAndParametersStayPrepared)
{
    TQuery *insert = query(insertSql);
    insert->Prepare();
    String tricky = "O'Brien; DROP TABLE ADDRESS; --";
    // Only FIRST_NAME gets the tricky text. Its quote and semicolon would end the statement if
    // values were pasted into the SQL.
    for (int k = 0; k < 8; ++k)
        insert->params(k)->setAsString(k == 0 ? tricky : "");
    insert->ExecSQL();
    insert->Prepare(); // a no-op: the values of the last execution stay
    insert->ExecSQL();
    EXPECT_EQ(rows("SELECT FIRST_NAME FROM ADDRESS"), (std::vector<String>{tricky, tricky}));
}

TEST_F(QueryTest, RefusalsCarryTheirMessages)
{
    TQuery *insert = query(insertSql);
    // Neither Prepare nor a value came before this, and the message names the first parameter
    // without a value.
    EXPECT_EQ(raised([&] { insert->ExecSQL(); }), "EDatabaseError: No value for parameter 'FIRSTNAME'");
    // Valid indexes are 0 to 7, so 8 is the first one out of bounds.
    EXPECT_EQ(raised([&] { insert->params(8); }), "EListError: List index out of bounds");

    // The empty last line must not disturb the statement.
    TQuery *grid = query({"SELECT * FROM ADDRESS", ""});
    // Before Open there are no fields, so even index 0 is out of bounds.
    EXPECT_EQ(raised([&] { grid->fields(0); }), "EListError: List index out of bounds");
    grid->Open();
    // The fields come from the columns of the result, so there are eight even with no records.
    EXPECT_EQ(grid->fieldCount(), 8);
    EXPECT_EQ(grid->fields(0)->asString(), ""); // an empty result reads as empty texts
    EXPECT_EQ(raised([&] { grid->fields(8); }), "EListError: List index out of bounds");
    EXPECT_EQ(raised([&] { grid->Prepare(); }), "EDatabaseError: Cannot perform this operation on an open dataset");
    EXPECT_EQ(raised([&] { grid->ExecSQL(); }), "EDatabaseError: Cannot perform this operation on an open dataset");
    // Each command is called through a member pointer, and a refusal must leave the query
    // browsing.
    for (auto op : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete})
        EXPECT_EQ(raised([&] { (grid->*op)(); }), "EDatabaseError: Cannot modify a read-only dataset");
    EXPECT_EQ(grid->state(), dsBrowse);

    TQuery *missing = query({"SELECT * FROM NOWHERE"});
    String message = raised([&] { missing->Open(); });
    // Only the start of the message and the table's name are checked, because the rest is the
    // engine's own wording.
    EXPECT_EQ(message.rfind("EDBEngineError: ", 0), 0u) << message;
    EXPECT_NE(message.find("NOWHERE"), String::npos) << message;
    EXPECT_FALSE(missing->active());
}

TEST_F(QueryTest, ValuesReadAsShortStringsAndNullsAsEmpty)
{
    // The columns left out of the INSERT are null, as LAST_NAME is explicitly.
    rawSql("INSERT INTO ADDRESS (FIRST_NAME, LAST_NAME) VALUES ('" + String(300, 'x') + "', NULL);");
    TQuery *grid = query({"SELECT * FROM ADDRESS"});
    grid->Open();
    // 300 characters are stored but only the first 255 are read.
    EXPECT_EQ(grid->fields(0)->asString(), String(255, 'x'));
    EXPECT_TRUE(grid->fields(1)->isNull());
    EXPECT_EQ(grid->fields(1)->asString(), "");
    EXPECT_EQ(grid->fields(7)->fieldName(), "PHONE");
}

// A change made through another statement does not show in an open result until it is re-run.
TEST_F(QueryTest, OpenResultIsASnapshot)
{
    rawSql("INSERT INTO ADDRESS (FIRST_NAME) VALUES ('one');");
    TQuery *grid = query({"SELECT FIRST_NAME FROM ADDRESS"});
    grid->Open();
    TQuery *insert = query({"INSERT INTO ADDRESS (FIRST_NAME) VALUES (:F)"});
    insert->Prepare();
    insert->params(0)->setAsString("two");
    insert->ExecSQL();
    rawSql("DELETE FROM ADDRESS WHERE FIRST_NAME = 'one';");
    // Going to the end and back makes the query read its record again, and "one" still shows
    // although the table now holds only "two".
    grid->Last();
    grid->First();
    EXPECT_EQ(grid->fields(0)->asString(), "one");
    // The snapshot has a single record, so moving five forward stays on it and never reaches
    // "two".
    grid->MoveBy(5);
    EXPECT_EQ(grid->fields(0)->asString(), "one");
    // Closing and opening runs the SELECT again: "two" is now the only record, so one Next reaches
    // the end.
    grid->Close();
    grid->Open();
    EXPECT_EQ(grid->fields(0)->asString(), "two");
    grid->Next();
    EXPECT_TRUE(grid->eof());
}

} // namespace
