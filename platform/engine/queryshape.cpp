// Recognises the queries that read one table with nothing that could change the rows' order
// or their number: no join, grouping, ordering, limit, compound or subquery.
#include "queryshape.h"

#include <cctype>

namespace engine::detail {
namespace {

struct Token {
    std::size_t begin, end;
    bool word;  // a bare name or keyword
    char quote; // the quote of a quoted name ('"', '[', '`'), else 0
};

bool isNameChar(unsigned char c)
{
    return c == '_' || c == '$' || std::isalnum(c) || c >= 0x80;
}

// Splits sql into tokens, leaving out blanks and comments. False for an unclosed quote or
// comment.
bool tokenize(const String &sql, std::vector<Token> *tokens)
{
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const unsigned char c = (unsigned char)sql[i];
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            if (i == String::npos)
                i = n;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t end = sql.find("*/", i + 2);
            if (end == String::npos)
                return false;
            i = end + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : char(c);
            std::size_t j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    return false;
                if (sql[j] != close)
                    continue;
                if (close != ']' && j + 1 < n && sql[j + 1] == close)
                    ++j;
                else
                    break;
            }
            tokens->push_back({i, j + 1, false, c == '\'' ? char(0) : char(c)});
            i = j + 1;
        } else if (isNameChar(c) || c == '?') {
            std::size_t j = i + 1;
            while (j < n && isNameChar((unsigned char)sql[j]))
                ++j;
            tokens->push_back({i, j, c != '?' && !std::isdigit(c), 0});
            i = j;
        } else {
            tokens->push_back({i, i + 1, false, 0});
            ++i;
        }
    }
    return true;
}

} // namespace

// Fills *query from sql when it has that shape; false otherwise.
bool parseTableQuery(const String &sql, TableQuery *query)
{
    std::vector<Token> t;
    if (!tokenize(sql, &t))
        return false;
    // A closing semicolon is no part of the statement.
    while (!t.empty() && t.back().end - t.back().begin == 1 && sql[t.back().begin] == ';')
        t.pop_back();
    auto text = [&](const Token &k) { return sql.substr(k.begin, k.end - k.begin); };
    auto is = [&](std::size_t i, const char *word) {
        return i < t.size() && t[i].word && AnsiUpperCase(text(t[i])) == word;
    };
    auto isName = [&](std::size_t i) { return i < t.size() && (t[i].word || t[i].quote); };
    auto isChar = [&](std::size_t i, char c) {
        return i < t.size() && !t[i].word && !t[i].quote && t[i].end - t[i].begin == 1 && sql[t[i].begin] == c;
    };
    std::size_t i = 0;
    if (!is(i++, "SELECT"))
        return false;
    if (is(i, "ALL"))
        ++i;
    const std::size_t firstColumn = i;
    if (isChar(i, '*')) {
        ++i;
    } else {
        // Plain column names only: an expression could be an aggregate.
        for (;;) {
            if (!isName(i) || is(i, "FROM") || is(i, "DISTINCT"))
                return false;
            ++i;
            if (!isChar(i, ','))
                break;
            ++i;
        }
    }
    if (!is(i, "FROM") || !isName(i + 1))
        return false;
    query->columns = sql.substr(t[firstColumn].begin, t[i - 1].end - t[firstColumn].begin);
    const Token &table = t[i + 1];
    query->from = text(table);
    query->table = table.quote ? query->from.substr(1, query->from.size() - 2) : query->from;
    i += 2;
    query->condition.clear();
    if (i == t.size())
        return true;
    if (!is(i, "WHERE") || i + 1 == t.size())
        return false;
    for (std::size_t j = i + 1; j < t.size(); ++j)
        for (const char *word : {"SELECT", "GROUP", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT", "WINDOW", "HAVING"})
            if (is(j, word))
                return false;
    query->condition = sql.substr(t[i + 1].begin, t.back().end - t[i + 1].begin);
    return true;
}

// The statement's text without the semicolons that close it, to be used inside another
// statement ("SELECT count(*) FROM (...)").
String withoutClosingSemicolon(const String &sql)
{
    std::vector<Token> t;
    if (!tokenize(sql, &t))
        return sql;
    std::size_t end = sql.size();
    while (!t.empty() && t.back().end - t.back().begin == 1 && sql[t.back().begin] == ';') {
        end = t.back().begin;
        t.pop_back();
    }
    return sql.substr(0, end);
}

} // namespace engine::detail
