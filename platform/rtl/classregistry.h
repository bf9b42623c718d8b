#pragma once
// The registry of the component classes that form files can name, with their properties.
#include "component.h"

#include <type_traits>

class QJsonValue;
class TReader;

// One property that a form file may set on a class.
struct TPropertyInfo {
    String name;
    std::function<void(TComponent &, const QJsonValue &, TReader &)> set;
};

// A registered component class: its name, factory, parent class and properties.
struct TClassInfo {
    String name;
    String parentName; // resolved on use: registration order across units is not fixed
    std::function<TComponent *(TComponent *owner)> create; // empty for abstract classes
    std::function<bool(const TComponent &)> isInstance;
    std::vector<TPropertyInfo> properties;
    const TClassInfo *parent() const;
    int depth() const;
};

// The registry of component classes that form files can name.
namespace ClassRegistry {
const TClassInfo *find(const String &name);
// The most derived registered class of which the component is an instance.
const TClassInfo *classOf(const TComponent &component);
void add(TClassInfo *info);
} // namespace ClassRegistry

// Registers T under a name with its parent class and its own properties; a static object of
// this type in the class' .cpp makes the class known to form files.
template <class T>
class TRegisterClass {
public:
    TRegisterClass(const String &name, const String &parentName, std::vector<TPropertyInfo> properties,
                   bool abstract = false)
    {
        info_.name = name;
        info_.parentName = parentName;
        if constexpr (std::is_constructible_v<T, TComponent *>) {
            if (!abstract)
                info_.create = [](TComponent *owner) -> TComponent * { return new T(owner); };
        }
        info_.isInstance = [](const TComponent &c) { return dynamic_cast<const T *>(&c) != nullptr; };
        info_.properties = std::move(properties);
        ClassRegistry::add(&info_);
    }

private:
    TClassInfo info_;
};

// A property setter for class T from a typed lambda.
template <class T, class F>
TPropertyInfo Property(const String &name, F setter)
{
    return {name, [setter](TComponent &c, const QJsonValue &v, TReader &r) { setter(static_cast<T &>(c), v, r); }};
}
