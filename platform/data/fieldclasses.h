#pragma once
// The field classes: each converts text to its kind of value with its own messages.
#include "field.h"

// Text cut to the field's size (no size: unchanged); the empty text is an empty value.
class TStringField : public TField {
public:
    TStringField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);

protected:
    engine::Value textValue(const String &text) const override;
};

// Whole numbers within MinValue..MaxValue when either is set, else the type's range.
class TIntegerField : public TField {
public:
    TIntegerField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type = ftInteger);
    std::int64_t minValue() const { return minValue_; }
    void setMinValue(std::int64_t value) { minValue_ = value; }
    std::int64_t maxValue() const { return maxValue_; }
    void setMaxValue(std::int64_t value) { maxValue_ = value; }

protected:
    String valueText(const engine::Value &value) const override;
    engine::Value textValue(const String &text) const override;
    engine::Value integerValue(std::int64_t value) const override;
    engine::Value floatValue(double value) const override;

private:
    std::int64_t minValue_ = 0;
    std::int64_t maxValue_ = 0;
};

// 16-bit signed whole numbers.
class TSmallintField : public TIntegerField {
public:
    TSmallintField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// 16-bit unsigned whole numbers.
class TWordField : public TIntegerField {
public:
    TWordField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// 64-bit whole numbers.
class TLargeintField : public TIntegerField {
public:
    TLargeintField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// Decimal numbers, limited to MinValue..MaxValue when either is set.
class TFloatField : public TField {
public:
    TFloatField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type = ftFloat);
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }

protected:
    String valueText(const engine::Value &value) const override;
    engine::Value textValue(const String &text) const override;
    engine::Value integerValue(std::int64_t value) const override;
    engine::Value floatValue(double value) const override;

private:
    double minValue_ = 0;
    double maxValue_ = 0;
};

// Amounts of money.
class TCurrencyField : public TFloatField {
public:
    TCurrencyField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// Fixed-point decimals (the size is the number of decimals).
class TBCDField : public TFloatField {
public:
    TBCDField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// True or false, read from the beginning of either display text in any letter case.
class TBooleanField : public TField {
public:
    TBooleanField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
    // "True;False" by default: the true text, a semicolon, the false text.
    String displayValues() const { return trueText_ + ";" + falseText_; }
    void setDisplayValues(const String &values);

protected:
    String valueText(const engine::Value &value) const override;
    engine::Value textValue(const String &text) const override;
    engine::Value integerValue(std::int64_t value) const override;

private:
    String trueText_ = "True";
    String falseText_ = "False";
};

// A date and time, "yyyy-mm-dd hh:nn:ss" (the seconds and the time part optional when typed).
class TDateTimeField : public TField {
public:
    TDateTimeField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type = ftDateTime);

protected:
    engine::Value textValue(const String &text) const override;
};

// A date, "yyyy-mm-dd".
class TDateField : public TDateTimeField {
public:
    TDateField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// A time of day, "hh:nn:ss" (the seconds optional when typed).
class TTimeField : public TDateTimeField {
public:
    TTimeField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// Binary data, its bytes read and written as they are.
class TBlobField : public TField {
public:
    TBlobField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type = ftBlob);

protected:
    engine::Value textValue(const String &text) const override;
};

// Long text.
class TMemoField : public TBlobField {
public:
    TMemoField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};

// A fixed number of bytes.
class TBytesField : public TBlobField {
public:
    TBytesField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo);
};
