#include "charset.h"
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
    // Only '/' separates directories.
    EXPECT_EQ(ExtractFileName("C:\\DATA\\CUSTOMER.DB"), "C:\\DATA\\CUSTOMER.DB");
    EXPECT_EQ(ExtractFileName("/home/u/notes 10:30.ole"), "notes 10:30.ole");
    EXPECT_EQ(ExtractFileName("/home/u/doc.ole"), "doc.ole");
    EXPECT_EQ(ExtractFileName("/d/\xe6\x97\xa5\xe6\x9c\xac" "2.ole"), "\xe6\x97\xa5\xe6\x9c\xac" "2.ole");
    EXPECT_EQ(ExtractFileName("plain"), "plain");
    EXPECT_EQ(AnsiCompareText("CustNo", "CUSTNO"), 0);
    EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
    EXPECT_EQ(AnsiCompareText("Zo\xc3\xab", "ZO\xc3\x8b"), 0);
    EXPECT_EQ(AnsiUpperCase("\xc5\x81\xc3\xb3" "d\xc5\xba"), "\xc5\x81\xc3\x93" "D\xc5\xb9");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

// Letters of every script change case without help from a toolkit: one letter each, but sharp s
// and the ligatures, which become two; a byte that is not UTF-8 stays as it is.
TEST(Texts, LettersOfEveryScriptChangeCase)
{
    const struct {
        String text, upper;
    } uppers[] = {
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\x93" "D\xc5\xb9"},  // Łódź
        {"Zo\xc3\xab", "ZO\xc3\x8b"},
        {"stra\xc3\x9f" "e", "STRASSE"},
        {"\xef\xac\x81" "le", "FILE"},                                // the fi ligature
        {"\xce\xb1\xce\xb2\xcf\x82", "\xce\x91\xce\x92\xce\xa3"},            // final sigma
        {"\xd0\xbc\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\x98\xd0\xa0"},            // Cyrillic
        {"\xf0\x90\x90\xa8", "\xf0\x90\x90\x80"},                            // Deseret, beyond 16 bits
        {"\xe6\x97\xa5 a\xff\xc3", "\xe6\x97\xa5 A\xff\xc3"},
    };
    for (const auto &c : uppers)
        EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
    const struct {
        String a, b;
        int order;
    } compares[] = {
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\x93" "D\xc5\xb9", 0},
        {"Zo\xc3\xab", "ZO\xc3\x8b", 0},
        {"\xc3\x9f", "\xe1\xba\x9e", 0},        // sharp s and its capital
        {"stra\xc3\x9f" "e", "STRASSE", 1},      // sharp s is one letter, after s
        {"\xc5\xbf", "S", 0},                    // long s
        {"\xc4\xb1", "I", 1},                    // dotless i is a letter of its own
        {"\xc5\x81\xc3\xb3" "d", "\xc5\x81\xc3\x93" "D\xc5\xb9", -1},
        {"\xc3\xa4", "b", 1},
        {"a", "\xc3\x84", -1},
    };
    for (const auto &c : compares) {
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(AnsiCompareText(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

// Characters are counted as code points; a text that is not UTF-8 counts one a byte.
TEST(Texts, CharactersAreCodePointsNeverCutInside)
{
    const String e2 = "\xc3\xa9", yen = "\xe6\x97\xa5", emoji = "\xf0\x9f\x98\x80";
    struct Case {
        String text;
        std::size_t chars;
        String shortString;
    };
    String twoByte255, twoByte256;
    for (int i = 0; i < 255; ++i)
        twoByte255 += e2;
    twoByte256 = twoByte255 + e2;
    String emoji300;
    for (int i = 0; i < 300; ++i)
        emoji300 += emoji;
    const Case cases[] = {
        {"Zo\xc3\xab", 3, "Zo\xc3\xab"},
        {twoByte255, 255, twoByte255},
        {twoByte256, 256, twoByte255},
        {emoji300, 300, emoji300.substr(0, 255 * 4)},
        {String(254, 'x') + yen, 255, String(254, 'x') + yen},
        {String(254, 'x') + emoji + "y", 256, String(254, 'x') + emoji},
        {String(300, '\xe9'), 300, String(255, '\xe9')}, // not UTF-8: bytes
        {twoByte255 + "\xff", 511, twoByte255.substr(0, 255)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CharLength(c.text), c.chars) << c.text;
        EXPECT_EQ(ShortString(c.text), c.shortString) << c.text;
    }
    EXPECT_FALSE(IsUtf8("\xc0\xaf"));         // overlong '/'
    EXPECT_FALSE(IsUtf8("\xed\xa0\x80"));     // a surrogate
    EXPECT_FALSE(IsUtf8("\xf4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(IsUtf8("\xe6\x97"));         // cut inside
    EXPECT_TRUE(IsUtf8(emoji + yen + e2 + "a"));
    EXPECT_EQ(Format("|%-4s|%3s|%.2s|", {e2, yen, emoji + emoji + emoji}),
              "|" + e2 + "   |  " + yen + "|" + emoji + emoji + "|");
}

// Windows-1252, the set of byte formats with one byte a character.
TEST(Texts, WindowsAnsiSet)
{
    struct Case {
        String text, ansi, back;
    };
    const Case cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "??", "??"},
        {"5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d", "5\x80 \x93q\x94", "5\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d"},
        {"\xc5\x81\xc3\xb3" "d\xc5\xba", "?\xf3" "d?", "?\xc3\xb3" "d?"},
        {"\xf0\x9f\x98\x80", "?", "?"},
        {"\xc2\x81\xc3\xbf", "\x81\xff", "\xc2\x81\xc3\xbf"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utf8ToAnsi(c.text), c.ansi) << c.text;
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.back) << c.text;
    }
    String all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all) << "every byte comes back";
}

} // namespace
