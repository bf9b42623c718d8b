#include "datalink.h"

#include "dataset.h"
#include "datasource.h"

#include <algorithm>

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    setDataSource(nullptr);
}

// Attaches to a data source (or none) and takes its state.
void TDataLink::setDataSource(TDataSource *source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->addLink(this);
    updateState();
}

TDataSet *TDataLink::dataSet() const
{
    return dataSource_ ? dataSource_->dataSet() : nullptr;
}

void TDataLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    updateState();
}

// Asks the dataset for count record buffers (at least one); the window is refilled at once
// without a notification.
void TDataLink::setBufferCount(int count)
{
    bufferCount_ = std::max(1, count);
    if (dataSource_)
        dataSource_->linksResized();
    clampWindow();
}

// The row of the dataset's current record in this link's window.
int TDataLink::activeRecord() const
{
    TDataSet *ds = active_ ? dataSet() : nullptr;
    return ds ? ds->window().current() - firstRecord_ : 0;
}

// The number of records in this link's window.
int TDataLink::recordCount() const
{
    return windowRows(active_ ? dataSet() : nullptr);
}

// The number of records in this link's window of the dataset ds (null: none).
int TDataLink::windowRows(const TDataSet *ds) const
{
    if (!ds)
        return 0;
    return std::max(0, std::min(bufferCount_, ds->window().size() - firstRecord_));
}

// The text of field in row of the window; "" outside the window.
String TDataLink::fieldText(int row, const TField *field) const
{
    TDataSet *ds = active_ ? dataSet() : nullptr;
    if (!ds || !field || field->dataSet() != ds || row < 0 || row >= windowRows(ds))
        return {};
    // The row read before comes back also when the field's text conversion raises.
    RecordWindow::ReadingRow reading(ds->window(), firstRecord_ + row);
    return field->asString();
}

// Puts the dataset in edit state when the source allows it; true when editing afterwards.
bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_)
        dataSource_->Edit();
    return editing_;
}

// Has this link write its pending input into the record (UpdateData), once.
void TDataLink::UpdateRecord()
{
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::DataSetChanged()
{
    RecordChanged(nullptr);
}

void TDataLink::DataSetScrolled(int)
{
    DataSetChanged();
}

void TDataLink::LayoutChanged()
{
    DataSetChanged();
}

void TDataLink::RecordChanged(TField *) {}

// Recomputes active() and editing() from the source and reports each change.
void TDataLink::updateState()
{
    bool active = dataSource_ && dataSource_->state() != dsInactive;
    TDataSetState state = dataSource_ ? dataSource_->state() : dsInactive;
    bool editing = active && !readOnly_ && (state == dsEdit || state == dsInsert);
    if (active != active_) {
        active_ = active;
        firstRecord_ = 0;
        clampWindow();
        ActiveChanged();
    }
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

// Keeps the window inside the buffers and the current record inside the window.
void TDataLink::clampWindow()
{
    TDataSet *ds = active_ ? dataSet() : nullptr;
    if (!ds) {
        firstRecord_ = 0;
        return;
    }
    int current = ds->window().current();
    int count = ds->window().size();
    int lowest = std::max(0, current - bufferCount_ + 1);
    int highest = std::max(0, std::min(current, count - bufferCount_));
    firstRecord_ = std::clamp(firstRecord_, lowest, std::max(lowest, highest));
}

// One notification of the dataset, passed by the data source.
void TDataLink::dataEvent(TDataEvent event, std::intptr_t info)
{
    switch (event) {
    case deFieldChange:
        RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case deDataSetChange:
        clampWindow();
        DataSetChanged();
        break;
    case deDataSetScroll: {
        // Keep showing the same records where possible, then follow the current record.
        int before = firstRecord_;
        firstRecord_ -= int(info);
        clampWindow();
        DataSetScrolled(firstRecord_ + int(info) - before);
        break;
    }
    case deLayoutChange:
        clampWindow();
        LayoutChanged();
        break;
    case deUpdateRecord:
        if (!updating_)
            UpdateData();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deUpdateState:
        updateState();
        break;
    }
}
