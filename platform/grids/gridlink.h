#pragma once
// The grid's connection to its data source.
#include "datalink.h"

// What a grid does with each notification of its dataset.
class GridLinkClient {
public:
    virtual void linkActiveChanged() = 0;
    virtual void linkRowsChanged() = 0;
    virtual void linkLayoutChanged() = 0;
    virtual void linkRecordChanged(TField *field) = 0;
    virtual void linkEditingChanged() = 0;
    virtual void linkUpdateData() = 0;
    virtual void linkFocusControl(TField **field) = 0;

protected:
    ~GridLinkClient() = default;
};

// A data link that hands every notification of the dataset to its grid.
class GridLink : public TDataLink {
public:
    explicit GridLink(GridLinkClient &client) : client_(client) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void FocusControl(TField **field) override;

private:
    GridLinkClient &client_;
};
