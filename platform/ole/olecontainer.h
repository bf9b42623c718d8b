#pragma once
// The OLE container control: holds, shows, edits, stores and copies one object.
#include "controls.h"
#include "oleinit.h"
#include "streams.h"

#include <QRect>
#include <memory>

class TOleObject;

using TStatusLineEvent = std::function<void(TObject *Sender, const String &Msg)>;

// A control holding at most one object: draws it, activates it for editing in place (double
// click or Enter; Escape or leaving the control ends it), reports its status texts, stores it
// in the ".ole" layout and copies it to the clipboard.
class TOleContainer : public TWinControl {
public:
    explicit TOleContainer(TComponent *owner);
    ~TOleContainer() override;

    // The object held, or null.
    TOleObject *object() const { return object_.get(); }
    // Replaces the object held by the one that info describes (null: empties the container).
    // When it cannot be created, shows the error box "Error creating Ole object " and keeps
    // the object it held.
    void setPInitInfo(POleInitInfo info);
    // The area kept for the object: the container's bounds when the object was assigned.
    QRect objectRect() const { return objectRect_; }
    // True: the container takes its object's size (unless it is aligned).
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    // True while the object is being edited in place.
    bool isActive() const { return editor_ != nullptr; }
    void Activate();
    void Deactivate();

    // Writes the ".ole" layout: rectangle, length and the object's compound file image.
    // Raises EBolero "Error saving embedded object" when the object cannot store itself.
    void SaveToStream(TStream &stream);
    // Discards the object, reads the ".ole" layout and restores the rectangle and the object.
    // Raises EReadError for a stream cut short and EBolero "Error creating storage" for an image
    // that is no compound file; an image of an unknown or unreadable object shows the error
    // box "Error creating Ole object " instead and leaves the container empty.
    void LoadFromStream(TStream &stream);
    // Empties the clipboard when clear is true, then places the object under "Embedded
    // Object", with its text and a picture of it for programs that take no objects.
    void CopyToClipboard(bool clear);

    const TStatusLineEvent &onStatusLineEvent() const { return onStatusLineEvent_; }
    void setOnStatusLineEvent(TStatusLineEvent handler) { onStatusLineEvent_ = std::move(handler); }

private:
    friend class ContainerWidget;
    void setObject(std::unique_ptr<TOleObject> object);
    void takeFocus();
    void reportStatus(const String &text);
    void paint(QPainter &painter);

    std::unique_ptr<TOleObject> object_;
    QWidget *editor_ = nullptr;
    QRect objectRect_;
    bool autoSize_ = false;
    TStatusLineEvent onStatusLineEvent_;
};
