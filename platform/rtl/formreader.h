#pragma once
// The reader of form files, and what a form class publishes to it.
#include "classregistry.h"

#include <any>

class QByteArray;
class QJsonObject;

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

// A plain property of class T: its setter given the value of the kind that read converts
// (&TReader::integer, &TReader::string, ...).
template <class T, class V, class R>
TPropertyInfo Property(const String &name, void (T::*setter)(V), R (TReader::*read)(const QJsonValue &) const)
{
    return {name, [setter, read](TComponent &c, const QJsonValue &v, TReader &r) {
                (static_cast<T &>(c).*setter)((r.*read)(v));
            }};
}
