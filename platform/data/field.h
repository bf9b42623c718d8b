#pragma once
// TField: one column of a dataset's current record, read and written as text or typed values.
#include "classes.h"
#include "engine.h"
#include "sysutils.h"

#include <memory>

class TDataSet;

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftBlob, ftMemo, ftGraphic, ftLargeint
};

// The form-file names of the field types ("ftUnknown", "ftString", ...), in enum order.
const std::vector<String> &FieldTypeNames();

// Base of the field classes: name, type, size, place and width, value access through the dataset.
class TField : public TObject {
public:
    TField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type);
    ~TField() override;

    TDataSet *dataSet() const { return dataSet_; }
    const String &fieldName() const { return fieldName_; }
    TFieldType dataType() const { return dataType_; }
    int size() const { return size_; }
    int fieldNo() const { return fieldNo_; }
    bool required() const { return required_; }
    const String &displayLabel() const { return displayLabel_; }
    void setDisplayLabel(const String &label) { displayLabel_ = label; }
    String displayName() const;
    int displayWidth() const { return displayWidth_; }
    void setDisplayWidth(int width);
    int index() const;
    void setIndex(int index);

    bool isNull() const;
    String asString() const;
    void setAsString(const String &text);
    std::int64_t asInteger() const;
    void setAsInteger(std::int64_t value);
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    void Clear();

    // The stored value of the current record (of the key buffer in the set-key state).
    const engine::Value &value() const;
    void setValue(const engine::Value &value);

protected:
    // Text of a non-null value; the full text, cut to 255 characters by asString().
    virtual String valueText(const engine::Value &value) const;
    // The value for a non-empty text; raises the class' conversion message.
    virtual engine::Value textValue(const String &text) const;
    virtual engine::Value integerValue(std::int64_t value) const;
    virtual engine::Value floatValue(double value) const;
    [[noreturn]] void conversionError(const String &format, const String &text) const;
    void setDefaultWidth(int width) { displayWidth_ = width; }

private:
    TDataSet *dataSet_;
    String fieldName_;
    TFieldType dataType_;
    int size_;
    int fieldNo_;
    bool required_;
    String displayLabel_;
    int displayWidth_ = 10;
};

// The text of a floating-point value: up to 15 significant digits, no trailing zeros.
String FloatText(double value);

// The field object of the class that suits the engine's field kind.
std::unique_ptr<TField> CreateField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
