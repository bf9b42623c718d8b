// The engine's failures as the data components raise them.
#include "dberrors.h"

#include <gtest/gtest.h>

namespace {

struct EngineCase {
    std::uint16_t status;
    std::vector<EDBEngineError::Entry> entries;
    const char *message;
};

TEST(EngineErrorMessage, FoldsAndJoinsEntries)
{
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
        EXPECT_EQ(e.errorCode(), c.status);
        EXPECT_STREQ(e.className(), "EDBEngineError");
    }
}

} // namespace
