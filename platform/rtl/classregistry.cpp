#include "classregistry.h"

#include <map>

namespace {

std::map<String, TClassInfo *> &registry()
{
    static std::map<String, TClassInfo *> classes;
    return classes;
}

} // namespace

const TClassInfo *TClassInfo::parent() const
{
    return parentName.empty() ? nullptr : ClassRegistry::find(parentName);
}

int TClassInfo::depth() const
{
    const TClassInfo *p = parent();
    return p ? p->depth() + 1 : 0;
}

const TClassInfo *ClassRegistry::find(const String &name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

const TClassInfo *ClassRegistry::classOf(const TComponent &component)
{
    const TClassInfo *best = nullptr;
    for (const auto &[name, info] : registry())
        if (info->isInstance(component) && (!best || info->depth() > best->depth()))
            best = info;
    return best;
}

void ClassRegistry::add(TClassInfo *info)
{
    registry()[info->name] = info;
}
