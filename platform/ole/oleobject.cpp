#include "oleobject.h"

#include <algorithm>

namespace {

std::vector<const TOleKind *> &kinds()
{
    // Built on first use, so kinds defined as static objects in other files can register in
    // whatever order they are initialised.
    static std::vector<const TOleKind *> registered;
    return registered;
}

} // namespace

TOleStorage TOleObject::storage() const
{
    TOleStorage storage = loaded_;
    storage.classId = kind().classId();
    save(storage);
    return storage;
}

void TOleObject::reportStatus(const String &text) const
{
    if (onStatus_)
        onStatus_(ShortString(text));
}

void TOleObject::changed() const
{
    if (onChange_)
        onChange_();
}

TOleKind::TOleKind(String name, TClassId classId, std::function<std::unique_ptr<TOleObject>()> create)
    : name_(std::move(name)), classId_(classId), create_(std::move(create))
{
    // The registry keeps the address and has no removal, so a kind must stay in place as long as
    // lookups are made.
    kinds().push_back(this);
}

std::vector<const TOleKind *> TOleKind::all()
{
    std::vector<const TOleKind *> sorted = kinds();
    std::sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->name() < b->name(); });
    return sorted;
}

const TOleKind *TOleKind::find(const TClassId &classId)
{
    for (const TOleKind *k : kinds())
        if (k->classId() == classId)
            return k;
    return nullptr;
}

const TOleKind *TOleKind::findByName(const String &name)
{
    for (const TOleKind *k : kinds())
        if (k->name() == name)
            return k;
    return nullptr;
}

std::unique_ptr<TOleObject> TOleKind::createFrom(const TOleStorage &storage)
{
    const TOleKind *kind = find(storage.classId);
    if (!kind)
        throw EBolero("The object's kind is not known");
    std::unique_ptr<TOleObject> object = kind->create();
    object->load(storage);
    object->loaded_ = storage;
    return object;
}
