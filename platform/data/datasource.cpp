#include "datasource.h"

#include "datalink.h"
#include "dataset.h"

#include <QJsonValue>
#include <algorithm>

namespace {

const TRegisterClass<TDataSource> dataSourceClass(
    "TDataSource", "",
    {Property<TDataSource>("DataSet", [](TDataSource &s, const QJsonValue &v, TReader &r) {
         r.reference(v, [&s](TComponent *c) {
             auto *dataSet = dynamic_cast<TDataSet *>(c);
             if (c && !dataSet)
                 throw EReadError("Form file: " + s.name() + ".DataSet names " + c->name() + ", not a dataset");
             s.setDataSet(dataSet);
         });
     }),
     Property("Enabled", &TDataSource::setEnabled, &TReader::boolean),
     Property("AutoEdit", &TDataSource::setAutoEdit, &TReader::boolean),
     Property<TDataSource>("OnDataChange", [](TDataSource &s, const QJsonValue &v, TReader &r) {
         s.setOnDataChange(r.method<TDataChangeEvent>(v));
     }),
     Property<TDataSource>("OnStateChange", [](TDataSource &s, const QJsonValue &v, TReader &r) {
         s.setOnStateChange(r.method<TNotifyEvent>(v));
     })});

} // namespace

TDataSource::TDataSource(TComponent *owner) : TComponent(owner) {}

// Detaches the links (each goes inactive) and the dataset, calling no handler.
TDataSource::~TDataSource()
{
    destroying_ = true;
    while (!links_.empty())
        links_.back()->setDataSource(nullptr);
    setDataSet(nullptr);
}

// Follows another dataset (or none); the links see the new dataset's state at once.
void TDataSource::setDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->removeDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->addDataSource(this);
        FreeNotification(dataSet_);
    }
    updateState();
}

void TDataSource::setEnabled(bool enabled)
{
    enabled_ = enabled;
    updateState();
}

// Puts the dataset in edit state when autoEdit() allows it.
void TDataSource::Edit()
{
    if (autoEdit_ && dataSet_ && dataSet_->state() == dsBrowse)
        dataSet_->Edit();
}

void TDataSource::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        updateState();
    }
}

// Takes the dataset's state: the links learn of it first, then the handlers. Going from
// inactive to active also reports a data change with no field.
void TDataSource::updateState()
{
    TDataSetState state = enabled_ && dataSet_ ? dataSet_->state() : dsInactive;
    if (state == state_)
        return;
    bool wasActive = state_ != dsInactive;
    state_ = state;
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        link->updateState();
    if (quiet())
        return;
    if (onStateChange_)
        onStateChange_(this);
    if (!wasActive && state_ != dsInactive && onDataChange_)
        onDataChange_(this, nullptr);
}

// While the source or its dataset is being destroyed, the handlers are not called: the form
// that holds them may be half gone.
bool TDataSource::quiet() const
{
    return destroying_ || (dataSet_ && dataSet_->destroying());
}

// Passes one notification of the dataset on: to the links, then to OnDataChange.
void TDataSource::dataEvent(TDataEvent event, std::intptr_t info)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (state_ == dsInactive)
        return;
    for (TDataLink *link : std::vector<TDataLink *>(links_))
        link->dataEvent(event, info);
    if (!onDataChange_ || quiet())
        return;
    switch (event) {
    case deFieldChange:
        onDataChange_(this, reinterpret_cast<TField *>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        onDataChange_(this, nullptr);
        break;
    default:
        break;
    }
}

// The most record buffers one of the links asks for (0 without links).
int TDataSource::linksBufferCount() const
{
    int count = 0;
    for (const TDataLink *link : links_)
        count = std::max(count, link->bufferCount());
    return count;
}

void TDataSource::addLink(TDataLink *link)
{
    links_.push_back(link);
    if (dataSet_)
        dataSet_->linksResized();
}

void TDataSource::removeLink(TDataLink *link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    if (dataSet_)
        dataSet_->linksResized();
}

// A link asked for another number of record buffers.
void TDataSource::linksResized()
{
    if (dataSet_)
        dataSet_->linksResized();
}
