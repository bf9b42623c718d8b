#include "query.h"

#include "datalink.h"
#include "datasource.h"
#include "dbcheck.h"

#include <QJsonValue>

// The detail's link to its master data source: every change of the master's current record
// as a whole (a move, a jump, the dataset or its layout changed, the source becoming active)
// re-runs the detail; a change of one field's value does not.
class TQuery::MasterLink : public TDataLink {
public:
    explicit MasterLink(TQuery *query) : query_(query) {}

protected:
    void ActiveChanged() override
    {
        if (active())
            query_->masterChanged();
    }
    void RecordChanged(TField *field) override
    {
        if (!field)
            query_->masterChanged();
    }

private:
    TQuery *query_;
};

namespace {

const TRegisterClass<TQuery> queryClass(
    "TQuery", "TDBDataSet",
    {Property("SQL", &TQuery::setSql, &TReader::strings),
     Property<TQuery>("Params", [](TQuery &q, const QJsonValue &v, TReader &r) { ReadParams(q.params(), v, r); }),
     Property("RequestLive", &TQuery::setRequestLive, &TReader::boolean),
     Property<TQuery>("DataSource", [](TQuery &q, const QJsonValue &v, TReader &r) {
         r.reference(v, [&q](TComponent *c) {
             auto *source = dynamic_cast<TDataSource *>(c);
             if (c && !source)
                 throw EReadError("Form file: " + q.name() + ".DataSource names " + c->name() + ", not a data source");
             q.setDataSource(source);
         });
     })});

String joinLines(const std::vector<String> &lines)
{
    String text;
    for (const String &line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TQuery::TQuery(TComponent *owner) : TDBDataSet(owner), masterLink_(std::make_unique<MasterLink>(this)) {}

TQuery::~TQuery()
{
    Close();
    masterLink_.reset();
    UnPrepare();
}

// New statement text: the query closes and forgets its prepared statement; the parameter list
// is matched to the new markers when it is next prepared.
void TQuery::setSql(const std::vector<String> &lines)
{
    Close();
    UnPrepare();
    sql_ = lines;
}

TDataSource *TQuery::dataSource() const
{
    return masterLink_->dataSource();
}

// The master data source of a detail query; its own data source cannot be its master.
void TQuery::setDataSource(TDataSource *source)
{
    if (source && source->dataSet() == this)
        DatabaseError("Circular datalinks are not allowed");
    masterLink_->setDataSource(source);
    if (source)
        FreeNotification(source);
}

void TQuery::Notification(TComponent *component, TOperation operation)
{
    TDBDataSet::Notification(component, operation);
    if (operation == TOperation::opRemove && masterLink_ && component == masterLink_->dataSource())
        masterLink_->setDataSource(nullptr);
}

// Connects to the alias' database and has the engine prepare the statement, its markers
// becoming positional parameters (the list follows them). Nothing when already prepared; on
// an open query "Cannot perform this operation on an open dataset".
void TQuery::Prepare()
{
    CheckInactive();
    if (prepared())
        return;
    engine::StatementHandle statement = 0;
    Check(engine::prepareStatement(database(), joinLines(sql_), &statement));
    std::vector<String> names;
    engine::Status status = engine::getParamNames(statement, &names);
    if (status != engine::Ok) {
        engine::freeStatement(statement);
        Check(status);
    }
    statement_ = statement;
    params_.match(names);
}

void TQuery::UnPrepare()
{
    if (statement_)
        engine::freeStatement(statement_);
    statement_ = 0;
}

// Sends every parameter to the engine by position; one that holds no value stops with "No
// value for parameter '%s'".
void TQuery::bindParams()
{
    for (int i = 0; i < params_.count(); ++i)
        if (!params_.items(i)->hasValue())
            DatabaseError(Format("No value for parameter '%s'", {params_.items(i)->name()}));
    for (int i = 0; i < params_.count(); ++i)
        Check(engine::bindParam(statement_, i, params_.items(i)->value()));
}

// Runs the statement once for its effect, preparing it first when needed. The query must be
// closed.
void TQuery::ExecSQL()
{
    CheckInactive();
    Prepare();
    bindParams();
    engine::CursorHandle cursor = 0;
    Check(engine::execute(statement_, &cursor));
    if (cursor)
        engine::closeCursor(cursor);
    Check(engine::getRowsAffected(statement_, &rowsAffected_));
}

// Prepares, fills the parameters from the master, runs the statement: its rows, a read-only
// snapshot, are the dataset's cursor.
engine::CursorHandle TQuery::OpenCursor()
{
    Prepare();
    fillMasterParams();
    bindParams();
    engine::CursorHandle cursor = 0;
    Check(engine::execute(statement_, &cursor));
    if (!cursor)
        DatabaseError("Error creating cursor handle");
    return cursor;
}

// Each parameter not marked bound takes the master's field of the same name (letter case
// aside): "Field '%s' not found" when there is none. Nothing without an open master.
void TQuery::fillMasterParams()
{
    TDataSet *master = masterLink_->dataSet();
    if (!master || !master->active())
        return;
    for (int i = 0; i < params_.count(); ++i) {
        TParam *param = params_.items(i);
        if (param->bound())
            continue;
        TField *field = master->FindField(param->name());
        if (!field)
            DatabaseError(Format("Field '%s' not found", {param->name()}));
        param->AssignField(field);
    }
}

// The master moved: an open detail runs again (unless the master is entering a key), telling
// its own data source once when it is open again. A failed run leaves it closed.
void TQuery::masterChanged()
{
    TDataSet *master = masterLink_->dataSet();
    if (!active() || !master || !master->active() || master->state() == dsSetKey)
        return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}
