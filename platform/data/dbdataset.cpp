#include "dbdataset.h"

#include "dbcheck.h"

namespace {

const TRegisterClass<TDataSet> dataSetClass(
    "TDataSet", "", {Property<TDataSet>("Active", [](TDataSet &d, const QJsonValue &v, TReader &r) {
                         d.setActive(r.boolean(v));
                     })},
    true);

const TRegisterClass<TDBDataSet> dbDataSetClass(
    "TDBDataSet", "TDataSet",
    {Property("DatabaseName", &TDBDataSet::setDatabaseName, &TReader::string)},
    true);

} // namespace

// Fails on an open dataset with "Cannot perform this operation on an open dataset".
void TDBDataSet::setDatabaseName(const String &name)
{
    // Comes before the assignment, so a refused change keeps the old alias.
    CheckInactive();
    databaseName_ = name;
}

engine::DatabaseHandle TDBDataSet::database() const
{
    engine::DatabaseHandle db = 0;
    // Throws on any status but Ok, so no failed handle is returned.
    Check(engine::openDatabase(databaseName_, &db));
    return db;
}
