#include "formreader.h"

#include "qtstring.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// --- TBindings ---

bool TBindings::bindField(const String &name, TComponent *component)
{
    for (Field &f : fields_)
        if (f.name == name) {
            f.bound = f.assign(component);
            return f.bound;
        }
    return false;
}

std::vector<String> TBindings::unboundFields() const
{
    std::vector<String> names;
    for (const Field &f : fields_)
        if (!f.bound)
            names.push_back(f.name);
    return names;
}

const std::any *TBindings::findMethod(const String &name) const
{
    for (const Method &m : methods_)
        if (m.name == name)
            return &m.handler;
    return nullptr;
}

// --- TReader ---

TReader::TReader(TComponent &root, const String &resourceName, TBindings &bindings)
    : root_(root), resource_(resourceName), bindings_(bindings)
{
}

void TReader::ReadComponentResource(TComponent &root, const String &resourceName, TBindings &bindings)
{
    QFile file(":/forms/" + toQt(resourceName));
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound("Resource " + resourceName + " not found");
    ReadComponent(root, file.readAll(), resourceName, bindings);
}

void TReader::ReadComponent(TComponent &root, const QByteArray &text, const String &resourceName,
                            TBindings &bindings)
{
    TReader reader(root, resourceName, bindings);
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (doc.isNull() || !doc.isObject())
        throw EReadError("Form file " + resourceName + ": " + fromQt(error.errorString()) + " at offset " +
                         IntToStr(error.offset));
    root.setLoading(true);
    reader.readObject(doc.object(), nullptr, true);

    // References may name components created after the one that holds them.
    for (const Fixup &f : reader.fixups_) {
        TComponent *target = f.target.empty() ? nullptr : root.findComponent(f.target);
        if (!f.target.empty() && !target)
            throw EReadError("Form file " + resourceName + ": " + f.component->name() + "." + f.property +
                             " names the unknown component '" + f.target + "'");
        f.assign(target);
    }
    std::vector<String> missing = bindings.unboundFields();
    if (!missing.empty())
        throw EReadError("Form file " + resourceName + ": no component for the field '" + missing.front() + "'");

    root.Loaded();
    for (TComponent *c : reader.created_)
        c->Loaded();
}

void TReader::readObject(const QJsonObject &object, TComponent *parent, bool isRoot)
{
    String name = fromQt(object.value("name").toString());
    String className = fromQt(object.value("class").toString());
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != "name" && it.key() != "class" && it.key() != "properties" && it.key() != "components")
            throw EReadError("Form file " + resource_ + ": unknown entry '" + fromQt(it.key()) + "' in " + name);

    TComponent *component = &root_;
    const TClassInfo *info = nullptr;
    if (isRoot) {
        info = ClassRegistry::classOf(root_);
        root_.setName(name);
    } else {
        info = ClassRegistry::find(className);
        if (!info || !info->create)
            throw EReadError("Form file " + resource_ + ": unknown class '" + className + "' of " + name);
        if (name.empty() || root_.findComponent(name))
            throw EReadError("Form file " + resource_ + ": missing or duplicate component name '" + name + "'");
        component = info->create(&root_);
        component->setLoading(true);
        component->setName(name);
        created_.push_back(component);
        if (!bindings_.bindField(name, component))
            throw EReadError("Form file " + resource_ + ": the form has no field '" + name + "' of class " +
                             className);
        component->setParentComponent(parent);
    }
    if (!info)
        throw EReadError("Form file " + resource_ + ": the form's class is not registered");
    readProperties(*component, *info, object.value("properties").toObject());
    for (const QJsonValue &child : object.value("components").toArray())
        readObject(child.toObject(), component, false);
}

// Sets the stored properties in the class' declared order, base class first, so a setter may
// rely on the ones declared before it.
void TReader::readProperties(TComponent &component, const TClassInfo &info, const QJsonObject &properties)
{
    std::vector<const TClassInfo *> chain;
    for (const TClassInfo *c = &info; c; c = c->parent())
        chain.insert(chain.begin(), c);
    std::vector<QString> known;
    current_ = &component;
    for (const TClassInfo *c : chain)
        for (const TPropertyInfo &p : c->properties) {
            QString key = toQt(p.name);
            known.push_back(key);
            if (!properties.contains(key))
                continue;
            property_ = p.name;
            p.set(component, properties.value(key), *this);
        }
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            throw EReadError("Form file " + resource_ + ": unknown property '" + fromQt(it.key()) + "' of " +
                             component.name() + " (" + info.name + ")");
    current_ = nullptr;
    property_.clear();
}

void TReader::fail(const String &what) const
{
    String where = current_ ? current_->name() + "." + property_ : property_;
    throw EReadError("Form file " + resource_ + ": " + where + ": " + what);
}

String TReader::string(const QJsonValue &v) const
{
    if (!v.isString())
        fail("a text was expected");
    return fromQt(v.toString());
}

int TReader::integer(const QJsonValue &v) const
{
    if (!v.isDouble() || v.toDouble() != double(v.toInt()))
        fail("a whole number was expected");
    return v.toInt();
}

double TReader::number(const QJsonValue &v) const
{
    if (!v.isDouble())
        fail("a number was expected");
    return v.toDouble();
}

bool TReader::boolean(const QJsonValue &v) const
{
    if (!v.isBool())
        fail("true or false was expected");
    return v.toBool();
}

std::vector<String> TReader::strings(const QJsonValue &v) const
{
    if (!v.isArray())
        fail("a list of texts was expected");
    std::vector<String> out;
    for (const QJsonValue &line : v.toArray())
        out.push_back(string(line));
    return out;
}

int TReader::enumeration(const QJsonValue &v, const std::vector<String> &names) const
{
    String s = string(v);
    auto it = std::find(names.begin(), names.end(), s);
    if (it == names.end())
        fail("unknown value '" + s + "'");
    return int(it - names.begin());
}

unsigned TReader::set(const QJsonValue &v, const std::vector<String> &names) const
{
    unsigned bits = 0;
    if (!v.isArray())
        fail("a list of names was expected");
    for (const QJsonValue &e : v.toArray())
        bits |= 1u << enumeration(e, names);
    return bits;
}

void TReader::reference(const QJsonValue &v, std::function<void(TComponent *)> assign)
{
    fixups_.push_back({current_, property_, v.isNull() ? String() : string(v), std::move(assign)});
}

const std::any *TReader::findMethod(const QJsonValue &v) const
{
    String name = string(v);
    const std::any *m = bindings_.findMethod(name);
    if (!m)
        fail("the form has no handler '" + name + "'");
    return m;
}
