#include "fieldclasses.h"

#include "charset.h"
#include "dberrors.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Widths in characters that a grid gives a field's column by default.
int defaultWidth(TFieldType type, int size)
{
    switch (type) {
    case ftString:
        return size > 0 ? size : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftWord:
        return 5;
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5;
    case ftDate:
    case ftTime:
        return 10;
    case ftDateTime:
        return 19;
    default:
        return 10;
    }
}

String trimmed(const String &s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == String::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A decimal number: optional sign, digits with at most one point, optional exponent; the
// whole text (blanks around it aside) must be taken.
bool parseFloat(const String &text, double &value)
{
    String t = trimmed(text);
    if (t.empty() || t.find_first_not_of("+-0123456789.eE") != String::npos)
        return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && errno != ERANGE && std::isfinite(value);
}

// A whole number: optional leading blanks and sign, then decimal digits or $ and hex digits.
bool parseInteger(const String &text, TFieldType type, std::int64_t &value)
{
    if (type != ftLargeint) {
        std::int32_t v = 0;
        bool ok = TryStrToInt(text, v);
        value = v;
        return ok;
    }
    std::size_t i = text.find_first_not_of(' ');
    if (i == String::npos || text[i] == '$')
        return false;
    const char *start = text.c_str() + i;
    if (!std::isdigit((unsigned char)*start) && *start != '-' && *start != '+')
        return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtoll(start, &end, 10);
    return end == text.c_str() + text.size() && end != start && errno != ERANGE;
}

struct Range {
    double low;
    double high;
};

Range typeRange(TFieldType type)
{
    switch (type) {
    case ftSmallint:
        return {-32768, 32767};
    case ftWord:
        return {0, 65535};
    case ftInteger:
        return {-2147483648.0, 2147483647.0};
    default:
        return {double(std::numeric_limits<std::int64_t>::min()), double(std::numeric_limits<std::int64_t>::max())};
    }
}

// Reads n digits (1..n when exact is false) at pos; false when there are none.
bool digits(const String &s, std::size_t &pos, int maxDigits, int &value)
{
    int n = 0;
    value = 0;
    while (pos < s.size() && n < maxDigits && std::isdigit((unsigned char)s[pos])) {
        value = value * 10 + (s[pos++] - '0');
        ++n;
    }
    return n > 0;
}

bool parseDate(const String &s, std::size_t &pos, String &out)
{
    int y = 0, m = 0, d = 0;
    if (!digits(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-' || !digits(s, pos, 2, m) ||
        pos >= s.size() || s[pos++] != '-' || !digits(s, pos, 2, d))
        return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1] || (m == 2 && d == 29 && !leap))
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    out = buf;
    return true;
}

bool parseTime(const String &s, std::size_t &pos, String &out)
{
    int h = 0, n = 0, sec = 0;
    if (!digits(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':' || !digits(s, pos, 2, n))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!digits(s, pos, 2, sec))
            return false;
    }
    if (h > 23 || n > 59 || sec > 59)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, sec);
    out = buf;
    return true;
}

// The stored text of a date, time or date-and-time typed as text; false when it is none.
bool parseDateTime(const String &text, TFieldType type, String &out)
{
    String t = trimmed(text);
    std::size_t pos = 0;
    String date, time;
    bool ok = false;
    if (type == ftTime) {
        ok = parseTime(t, pos, time);
        out = time;
    } else if (parseDate(t, pos, date)) {
        ok = true;
        out = date;
        if (type == ftDateTime) {
            if (pos < t.size() && (t[pos] == ' ' || t[pos] == 'T')) {
                pos = t.find_first_not_of(' ', pos + 1);
                ok = pos != String::npos && parseTime(t, pos, time);
            }
            out = date + " " + (time.empty() ? "00:00:00" : time);
        }
    }
    return ok && pos == t.size();
}

} // namespace

// ---- TStringField ----

TStringField::TStringField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TField(dataSet, desc, fieldNo, ftString)
{
    setDefaultWidth(defaultWidth(ftString, size()));
}

engine::Value TStringField::textValue(const String &text) const
{
    // The width counts characters.
    return engine::Value::text(size() > 0 ? LeftChars(text, std::size_t(size())) : text);
}

// ---- whole numbers ----

TIntegerField::TIntegerField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type)
    : TField(dataSet, desc, fieldNo, type)
{
    setDefaultWidth(defaultWidth(type, size()));
}

String TIntegerField::valueText(const engine::Value &value) const
{
    if (value.kind() == engine::Value::Kind::Float)
        return IntToStr(std::llround(value.asFloat()));
    return TField::valueText(value);
}

// Empty: a blank value; else a whole number, or "'%s' is not a valid integer value for field
// '%s'".
engine::Value TIntegerField::textValue(const String &text) const
{
    if (text.empty())
        return {};
    std::int64_t v = 0;
    if (!parseInteger(text, dataType(), v))
        conversionError("'%s' is not a valid integer value for field '%s'", text);
    return integerValue(v);
}

// Within MinValue..MaxValue when either is set, else the type's range; else "%g is not a
// valid value for field '%s'. The allowed range is %g to %g".
engine::Value TIntegerField::integerValue(std::int64_t value) const
{
    Range r = minValue_ != 0 || maxValue_ != 0 ? Range{double(minValue_), double(maxValue_)} : typeRange(dataType());
    if (double(value) < r.low || double(value) > r.high)
        throw EDatabaseError(Format("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                                    {double(value), displayName(), r.low, r.high}));
    return engine::Value::integer(value);
}

engine::Value TIntegerField::floatValue(double value) const
{
    return integerValue(std::llround(value));
}

TSmallintField::TSmallintField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TIntegerField(dataSet, desc, fieldNo, ftSmallint)
{
}

TWordField::TWordField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TIntegerField(dataSet, desc, fieldNo, ftWord)
{
}

TLargeintField::TLargeintField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TIntegerField(dataSet, desc, fieldNo, ftLargeint)
{
}

// ---- decimal numbers ----

TFloatField::TFloatField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type)
    : TField(dataSet, desc, fieldNo, type)
{
    setDefaultWidth(defaultWidth(type, size()));
}

String TFloatField::valueText(const engine::Value &value) const
{
    if (value.kind() == engine::Value::Kind::Integer)
        return FloatText(double(value.asInteger()));
    return TField::valueText(value);
}

// Empty: a blank value; else a decimal number, or "'%s' is not a valid floating point value
// for field '%s'".
engine::Value TFloatField::textValue(const String &text) const
{
    if (text.empty())
        return {};
    double v = 0;
    if (!parseFloat(text, v))
        conversionError("'%s' is not a valid floating point value for field '%s'", text);
    return floatValue(v);
}

engine::Value TFloatField::integerValue(std::int64_t value) const
{
    return floatValue(double(value));
}

// Within MinValue..MaxValue when either is set; else the range message.
engine::Value TFloatField::floatValue(double value) const
{
    if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
        throw EDatabaseError(Format("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                                    {value, displayName(), minValue_, maxValue_}));
    return engine::Value::real(value);
}

TCurrencyField::TCurrencyField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TFloatField(dataSet, desc, fieldNo, ftCurrency)
{
}

TBCDField::TBCDField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TFloatField(dataSet, desc, fieldNo, ftBCD)
{
}

// ---- TBooleanField ----

TBooleanField::TBooleanField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TField(dataSet, desc, fieldNo, ftBoolean)
{
    setDefaultWidth(defaultWidth(ftBoolean, size()));
}

void TBooleanField::setDisplayValues(const String &values)
{
    std::size_t semi = values.find(';');
    trueText_ = values.substr(0, semi);
    falseText_ = semi == String::npos ? String() : values.substr(semi + 1);
}

String TBooleanField::valueText(const engine::Value &value) const
{
    bool truth = value.kind() == engine::Value::Kind::Float ? value.asFloat() != 0
                 : value.kind() == engine::Value::Kind::Integer ? value.asInteger() != 0
                                                                : TField::valueText(value) == trueText_;
    return truth ? trueText_ : falseText_;
}

// Empty: a blank value; else the beginning of the false or the true text, in any letter
// case; else "'%s' is not a valid boolean value for field '%s'".
engine::Value TBooleanField::textValue(const String &text) const
{
    if (text.empty())
        return {};
    const std::size_t chars = CharLength(text);
    if (AnsiCompareText(text, LeftChars(falseText_, chars)) == 0)
        return engine::Value::integer(0);
    if (AnsiCompareText(text, LeftChars(trueText_, chars)) == 0)
        return engine::Value::integer(1);
    conversionError("'%s' is not a valid boolean value for field '%s'", text);
}

engine::Value TBooleanField::integerValue(std::int64_t value) const
{
    return engine::Value::integer(value != 0 ? 1 : 0);
}

// ---- dates and times ----

TDateTimeField::TDateTimeField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type)
    : TField(dataSet, desc, fieldNo, type)
{
    setDefaultWidth(defaultWidth(type, size()));
}

// Empty: a blank value; else the text in the field's format, or EConvertError "'%s' is not a
// valid date", "... time" or "... date and time".
engine::Value TDateTimeField::textValue(const String &text) const
{
    if (text.empty())
        return {};
    String stored;
    if (!parseDateTime(text, dataType(), stored)) {
        const char *what = dataType() == ftDate ? "'%s' is not a valid date"
                           : dataType() == ftTime ? "'%s' is not a valid time"
                                                  : "'%s' is not a valid date and time";
        throw EConvertError(Format(what, {text}));
    }
    return engine::Value::text(stored);
}

TDateField::TDateField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TDateTimeField(dataSet, desc, fieldNo, ftDate)
{
}

TTimeField::TTimeField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TDateTimeField(dataSet, desc, fieldNo, ftTime)
{
}

// ---- binary data ----

TBlobField::TBlobField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo, TFieldType type)
    : TField(dataSet, desc, fieldNo, type)
{
}

engine::Value TBlobField::textValue(const String &text) const
{
    return dataType() == ftMemo ? engine::Value::text(text) : engine::Value::blob(text);
}

TMemoField::TMemoField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TBlobField(dataSet, desc, fieldNo, ftMemo)
{
}

TBytesField::TBytesField(TDataSet *dataSet, const engine::FieldDesc &desc, int fieldNo)
    : TBlobField(dataSet, desc, fieldNo, ftBytes)
{
}
