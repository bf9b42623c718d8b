#include "datafixture.h"

#include "session.h"

void DataTest::SetUp()
{
    aliases_ = std::make_unique<TempAliases>("[TEST]\ndriver = sqlite\npath = test.db\n", "qmk_data");
    dir_ = aliases_->dir();
    dbPath_ = aliases_->path("test.db");
    InitDataAccess();
    owner_ = std::make_unique<TComponent>(nullptr);
}

// The components go before the engine stops.
void DataTest::TearDown()
{
    owner_.reset();
    aliases_.reset();
}

void DataTest::rawSql(const String &sql)
{
    rawExec(dbPath_, sql);
}

void DataTest::createNumbers(int count, const String &table)
{
    // The WHERE on the first SELECT leaves the table empty for count 0; count 2 gives (1, n1) and
    // (2, n2).
    rawSql("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, NAME TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 WHERE " + IntToStr(count) + " > 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + IntToStr(count) +
           ") INSERT INTO " + table + " SELECT i, 'n' || i FROM n;");
}
