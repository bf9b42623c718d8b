#include "fieldtypes.h"

#include <cctype>

namespace engine::detail {
namespace {

constexpr int defaultStringSize = 255;

// A size written in a declared type: blanks, then one to nine digits; 0 for anything else (a
// sign, no digits, a number too large to be a size), which counts as no size given.
int typeNumber(const String &type, std::size_t at)
{
    while (at < type.size() && type[at] == ' ')
        ++at;
    int n = 0, digits = 0;
    for (; at < type.size() && std::isdigit(static_cast<unsigned char>(type[at])); ++at, ++digits)
        n = digits < 9 ? n * 10 + (type[at] - '0') : 0;
    return digits > 9 ? 0 : n;
}

// The numbers in "(n)" or "(p, s)" after a type name; 0 where absent.
void typeArguments(const String &type, int *first, int *second)
{
    *first = *second = 0;
    std::size_t open = type.find('(');
    if (open == String::npos)
        return;
    *first = typeNumber(type, open + 1);
    std::size_t comma = type.find(',', open);
    if (comma != String::npos)
        *second = typeNumber(type, comma + 1);
}

bool has(const String &type, const char *word)
{
    return type.find(word) != String::npos;
}

} // namespace

// Maps a declared type to a field kind by the words it contains, in SQLite's spirit:
// CHAR(n)/VARCHAR(n)/TEXT -> String (size n, else 255), SMALLINT, WORD, BIGINT, INT..., BOOL...,
// MONEY/CURRENCY, DECIMAL/NUMERIC(p,s) -> BCD (size s), REAL/FLOAT/DOUBLE, DATETIME/TIMESTAMP,
// DATE, TIME, MEMO/CLOB, BLOB, BYTES; no type at all -> String.
FieldDesc describeColumn(const String &name, const String &declaredType, bool required)
{
    const String type = AnsiUpperCase(declaredType);
    FieldDesc d{name, FieldType::String, 0, required};
    int first = 0, second = 0;
    typeArguments(type, &first, &second);
    if (has(type, "BOOL"))
        d.type = FieldType::Boolean;
    else if (has(type, "SMALLINT"))
        d.type = FieldType::SmallInt;
    else if (has(type, "WORD"))
        d.type = FieldType::Word;
    else if (has(type, "BIGINT") || has(type, "LARGEINT") || has(type, "INT64"))
        d.type = FieldType::LargeInt;
    else if (has(type, "INT"))
        d.type = FieldType::Integer;
    else if (has(type, "MONEY") || has(type, "CURRENCY"))
        d.type = FieldType::Currency;
    else if (has(type, "DECIMAL") || has(type, "NUMERIC") || has(type, "BCD"))
        d.type = FieldType::BCD, d.size = second;
    else if (has(type, "REAL") || has(type, "FLOA") || has(type, "DOUB"))
        d.type = FieldType::Float;
    else if (has(type, "DATETIME") || has(type, "TIMESTAMP"))
        d.type = FieldType::DateTime;
    else if (has(type, "DATE"))
        d.type = FieldType::Date;
    else if (has(type, "TIME"))
        d.type = FieldType::Time;
    else if (has(type, "MEMO") || has(type, "CLOB"))
        d.type = FieldType::Memo;
    else if (has(type, "BLOB") || has(type, "BINARY") || has(type, "IMAGE"))
        d.type = FieldType::Blob;
    else if (has(type, "BYTES"))
        d.type = FieldType::Bytes, d.size = first;
    else
        d.size = first > 0 ? first : defaultStringSize;
    return d;
}

} // namespace engine::detail
