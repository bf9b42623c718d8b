/*
 * Pins down the text helpers the programs rely on: integer parsing, formatting, short strings,
 * file names, caseless comparison and the wording of engine errors. The larger sets are tables run
 * in a loop, with a trace naming the failing row. Error cases compare the whole message, because
 * these texts reach the user.
 */
#include "sysutils.h"

#include <gtest/gtest.h>

namespace {

// One input text; value counts only when ok is true.
struct IntCase {
    const char *text;
    bool ok;
    std::int32_t value;
};

TEST(StrToInt, AcceptsAndRejectsAsTheStepperCountNeeds)
{
    // Leading blanks, a sign and a $ prefix for hexadecimal are accepted, while a trailing blank
    // or a leading tab is not. Hexadecimal fills all 32 bits, so $FFFFFFFF gives -1, whereas
    // decimal 2147483648 is already out of range.
    const IntCase cases[] = {
        {"0", true, 0},
        {"250", true, 250},
        {"-5", true, -5},
        {"   12", true, 12},
        {"+3", true, 3},
        {"-3", true, -3},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"$FFFFFFFF", true, -1},
        {"$80000000", true, std::int32_t(0x80000000u)},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::int32_t(-2147483647 - 1)},
        {"100000", true, 100000},
        {"-100000", true, -100000},
        {"12 ", false, 0},
        {"", false, 0},
        {"1.5", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"abc", false, 0},
        {"$", false, 0},
        {"$100000000", false, 0},
        {"+", false, 0},
        {"\t1", false, 0},
        {"1 2", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError &e) {
                // The text is quoted unchanged, so "12 " keeps its trailing blank in the message.
                EXPECT_EQ(e.message(), String("'") + c.text + "' is not a valid integer value");
                EXPECT_STREQ(e.className(), "EConvertError");
            }
        }
    }
}

TEST(Format, Directives)
{
    EXPECT_EQ(Format("Delete \"%s %s\"?", {"Ann", "Lee"}), "Delete \"Ann Lee\"?");
    // The precision is a minimum digit count, so 0x1 is padded to 0001.
    EXPECT_EQ(Format("BDE error $%.4x", {0x274F}), "BDE error $274F");
    EXPECT_EQ(Format("BDE error $%.4x", {0x1}), "BDE error $0001");
    // A width pads on the left, and a minus sign moves the padding to the right.
    EXPECT_EQ(Format("%d of %5d|%-3s|", {7, 42, "a"}), "7 of    42|a  |");
    EXPECT_EQ(Format("%g is not valid, %g to %g", {40000.0, -32768, 32767}),
              "40000 is not valid, -32768 to 32767");
    EXPECT_EQ(Format("%g", {1.5}), "1.5");
    EXPECT_EQ(Format("100%%", {}), "100%");
    // An argument of the wrong kind and a missing argument raise the same exception type.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(Texts, ShortStringFileNameAndCase)
{
    EXPECT_EQ(ShortString(String(300, 'x')).size(), 255u);
    EXPECT_EQ(ShortString("abc"), "abc");
    EXPECT_EQ(ExtractFileName("C:\\DATA\\CUSTOMER.DB"), "CUSTOMER.DB");
    // A drive colon ends the path just as a slash or backslash does.
    EXPECT_EQ(ExtractFileName("A:FILE.OLE"), "FILE.OLE");
    EXPECT_EQ(ExtractFileName("/home/u/doc.ole"), "doc.ole");
    EXPECT_EQ(ExtractFileName("plain"), "plain");
    EXPECT_EQ(AnsiCompareText("CustNo", "CUSTNO"), 0);
    // With case ignored, c against D decides; a plain byte comparison would put lower-case a after
    // A.
    EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

struct EngineCase {
    std::uint16_t status;
    std::vector<EDBEngineError::Entry> entries;
    const char *message;
};

TEST(EngineErrorMessage, FoldsAndJoinsEntries)
{
    // Runs of blanks fold to one, the ends are trimmed, and then one final dot goes, so "two.."
    // keeps a dot. Parts are joined with ". ", and empty later ones are skipped. A part is dropped
    // only when it equals the one just before it after folding: One, Two, Two, One gives "One.
    // Two. One". A first entry that is absent or blank is replaced by the status in hexadecimal.
    const EngineCase cases[] = {
        {0x2701, {{0x2701, "Key violation."}}, "Key violation"},
        {0x2701, {{0x2701, "Key   violation \t\r\n"}}, "Key violation"},
        {0x2701, {{0x2701, "Ends with two.."}}, "Ends with two."},
        {0x2701, {{0x2701, "Dot then blank. "}}, "Dot then blank"},
        {0x274F, {}, "BDE error $274F"},
        {0x0021, {{0x0021, "  "}}, "BDE error $0021"},
        {0x2A04, {{0x2A04, "Table does not exist."}, {0x2A04, "Table: ADDRESS"}},
         "Table does not exist. Table: ADDRESS"},
        {0x2A04, {{0x2A04, "Same"}, {0, "Same."}}, "Same"},
        {0x2A04, {{0x2A04, "One"}, {0, ""}, {0, "Two"}}, "One. Two"},
        {0x2A04, {{0x2A04, "One"}, {0, "Two"}, {0, "Two"}, {0, "One"}}, "One. Two. One"},
        {0x3001, {{0x3001, ""}, {0, "detail"}}, "BDE error $3001. detail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EDBEngineError e(c.status, c.entries);
        EXPECT_EQ(e.message(), c.message);
        // The code comes from the status argument, so it is there even without entries.
        EXPECT_EQ(e.errorCode(), c.status);
        EXPECT_STREQ(e.className(), "EDBEngineError");
    }
}

} // namespace
