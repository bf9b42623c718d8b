#pragma once
// Components, their class registry and the reader of form files.
#include "sysutils.h"

#include <any>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QByteArray;
class QJsonValue;
class QJsonObject;
class TComponent;
class TReader;
class TField;

// Root of every platform class.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

enum class TOperation { opInsert, opRemove };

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

// What a form class publishes to its form file: component fields and handlers by name.
class TBindings {
public:
    // The published field that receives the component named name.
    template <class T>
    void field(const String &name, T *&slot)
    {
        fields_.push_back({name, [&slot](TComponent *c) {
                               slot = dynamic_cast<T *>(c);
                               return slot != nullptr || c == nullptr;
                           }, false});
    }
    // The published handler method named name, bound to self.
    template <class C, class... A>
    void method(const String &name, C *self, void (C::*m)(A...))
    {
        methods_.push_back({name, std::function<void(A...)>([self, m](A... a) { (self->*m)(a...); })});
    }

    // Fills the field named name; false when the form has no such field or its class differs.
    bool bindField(const String &name, TComponent *component);
    // The names of fields that no component of the form file filled.
    std::vector<String> unboundFields() const;
    // The handler published under name, or null.
    const std::any *findMethod(const String &name) const;

private:
    struct Field {
        String name;
        std::function<bool(TComponent *)> assign;
        bool bound;
    };
    struct Method {
        String name;
        std::any handler;
    };
    std::vector<Field> fields_;
    std::vector<Method> methods_;
};

// Reads a form file into an existing root component (a form), in the fixed order of steps:
// create the components in file order and set their properties, resolve references between
// components once everything is read, then run each finish-loading step, the root first.
class TReader {
public:
    // Reads the embedded form file named resourceName (for example "TFORM1").
    static void ReadComponentResource(TComponent &root, const String &resourceName, TBindings &bindings);
    // Reads form-file text; resourceName only names the file in messages.
    static void ReadComponent(TComponent &root, const QByteArray &text, const String &resourceName,
                              TBindings &bindings);

    // Value conversions for property setters; a value of the wrong kind fails naming the property.
    String string(const QJsonValue &v) const;
    int integer(const QJsonValue &v) const;
    double number(const QJsonValue &v) const;
    bool boolean(const QJsonValue &v) const;
    std::vector<String> strings(const QJsonValue &v) const;
    // One of names, given as text; its index.
    int enumeration(const QJsonValue &v, const std::vector<String> &names) const;
    // A set of names, given as an array of texts; a bit per index.
    unsigned set(const QJsonValue &v, const std::vector<String> &names) const;
    // A reference to another component of the form by name, resolved once everything is read.
    void reference(const QJsonValue &v, std::function<void(TComponent *)> assign);
    // The form's published handler named by v, of the handler type H.
    template <class H>
    H method(const QJsonValue &v) const
    {
        const std::any *m = findMethod(v);
        if (const H *h = std::any_cast<H>(m))
            return *h;
        fail("handler '" + string(v) + "' does not take the arguments of " + property_);
    }
    // Fails the reading with a message naming the file, the component and the property.
    [[noreturn]] void fail(const String &what) const;

private:
    TReader(TComponent &root, const String &resourceName, TBindings &bindings);
    void readObject(const QJsonObject &object, TComponent *parent, bool isRoot);
    void readProperties(TComponent &component, const TClassInfo &info, const QJsonObject &properties);
    const std::any *findMethod(const QJsonValue &v) const;

    struct Fixup {
        TComponent *component;
        String property;
        String target;
        std::function<void(TComponent *)> assign;
    };
    TComponent &root_;
    String resource_;
    TBindings &bindings_;
    std::vector<TComponent *> created_;
    std::vector<Fixup> fixups_;
    TComponent *current_ = nullptr;
    String property_;
};
