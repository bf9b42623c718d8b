#pragma once
// Components: named, owned and owning, told when the components they refer to go.
#include "sysutils.h"

#include <functional>
#include <vector>

// Root of every platform class.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

enum class TOperation { opInsert, opRemove };

// Base of everything that lives on a form: named, tagged, owned and owning.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent *owner);
    ~TComponent() override;
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    const String &name() const { return name_; }
    void setName(const String &name) { name_ = name; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    TComponent *owner() const { return owner_; }
    int componentCount() const { return int(components_.size()); }
    TComponent *components(int index) const;
    TComponent *findComponent(const String &name) const;
    // The registered class name of the component.
    virtual String className() const;

    // True while the component is being read from a form file.
    bool isLoading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }
    // The finish-loading step, run once the whole form file has been read.
    virtual void Loaded();
    // Called by the reader for a component nested inside another in the form file.
    virtual void setParentComponent(TComponent *parent);
    // Told when a component this one refers to is freed (after FreeNotification).
    virtual void Notification(TComponent *component, TOperation operation);
    // Asks to be told when component is freed.
    void FreeNotification(TComponent *component);

private:
    void removeFreeNotification(TComponent *component);

    String name_;
    int tag_ = 0;
    TComponent *owner_;
    bool loading_ = false;
    bool destroying_ = false;
    std::vector<TComponent *> components_;
    std::vector<TComponent *> freeNotifies_;
};
