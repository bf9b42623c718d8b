#include "demosdb.h"

#include "formstesting.h"
#include "session.h"

DemosDatabase::DemosDatabase() : aliases_("[DBDEMOS]\ndriver = sqlite\npath = demos.db\n", "qmk_demos")
{
    StartTestPlatform();
    InitDataAccess();
}

void DemosDatabase::sql(const String &sql) const
{
    rawExec(aliases_.path("demos.db"), sql);
}

String DemosDatabase::scalar(const String &query) const
{
    return rawScalar(aliases_.path("demos.db"), query);
}

UserStep DemosDatabase::otherProgram(const String &sql) const
{
    return ActionStep([this, sql] { this->sql(sql); });
}
