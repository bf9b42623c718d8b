#include "values.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace engine {

Value Value::integer(std::int64_t v)
{
    Value r;
    r.kind_ = Kind::Integer;
    r.int_ = v;
    return r;
}

Value Value::real(double v)
{
    Value r;
    r.kind_ = Kind::Float;
    r.real_ = v;
    return r;
}

Value Value::text(String v)
{
    Value r;
    r.kind_ = Kind::Text;
    r.bytes_ = std::move(v);
    return r;
}

Value Value::blob(String bytes)
{
    Value r;
    r.kind_ = Kind::Blob;
    r.bytes_ = std::move(bytes);
    return r;
}

namespace detail {

// Binds value at the 1-based position; returns SQLite's result code. Texts go byte for byte.
int bindValue(sqlite3_stmt *stmt, int position, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null: return sqlite3_bind_null(stmt, position);
    case Value::Kind::Integer: return sqlite3_bind_int64(stmt, position, value.asInteger());
    case Value::Kind::Float: return sqlite3_bind_double(stmt, position, value.asFloat());
    case Value::Kind::Text:
        return sqlite3_bind_text64(stmt, position, value.bytes().data(), value.bytes().size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    case Value::Kind::Blob:
        return sqlite3_bind_blob64(stmt, position, value.bytes().data(), value.bytes().size(),
                                   SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

// The value of a result column of the current row, in its storage class. Read through the
// column's own value object, found once: one thread uses the connection, so its unprotected
// value may be read directly.
Value columnValue(sqlite3_stmt *stmt, int column)
{
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return Value::integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return Value::real(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return Value::text(String(p, std::size_t(sqlite3_value_bytes(value))));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(value));
        return Value::blob(p ? String(p, std::size_t(sqlite3_value_bytes(value))) : String());
    }
    default: return Value();
    }
}

namespace {

int classRank(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer:
    case Value::Kind::Float: return 1;
    case Value::Kind::Text: return 2;
    case Value::Kind::Blob: return 3;
    }
    return 4;
}

template <class T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Writes v as eight bytes, lowest first; returns the byte after them.
std::uint8_t *putInteger(std::uint8_t *at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        *at++ = std::uint8_t(v >> (8 * i));
    return at;
}

bool takeInteger(const Bookmark &in, std::size_t &at, std::uint64_t *v)
{
    if (in.size() - at < 8)
        return false;
    *v = 0;
    for (int i = 0; i < 8; ++i)
        *v |= std::uint64_t(in[at + i]) << (8 * i);
    at += 8;
    return true;
}

} // namespace

// Orders two values as SQLite's binary collation does: null, numbers, texts, blobs.
int compareValues(const Value &a, const Value &b)
{
    int ra = classRank(a.kind()), rb = classRank(b.kind());
    if (ra != rb)
        return threeWay(ra, rb);
    switch (a.kind()) {
    case Value::Kind::Null: return 0;
    case Value::Kind::Integer:
    case Value::Kind::Float:
        if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer)
            return threeWay(a.asInteger(), b.asInteger());
        return threeWay(a.kind() == Value::Kind::Integer ? double(a.asInteger()) : a.asFloat(),
                        b.kind() == Value::Kind::Integer ? double(b.asInteger()) : b.asFloat());
    default: {
        std::size_t n = std::min(a.bytes().size(), b.bytes().size());
        int c = n ? std::memcmp(a.bytes().data(), b.bytes().data(), n) : 0;
        return c ? threeWay(c, 0) : threeWay(a.bytes().size(), b.bytes().size());
    }
    }
}

// Lexicographic order of two keys of the same length.
int compareKeys(const Key &a, const Key &b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = compareValues(a[i], b[i]))
            return c;
    return threeWay(a.size(), b.size());
}

// Bookmark bytes: the cursor kind's tag, then each key value as kind byte and payload. Written
// over *bookmark, sized once, whose storage is kept.
void encodeBookmark(char tag, const Key &key, Bookmark *bookmark)
{
    std::size_t size = 1;
    for (const Value &v : key)
        size += 1 + (v.isNull() ? 0 : 8) + (v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Blob ? v.bytes().size() : 0);
    Bookmark &out = *bookmark;
    out.resize(size);
    std::uint8_t *at = out.data();
    *at++ = std::uint8_t(tag);
    for (const Value &v : key) {
        *at++ = std::uint8_t(v.kind());
        switch (v.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Integer: at = putInteger(at, std::uint64_t(v.asInteger())); break;
        case Value::Kind::Float: {
            std::uint64_t bits;
            double d = v.asFloat();
            std::memcpy(&bits, &d, 8);
            at = putInteger(at, bits);
            break;
        }
        default:
            at = putInteger(at, v.bytes().size());
            at = std::copy(v.bytes().begin(), v.bytes().end(), at);
        }
    }
}

// Reads a bookmark of the given tag holding count values; false for any other bytes.
bool decodeBookmark(const Bookmark &bookmark, char tag, std::size_t count, Key *key)
{
    if (bookmark.empty() || bookmark[0] != std::uint8_t(tag))
        return false;
    key->clear();
    std::size_t at = 1;
    while (at < bookmark.size()) {
        auto kind = Value::Kind(bookmark[at++]);
        std::uint64_t n = 0;
        switch (kind) {
        case Value::Kind::Null: key->push_back(Value()); break;
        case Value::Kind::Integer:
            if (!takeInteger(bookmark, at, &n))
                return false;
            key->push_back(Value::integer(std::int64_t(n)));
            break;
        case Value::Kind::Float: {
            if (!takeInteger(bookmark, at, &n))
                return false;
            double d;
            std::memcpy(&d, &n, 8);
            key->push_back(Value::real(d));
            break;
        }
        case Value::Kind::Text:
        case Value::Kind::Blob: {
            if (!takeInteger(bookmark, at, &n) || n > bookmark.size() - at)
                return false;
            String bytes(bookmark.begin() + at, bookmark.begin() + at + n);
            at += n;
            key->push_back(kind == Value::Kind::Text ? Value::text(bytes) : Value::blob(bytes));
            break;
        }
        default: return false;
        }
    }
    return key->size() == count;
}

} // namespace detail
} // namespace engine
