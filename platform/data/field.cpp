#include "field.h"

#include "dataset.h"
#include "dbcheck.h"
#include "fieldclasses.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

const std::vector<String> &FieldTypeNames()
{
    static const std::vector<String> names = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
        "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftBlob", "ftMemo", "ftGraphic",
        "ftLargeint"};
    return names;
}

TField::TField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type)
    : dataSet_(dataSet), fieldName_(desc.name), dataType_(type), size_(desc.size), fieldNo_(fieldNo),
      required_(desc.required)
{
}

TField::~TField() = default;

// The display label, or the field's name when it has none.
String TField::displayName() const
{
    return displayLabel_.empty() ? fieldName_ : displayLabel_;
}

// A changed width is reported by the dataset as a layout change.
void TField::setDisplayWidth(int width)
{
    if (width == displayWidth_)
        return;
    displayWidth_ = width;
    dataSet_->DataEvent(deLayoutChange);
}

// The field's place in its dataset's field order.
int TField::index() const
{
    for (int i = 0; i < dataSet_->fieldCount(); ++i)
        if (dataSet_->fields(i) == this)
            return i;
    return -1;
}

// Moves the field to another place, reported by the dataset as a layout change.
void TField::setIndex(int index)
{
    dataSet_->moveField(this, index);
}

// The value in the record being read; valid until the dataset next changes its window.
const engine::Value &TField::value() const
{
    return dataSet_->fieldValue(fieldNo_);
}

// Fails outside the edit, insert and set-key states with "Dataset not in edit or insert mode".
void TField::setValue(const engine::Value &value)
{
    dataSet_->setFieldValue(this, value);
}

bool TField::isNull() const
{
    return value().isNull();
}

// The value as text, at most 255 characters; a null value (and a field of an empty result)
// reads as the empty text.
String TField::asString() const
{
    const engine::Value &v = value();
    if (v.isNull())
        return {};
    String text = valueText(v);
    return text.size() > ShortStringCapacity ? ShortString(text) : text; // a short text is not copied again
}

// Converts the text by the field's class; raises its conversion message, storing nothing.
void TField::setAsString(const String &text)
{
    setValue(textValue(text));
}

std::int64_t TField::asInteger() const
{
    const engine::Value &v = value();
    switch (v.kind()) {
    case engine::Value::Kind::Integer:
        return v.asInteger();
    case engine::Value::Kind::Float:
        return std::llround(v.asFloat());
    case engine::Value::Kind::Text:
        return std::strtoll(v.bytes().c_str(), nullptr, 10);
    default:
        return 0;
    }
}

void TField::setAsInteger(std::int64_t value)
{
    setValue(integerValue(value));
}

double TField::asFloat() const
{
    const engine::Value &v = value();
    switch (v.kind()) {
    case engine::Value::Kind::Integer:
        return double(v.asInteger());
    case engine::Value::Kind::Float:
        return v.asFloat();
    case engine::Value::Kind::Text:
        return std::strtod(v.bytes().c_str(), nullptr);
    default:
        return 0;
    }
}

void TField::setAsFloat(double value)
{
    setValue(floatValue(value));
}

bool TField::asBoolean() const
{
    return asInteger() != 0;
}

void TField::setAsBoolean(bool value)
{
    setAsInteger(value ? 1 : 0);
}

void TField::Clear()
{
    setValue(engine::Value());
}

String TField::valueText(const engine::Value &value) const
{
    switch (value.kind()) {
    case engine::Value::Kind::Integer:
        return IntToStr(value.asInteger());
    case engine::Value::Kind::Float:
        return FloatText(value.asFloat());
    case engine::Value::Kind::Text:
    case engine::Value::Kind::Blob:
        return value.bytes();
    default:
        return {};
    }
}

engine::Value TField::textValue(const String &text) const
{
    return engine::Value::text(text);
}

engine::Value TField::integerValue(std::int64_t value) const
{
    return textValue(IntToStr(value));
}

engine::Value TField::floatValue(double value) const
{
    return textValue(FloatText(value));
}

void TField::conversionError(const String &format, const String &text) const
{
    DatabaseError(Format(format, {text, displayName()}));
}

// Up to 15 significant digits, no trailing zeros ("1221", "0.125", "1e+20").
String FloatText(double value)
{
    // The text of printf's "%.15g" (the standard defines it so), without printf's slow
    // multi-precision path: a grid formats every number it shows.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return String(buf, result.ptr);
}

std::unique_ptr<TField> CreateField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
{
    using T = engine::FieldType;
    switch (desc.type) {
    case T::String:
        return std::make_unique<TStringField>(dataSet, desc, fieldNo);
    case T::SmallInt:
        return std::make_unique<TSmallintField>(dataSet, desc, fieldNo);
    case T::Integer:
        return std::make_unique<TIntegerField>(dataSet, desc, fieldNo);
    case T::Word:
        return std::make_unique<TWordField>(dataSet, desc, fieldNo);
    case T::LargeInt:
        return std::make_unique<TLargeintField>(dataSet, desc, fieldNo);
    case T::Boolean:
        return std::make_unique<TBooleanField>(dataSet, desc, fieldNo);
    case T::Float:
        return std::make_unique<TFloatField>(dataSet, desc, fieldNo);
    case T::Currency:
        return std::make_unique<TCurrencyField>(dataSet, desc, fieldNo);
    case T::BCD:
        return std::make_unique<TBCDField>(dataSet, desc, fieldNo);
    case T::Date:
        return std::make_unique<TDateField>(dataSet, desc, fieldNo);
    case T::Time:
        return std::make_unique<TTimeField>(dataSet, desc, fieldNo);
    case T::DateTime:
        return std::make_unique<TDateTimeField>(dataSet, desc, fieldNo);
    case T::Blob:
        return std::make_unique<TBlobField>(dataSet, desc, fieldNo, ftBlob);
    case T::Memo:
        return std::make_unique<TMemoField>(dataSet, desc, fieldNo);
    case T::Bytes:
        return std::make_unique<TBytesField>(dataSet, desc, fieldNo);
    default:
        return std::make_unique<TField>(dataSet, desc, fieldNo, ftUnknown);
    }
}
