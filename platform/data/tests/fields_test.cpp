/*
 * Checks how fields turn text into typed values and back, and which exception text they raise when
 * they refuse. Before a test, SetUp creates the KINDS table, opens it and appends a record, so
 * assignments go into a pending record that only Post writes to the database. One test drives a
 * list of inputs through FieldByName, Clear and setAsString and compares what is read back. The
 * other covers range limits, labels, display values, and the class and data type made for a
 * column.
 */
#include "datafixture.h"
#include "fieldclasses.h"
#include "table.h"

namespace {

class FieldsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The order of these fifteen columns matters: LimitsLabelsAndTypes compares fields(0) to
        // fields(14) with a list of types in the same order, so a new or moved column needs the
        // same change there.
        rawSql("CREATE TABLE KINDS (ID INTEGER PRIMARY KEY, S CHAR(5), SI SMALLINT, I INT, W WORD, F FLOAT,"
               " C MONEY, N NUMERIC(10, 2), B BOOLEAN, D DATE, T TIME, DT DATETIME, M MEMO, BL BLOB, L BIGINT);");
        table = new TTable(owner());
        table->setDatabaseName("TEST");
        table->setTableName("KINDS");
        table->Open();
        // The tests assign values straight away, so the table must already be in an editing state.
        // Each test ends that state itself, with Post or with Cancel.
        table->Append();
    }
    TTable *table = nullptr;
};

struct Case {
    const char *field;
    const char *text;
    const char *result; // the text read back, or the exception
};

TEST_F(FieldsTest, TextConversionsAndTheirMessages)
{
    const String longText(300, 'm');
    const Case cases[] = {
        {"S", "abcdefg", "abcde"},
        {"S", "", ""},
        {"SI", " -32768", "-32768"},
        {"SI", "$10", "16"},
        {"SI", "32768", "EDatabaseError: 32768 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
        {"SI", "1.5", "EDatabaseError: '1.5' is not a valid integer value for field 'SI'"},
        {"SI", "12 ", "EDatabaseError: '12 ' is not a valid integer value for field 'SI'"},
        {"W", "-1", "EDatabaseError: -1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {"I", "2147483647", "2147483647"},
        {"I", "2147483648", "EDatabaseError: '2147483648' is not a valid integer value for field 'I'"},
        {"I", "", ""},
        {"L", "9000000000", "9000000000"},
        {"F", "2.5e3", "2500"},
        {"F", " 0.125 ", "0.125"},
        {"F", "1,5", "EDatabaseError: '1,5' is not a valid floating point value for field 'F'"},
        {"F", "inf", "EDatabaseError: 'inf' is not a valid floating point value for field 'F'"},
        {"C", "12.34", "12.34"},
        {"N", "x", "EDatabaseError: 'x' is not a valid floating point value for field 'N'"},
        {"B", "t", "True"},
        {"B", "FAL", "False"},
        {"B", "yes", "EDatabaseError: 'yes' is not a valid boolean value for field 'B'"},
        {"B", "", ""},
        {"D", "2024-02-29", "2024-02-29"},
        {"D", "2023-02-29", "EConvertError: '2023-02-29' is not a valid date"},
        {"D", "tomorrow", "EConvertError: 'tomorrow' is not a valid date"},
        {"T", "9:05", "09:05:00"},
        {"T", "25:00", "EConvertError: '25:00' is not a valid time"},
        {"DT", "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
        {"DT", "2024-01-02", "2024-01-02 00:00:00"},
        {"DT", "2024-01-02 3", "EConvertError: '2024-01-02 3' is not a valid date and time"},
        {"M", longText.c_str(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(String(c.field) + " <- '" + c.text + "'");
        TField *field = table->FieldByName(c.field);
        // Several rows use the same field, so without this a value left by an earlier row would
        // make the null check below fail after a refused text.
        field->Clear();
        String error = raised([&] { field->setAsString(c.text); });
        // The memo row's own result is ignored: 300 characters go in and the text read back is the
        // first 255.
        if (String(c.field) == "M")
            EXPECT_EQ(field->asString(), String(255, 'm'));
        else
            EXPECT_EQ(error.empty() ? field->asString() : error, c.result);
        if (!error.empty()) {
            EXPECT_TRUE(field->isNull()); // nothing stored
        }
    }
    // After Post the values come from the stored record: a date without a time still reads as
    // midnight, and B, last assigned an empty text, stays null and reads as empty.
    table->FieldByName("ID")->setAsInteger(1);
    table->FieldByName("DT")->setAsString("2024-01-02");
    table->Post();
    EXPECT_EQ(table->FieldByName("DT")->asString(), "2024-01-02 00:00:00");
    EXPECT_EQ(table->FieldByName("B")->asString(), "");
}

TEST_F(FieldsTest, LimitsLabelsAndTypes)
{
    // The lower-case name finds column I, so the lookup ignores case.
    auto *i = dynamic_cast<TIntegerField *>(table->FieldByName("i"));
    ASSERT_NE(i, nullptr);
    i->setMinValue(10);
    i->setMaxValue(20);
    i->setDisplayLabel("Amount");
    // 21 lies one above the maximum of 20. The messages name the field by its display label once
    // one is set.
    EXPECT_EQ(raised([&] { i->setAsString("21"); }),
              "EDatabaseError: 21 is not a valid value for field 'Amount'. The allowed range is 10 to 20");
    EXPECT_EQ(raised([&] { i->setAsString("x"); }),
              "EDatabaseError: 'x' is not a valid integer value for field 'Amount'");
    auto *f = dynamic_cast<TFloatField *>(table->FieldByName("F"));
    // Only the maximum is set, and the message then gives 0 as the lower end of the range.
    f->setMaxValue(1.5);
    EXPECT_EQ(raised([&] { f->setAsFloat(2); }),
              "EDatabaseError: 2 is not a valid value for field 'F'. The allowed range is 0 to 1.5");
    auto *b = dynamic_cast<TBooleanField *>(table->FieldByName("B"));
    // The text for true comes first, the one for false second. A prefix in either case is enough
    // on input, so "n" selects "No".
    b->setDisplayValues("Yes;No");
    b->setAsString("n");
    EXPECT_EQ(b->asString(), "No");

    const TFieldType expected[] = {ftInteger, ftString, ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD,
                                   ftBoolean, ftDate, ftTime, ftDateTime, ftMemo, ftBlob, ftLargeint};
    ASSERT_EQ(table->fieldCount(), 15);
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(table->fields(k)->dataType(), expected[k]) << table->fields(k)->fieldName();
    EXPECT_NE(dynamic_cast<TCurrencyField *>(table->FieldByName("C")), nullptr);
    EXPECT_NE(dynamic_cast<TDateField *>(table->FieldByName("D")), nullptr);
    EXPECT_EQ(table->FieldByName("S")->displayWidth(), 5);
    // The two lookups differ on an unknown name: FieldByName raises, FindField returns null.
    EXPECT_EQ(raised([&] { table->FieldByName("nope"); }), "EDatabaseError: Field 'nope' not found");
    EXPECT_EQ(table->FindField("NOPE"), nullptr);
    table->Cancel();
}

} // namespace
