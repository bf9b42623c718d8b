#pragma once
// TDataSource: passes a dataset's changes to its data links and to the form's handlers.
#include "classes.h"
#include "dbtypes.h"

#include <functional>

class TDataSet;
class TDataLink;
class TField;

using TDataChangeEvent = std::function<void(TObject *Sender, TField *Field)>;

// The link between one dataset and the controls (links) and handlers that follow it.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent *owner);
    ~TDataSource() override;

    TDataSet *dataSet() const { return dataSet_; }
    void setDataSet(TDataSet *dataSet);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    TDataSetState state() const { return state_; }
    const TDataChangeEvent &onDataChange() const { return onDataChange_; }
    void setOnDataChange(TDataChangeEvent handler) { onDataChange_ = std::move(handler); }
    const TNotifyEvent &onStateChange() const { return onStateChange_; }
    void setOnStateChange(TNotifyEvent handler) { onStateChange_ = std::move(handler); }

    // Puts the dataset in edit state when autoEdit() allows it.
    void Edit();

    // The data library's own wiring: the dataset passes its notifications and state on
    // through these and asks for the record buffers the links want; a link attaches,
    // detaches and tells of a new buffer count through the others.
    void dataEvent(TDataEvent event, std::intptr_t info);
    void updateState();
    int linksBufferCount() const;
    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);
    void linksResized();

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    bool quiet() const;

    TDataSet *dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    bool destroying_ = false;
    TDataSetState state_ = dsInactive;
    TDataChangeEvent onDataChange_;
    TNotifyEvent onStateChange_;
    std::vector<TDataLink *> links_;
};
