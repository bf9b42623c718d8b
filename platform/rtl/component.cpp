#include "component.h"

#include "classregistry.h"

#include <algorithm>

TComponent::TComponent(TComponent *owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

// Frees the owned components, last created first, and tells every component that asked
// (and the owner's other components) that this one is gone.
TComponent::~TComponent()
{
    destroying_ = true;
    while (!components_.empty()) {
        TComponent *last = components_.back();
        delete last; // removes itself from components_
    }
    for (TComponent *c : std::vector<TComponent *>(freeNotifies_)) {
        c->removeFreeNotification(this);
        c->Notification(this, TOperation::opRemove);
    }
    if (owner_) {
        auto &siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (!owner_->destroying_)
            for (TComponent *c : std::vector<TComponent *>(siblings))
                c->Notification(this, TOperation::opRemove);
    }
}

TComponent *TComponent::components(int index) const
{
    if (index < 0 || index >= componentCount())
        throw EListError("List index out of bounds");
    return components_[std::size_t(index)];
}

TComponent *TComponent::findComponent(const String &name) const
{
    for (TComponent *c : components_)
        if (AnsiCompareText(c->name(), name) == 0)
            return c;
    return nullptr;
}

String TComponent::className() const
{
    const TClassInfo *info = ClassRegistry::classOf(*this);
    return info ? info->name : "TComponent";
}

void TComponent::Loaded()
{
    loading_ = false;
}

void TComponent::setParentComponent(TComponent *) {}

void TComponent::Notification(TComponent *, TOperation) {}

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::removeFreeNotification(TComponent *component)
{
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
}
