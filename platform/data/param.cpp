#include "param.h"

#include "classes.h"
#include "dbcheck.h"

#include <QJsonArray>
#include <QJsonObject>

TParam::TParam(const String &name) : name_(name) {}

// A null gives empty text, just as an empty string does, so callers must ask isNull() to tell them
// apart. Booleans are held as integers: true reads as "1".
String TParam::asString() const
{
    switch (value_.kind()) {
    case engine::Value::Kind::Integer:
        return IntToStr(value_.asInteger());
    case engine::Value::Kind::Float:
        return FloatText(value_.asFloat());
    case engine::Value::Kind::Null:
        return {};
    default:
        return value_.bytes();
    }
}

void TParam::set(TFieldType type, const engine::Value &value)
{
    dataType_ = type;
    value_ = value;
    null_ = false;
    bound_ = true;
}

// Gives the text as the value: data type string, not null, bound.
void TParam::setAsString(const String &value)
{
    set(ftString, engine::Value::text(value));
}

void TParam::setAsInteger(std::int64_t value)
{
    set(ftInteger, engine::Value::integer(value));
}

void TParam::setAsFloat(double value)
{
    set(ftFloat, engine::Value::real(value));
}

void TParam::setAsBoolean(bool value)
{
    set(ftBoolean, engine::Value::integer(value ? 1 : 0));
}

// Null, bound.
void TParam::Clear()
{
    // The data type stays as it was. With null_ set, hasValue() is true, so bindParams accepts the
    // parameter.
    value_ = engine::Value();
    null_ = true;
    bound_ = true;
}

void TParam::setStored(TFieldType type, const engine::Value &value, bool null, bool bound)
{
    dataType_ = type;
    // The null flag wins: a value stored beside it is dropped.
    value_ = null ? engine::Value() : value;
    null_ = null;
    bound_ = bound;
}

// The master field's data type, its value (null when it has none or the master no record)
// and its name; left not bound so that the next opening fills it afresh. A field holding a
// value of a type that a parameter cannot hold fails with "Field '%s' is of an unsupported
// type", one without a type with "Field '%s' is of unknown type" (the parameter's name).
void TParam::AssignField(const TField *field)
{
    // A null value skips the type check. The checks come before the assignments, so their messages
    // still show the parameter's own name.
    engine::Value value = field->value();
    if (!value.isNull()) {
        switch (field->dataType()) {
        case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat:
        case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime:
            break;
        case ftUnknown:
            DatabaseError(Format("Field '%s' is of unknown type", {name_}));
        default:
            DatabaseError(Format("Field '%s' is of an unsupported type", {name_}));
        }
    }
    dataType_ = field->dataType();
    value_ = value;
    null_ = value.isNull();
    name_ = field->fieldName();
    bound_ = false;
}

TParam *TParams::items(int index) const
{
    // Checked while still signed, since -1 cast to size_t would become a huge index.
    if (index < 0 || index >= count())
        throw EListError("List index out of bounds");
    return items_[std::size_t(index)].get();
}

TParam *TParams::FindParam(const String &name) const
{
    for (const auto &p : items_)
        if (AnsiCompareText(p->name(), name) == 0)
            return p.get();
    return nullptr;
}

TParam *TParams::ParamByName(const String &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        DatabaseError(Format("Parameter '%s' not found", {name}));
    return p;
}

TParam *TParams::add(const String &name)
{
    items_.push_back(std::make_unique<TParam>(name));
    // The object lives on the heap, so this pointer survives growth of the list, but not clear()
    // or a match() that drops the parameter.
    return items_.back().get();
}

void TParams::match(const std::vector<String> &names)
{
    // Comparing sizes first keeps items_[i] in range below. An unchanged list keeps its objects.
    bool same = names.size() == items_.size();
    for (std::size_t i = 0; same && i < names.size(); ++i)
        same = AnsiCompareText(items_[i]->name(), names[i]) == 0;
    if (same)
        return;
    std::vector<std::unique_ptr<TParam>> old = std::move(items_);
    items_.clear();
    for (const String &name : names) {
        // A parameter already moved out is null here, so it is reused only once: old A with
        // markers A, B, a gives the old A, then two new ones.
        auto it = std::find_if(old.begin(), old.end(),
                               [&](const auto &p) { return p && AnsiCompareText(p->name(), name) == 0; });
        items_.push_back(it != old.end() ? std::move(*it) : std::make_unique<TParam>(name));
    }
}

void ReadParams(TParams &params, const QJsonValue &value, TReader &reader)
{
    if (!value.isArray())
        reader.fail("a list of parameters was expected");
    params.clear();
    for (const QJsonValue &entry : value.toArray()) {
        QJsonObject o = entry.toObject();
        TParam *p = params.add(reader.string(o.value("Name")));
        if (o.contains("ParamType"))
            p->setParamType(TParamType(reader.enumeration(o.value("ParamType"), TParamTypeNames)));
        TFieldType type = o.contains("DataType") ? TFieldType(reader.enumeration(o.value("DataType"), FieldTypeNames()))
                                                 : ftUnknown;
        QJsonValue v = o.value("Value");
        engine::Value stored;
        if (v.isString()) {
            stored = engine::Value::text(reader.string(v));
        } else if (v.isDouble()) {
            bool whole = type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint ||
                         type == ftBoolean;
            stored = whole ? engine::Value::integer(std::int64_t(v.toDouble())) : engine::Value::real(v.toDouble());
        } else if (!v.isNull() && !v.isUndefined()) {
            reader.fail("a parameter value must be a number, a text or null");
        }
        bool null = o.contains("Null") && reader.boolean(o.value("Null"));
        bool bound = o.contains("Bound") && reader.boolean(o.value("Bound"));
        p->setStored(type, stored, null, bound);
    }
}
