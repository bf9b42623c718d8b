#pragma once
// TQuery: an SQL statement with positional parameters, optionally a detail of a master.
#include "dbdataset.h"
#include "param.h"

class TDataSource;

// A stored SQL statement: run for rows (Open, a read-only result) or for its effect (ExecSQL);
// with a master data source, its unbound parameters come from the master's current record.
class TQuery : public TDBDataSet {
public:
    explicit TQuery(TComponent *owner);
    ~TQuery() override;

    const std::vector<String> &sql() const { return sql_; }
    void setSql(const std::vector<String> &lines);
    TParams &params() { return params_; }
    TParam *params(int index) const { return params_.items(index); }
    int paramCount() const { return params_.count(); }
    TParam *ParamByName(const String &name) const { return params_.ParamByName(name); }
    bool requestLive() const { return requestLive_; }
    void setRequestLive(bool live) { requestLive_ = live; }
    TDataSource *dataSource() const;
    void setDataSource(TDataSource *source);
    bool prepared() const { return statement_ != 0; }

    void Prepare();
    void UnPrepare();
    void ExecSQL();
    // Rows changed by the last ExecSQL.
    std::int64_t rowsAffected() const { return rowsAffected_; }

protected:
    engine::CursorHandle OpenCursor() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    class MasterLink;
    friend class MasterLink;
    void masterChanged();
    void fillMasterParams();
    void bindParams();

    std::vector<String> sql_;
    TParams params_;
    bool requestLive_ = false;
    engine::StatementHandle statement_ = 0;
    std::int64_t rowsAffected_ = 0;
    std::unique_ptr<MasterLink> masterLink_;
};
