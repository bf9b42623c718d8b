#pragma once
// TParam and TParams: the parameters of a query, filled by the program or by a master dataset.
#include "classes.h"
#include "engine.h"
#include "field.h"

#include <memory>

class QJsonValue;
class TReader;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
inline const std::vector<String> TParamTypeNames = {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"};

// One parameter: name, parameter type, data type, value or null, and whether it is bound.
class TParam : public TObject {
public:
    explicit TParam(const String &name = String());

    const String &name() const { return name_; }
    void setName(const String &name) { name_ = name; }
    TParamType paramType() const { return paramType_; }
    void setParamType(TParamType type) { paramType_ = type; }
    TFieldType dataType() const { return dataType_; }
    void setDataType(TFieldType type) { dataType_ = type; }
    bool isNull() const { return null_; }
    bool bound() const { return bound_; }
    void setBound(bool bound) { bound_ = bound; }
    // True when the parameter holds a value or is null (a stored parameter may hold neither).
    bool hasValue() const { return null_ || !value_.isNull(); }

    String asString() const;
    void setAsString(const String &value);
    void setAsInteger(std::int64_t value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void Clear();

    // What goes to the engine: the value, or null.
    const engine::Value &value() const { return value_; }
    // Sets type, value (or null) and flags as they are stored with a form.
    void setStored(TFieldType type, const engine::Value &value, bool null, bool bound);
    // Takes a master field's type, value or null, and name; stays not bound.
    void AssignField(const TField *field);

private:
    void set(TFieldType type, const engine::Value &value);

    String name_;
    TParamType paramType_ = ptUnknown;
    TFieldType dataType_ = ftUnknown;
    engine::Value value_;
    bool null_ = false;
    bool bound_ = false;
};

// The ordered list of a query's parameters.
class TParams : public TObject {
public:
    int count() const { return int(items_.size()); }
    TParam *items(int index) const;
    TParam *FindParam(const String &name) const;
    TParam *ParamByName(const String &name) const;
    TParam *add(const String &name);
    void clear() { items_.clear(); }
    // Matches the list to the statement's markers, in their order: a parameter of the same
    // name (letter case aside) keeps its settings, others are new and empty.
    void match(const std::vector<String> &names);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// Reads a stored parameter list: a JSON array of objects {"Name": text, "ParamType":
// "ptUnknown".."ptResult", "DataType": "ftUnknown".., "Value": number, text or null,
// "Null": bool, "Bound": bool}; every member but Name is optional.
void ReadParams(TParams &params, const QJsonValue &value, TReader &reader);
