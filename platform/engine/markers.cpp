#include "markers.h"

namespace engine::detail {
namespace {

bool isNameChar(unsigned char c)
{
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// The index just past a quoted part that starts at i with the quote character q (a doubled
// closing quote stays inside); the text's end when it is not closed.
std::size_t skipQuoted(const String &sql, std::size_t i, char q)
{
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != q)
            continue;
        if (q != ']' && i + 1 < sql.size() && sql[i + 1] == q)
            ++i;
        else
            return i + 1;
    }
    return sql.size();
}

} // namespace

// Replaces the k-th ":NAME" marker by "?k" and lists the names in order. String literals,
// quoted names ("", [], ``), comments and "::" are copied unchanged.
String translateMarkers(const String &sql, std::vector<String> *names)
{
    String out;
    names->clear();
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        std::size_t end = i + 1;
        if (c == '\'' || c == '"' || c == '`')
            end = skipQuoted(sql, i, c);
        else if (c == '[')
            end = skipQuoted(sql, i, ']');
        else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-')
            end = std::min(sql.find('\n', i), sql.size());
        else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*')
            end = std::min(sql.find("*/", i + 2), sql.size() - 2) + 2;
        else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':')
            end = i + 2;
        else if (c == ':' && i + 1 < sql.size() && isNameChar((unsigned char)sql[i + 1])) {
            end = i + 1;
            while (end < sql.size() && isNameChar((unsigned char)sql[end]))
                ++end;
            names->push_back(sql.substr(i + 1, end - i - 1));
            out += '?';
            out += IntToStr(std::int64_t(names->size()));
            i = end;
            continue;
        }
        out.append(sql, i, end - i);
        i = end;
    }
    return out;
}

} // namespace engine::detail
