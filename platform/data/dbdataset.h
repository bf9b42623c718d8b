#pragma once
// TDBDataSet: a dataset over a database named by its alias.
#include "dataset.h"

// A dataset whose cursor comes from the database of an alias (DatabaseName).
class TDBDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    const String &databaseName() const { return databaseName_; }
    void setDatabaseName(const String &name);

protected:
    // The alias' database, connected on first use; raises EDBEngineError.
    engine::DatabaseHandle database() const;

private:
    String databaseName_;
};
