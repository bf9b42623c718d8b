#pragma once
// TDataLink: how a control (a grid, a master-detail link) follows a dataset through a data source.
//
// Contract for controls:
// - Attach with setDataSource(). The link is active() while its source is enabled and the
//   source's dataset is open; ActiveChanged() reports each change of active().
// - setBufferCount(n) asks for n record buffers (a grid: the number of rows it shows). The
//   dataset keeps max(n of its links) buffers. The link sees a window of recordCount() <=
//   bufferCount() consecutive records; activeRecord() is the row of the dataset's current record
//   in that window. fieldText(row, field) is the text of any row of the window (the current
//   record shows its pending edit). Rows are 0-based. Nothing here calls the engine.
// - Moving the current record to row r: dataSet()->MoveBy(r - activeRecord()).
// - Notifications, all after the dataset changed; each default forwards as noted:
//     ActiveChanged()          the link became active or inactive (dataset opened / closed).
//     DataSetChanged()         all rows may differ (First, Last, Post, Cancel, Delete, searches,
//                              ranges, bookmarks). Default: RecordChanged(nullptr).
//     DataSetScrolled(d)       the current record moved; the window was shifted by d rows
//                              (d > 0: towards the end). Default: DataSetChanged().
//     LayoutChanged()          the field list changed: fields recreated (a query re-run), a
//                              field moved (TField::setIndex) or its displayWidth changed; read
//                              the fields afresh. Default: DataSetChanged().
//     RecordChanged(field)     one field of the current record changed.
//     EditingChanged()         editing() changed (edit or insert state entered or left).
//     UpdateData()             the dataset is about to post (CheckBrowseMode, Post): write any
//                              pending cell text into its field (TField::setAsString, which may
//                              raise; the raise stops the post and the record stays in edit).
//     CheckBrowseMode()        the dataset is about to leave the current record.
// - Editing: Edit() puts the dataset in edit state when the source's autoEdit() allows it and
//   returns editing(); then set field values; Post/Cancel/Insert/Append/Delete are the
//   dataset's operations. A read-only dataset raises "Cannot modify a read-only dataset".
// - Set-key state (dsSetKey) sends links nothing; a control keeps showing the rows.
#include "classes.h"
#include "dbtypes.h"

class TDataSet;
class TDataSource;
class TField;

// A control's connection to a data source and the window of records it shows.
class TDataLink : public TObject {
public:
    TDataLink();
    ~TDataLink() override;
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *dataSource() const { return dataSource_; }
    void setDataSource(TDataSource *source);
    TDataSet *dataSet() const;
    bool active() const { return active_; }
    bool editing() const { return editing_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    int bufferCount() const { return bufferCount_; }
    void setBufferCount(int count);
    int activeRecord() const;
    int recordCount() const;
    String fieldText(int row, const TField *field) const;

    // The data library's own wiring: the data source passes the dataset's notifications and
    // state on through these.
    void dataEvent(TDataEvent event, std::intptr_t info);
    void updateState();

    bool Edit();
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged();
    virtual void DataSetScrolled(int distance);
    virtual void EditingChanged() {}
    virtual void LayoutChanged();
    virtual void RecordChanged(TField *field);
    virtual void UpdateData() {}

private:
    void clampWindow();
    int windowRows(const TDataSet *ds) const;

    TDataSource *dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
};
