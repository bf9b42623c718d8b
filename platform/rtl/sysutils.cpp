#include "sysutils.h"

#include "charset.h"

#include <cctype>
#include <cstdio>
#include <iterator>
#include <limits>
#include <locale.h>
#include <wctype.h>

String ShortString(const String &s)
{
    return LeftChars(s, ShortStringCapacity);
}

void OutOfMemoryError()
{
    throw EOutOfMemory("Out of memory");
}

String Format(const String &fmt, std::initializer_list<TVarRec> args)
{
    String out;
    auto next = args.begin();
    auto take = [&]() -> const TVarRec & {
        if (next == args.end())
            throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
        return *next++;
    };
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        std::size_t start = i++;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            continue;
        }
        String spec = "%";
        while (i < fmt.size() && (fmt[i] == '-' || std::isdigit((unsigned char)fmt[i]) || fmt[i] == '.'))
            spec += fmt[i++];
        if (i >= fmt.size())
            throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
        char conv = char(std::tolower((unsigned char)fmt[i]));
        const TVarRec &arg = take();
        char buf[512];
        const auto *iv = std::get_if<std::int64_t>(&arg.value);
        const auto *dv = std::get_if<double>(&arg.value);
        const auto *sv = std::get_if<String>(&arg.value);
        switch (conv) {
        case 's':
            if (!sv)
                throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
            {
                // Precision cuts the text; width pads it; both count characters.
                String s = *sv;
                String width = spec.substr(1), prec;
                if (auto dot = width.find('.'); dot != String::npos) {
                    prec = width.substr(dot + 1);
                    width = width.substr(0, dot);
                    if (!prec.empty())
                        s = LeftChars(s, std::stoul(prec));
                }
                bool left = !width.empty() && width[0] == '-';
                if (left)
                    width.erase(0, 1);
                std::size_t w = width.empty() ? 0 : std::stoul(width), chars = CharLength(s);
                if (chars < w)
                    s = left ? s + String(w - chars, ' ') : String(w - chars, ' ') + s;
                out += s;
            }
            break;
        case 'd':
            if (!iv)
                throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
            std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), (long long)*iv);
            out += buf;
            break;
        case 'x':
            if (!iv)
                throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
            std::snprintf(buf, sizeof buf, (spec + "llX").c_str(), (unsigned long long)*iv);
            out += buf;
            break;
        case 'g': {
            if (!iv && !dv)
                throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
            double v = dv ? *dv : double(*iv);
            String s = spec.find('.') == String::npos ? spec + ".15" : spec;
            std::snprintf(buf, sizeof buf, (s + "G").c_str(), v);
            out += buf;
            break;
        }
        default:
            (void)start;
            throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
        }
    }
    return out;
}

// The result is stored only on success. Blanks are skipped before the sign but nowhere else, so "-
// 5" and "5 " both fail.
bool TryStrToInt(const String &s, std::int32_t &value)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i < s.size() && s[i] == '$') {
        ++i;
        if (i >= s.size())
            return false;
        std::uint64_t v = 0;
        for (; i < s.size(); ++i) {
            int d = std::isxdigit((unsigned char)s[i]) ? std::stoi(String(1, s[i]), nullptr, 16) : -1;
            if (d < 0)
                return false;
            v = v * 16 + unsigned(d);
            // Testing after each digit stops long input before the 64-bit value can overflow.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // The 32 bits are reinterpreted as signed: "$FFFFFFFF" gives -1, and "-$1" also gives -1
        // through unsigned wraparound.
        std::uint32_t bits = std::uint32_t(v);
        value = std::int32_t(negative ? 0u - bits : bits);
        return true;
    }
    if (i >= s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit((unsigned char)s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
        // One above the maximum is let through because the sign is applied later: "-2147483648"
        // must pass, while "2147483648" fails the range test below.
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = std::int32_t(v);
    return true;
}

std::int32_t StrToInt(const String &s)
{
    std::int32_t v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(Format("'%s' is not a valid integer value", {s}));
    return v;
}

String IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

// Only '/' separates directories: a backslash or colon is part of the name.
String ExtractFileName(const String &path)
{
    std::size_t pos = path.rfind('/');
    return pos == String::npos ? path : path.substr(pos + 1);
}

namespace {
bool isAscii(const String &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

constexpr char32_t notUtf8 = 0xFFFFFFFF;

// The code point that starts at s[*i], *i moved past it; notUtf8 (*i moved one byte on) for a
// byte that begins no well-formed sequence.
char32_t decodeAt(const String &s, std::size_t *i)
{
    const unsigned char lead = (unsigned char)s[*i];
    const int more = lead < 0x80 ? 0 : lead < 0xC2 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : -1;
    if (more < 0 || *i + std::size_t(more) >= s.size()) {
        ++*i;
        return notUtf8;
    }
    char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        const unsigned char b = (unsigned char)s[*i + std::size_t(k)];
        if ((b & 0xC0) != 0x80) {
            ++*i;
            return notUtf8;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return notUtf8;
    }
    *i += std::size_t(more) + 1;
    return cp;
}

void appendUtf8(char32_t cp, String *out)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | cp >> 6));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | cp >> 12));
        out->push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | cp >> 18));
        out->push_back(char(0x80 | (cp >> 12 & 0x3F)));
        out->push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The C library's Unicode character classes, which carry every script's simple case mappings;
// null where the system lacks them, and then only ASCII letters change case.
locale_t unicodeCType()
{
    static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return ctype;
}

char32_t simpleUpper(char32_t cp)
{
    if (cp < 0x80)
        return char32_t(asciiUpper(char(cp)));
    locale_t ctype = unicodeCType();
    return ctype ? char32_t(towupper_l(wint_t(cp), ctype)) : cp;
}

// The letter each case-insensitive comparison compares: the lower case of the upper case, so
// that every form of a letter meets (long s and "s", sharp s and its capital). The dotted
// capital I and the dotless small i are letters of their own.
char32_t folded(char32_t cp)
{
    if (cp == notUtf8)
        return 0xFFFD;
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    if (cp == 0x0130 || cp == 0x0131)
        return cp;
    locale_t ctype = unicodeCType();
    return ctype ? char32_t(towlower_l(towupper_l(wint_t(cp), ctype), ctype)) : cp;
}

// The letters whose upper case is more than one letter (sharp s becomes "SS", the ligatures
// their letters); every other letter has one.
struct MultiUpper {
    char32_t letter;
    char32_t upper[3];
};
constexpr MultiUpper multiUpper[] = {
    {0x00DF, {'S', 'S'}},        {0x0149, {0x02BC, 'N'}},     {0x01F0, {'J', 0x030C}},
    {0x0390, {0x0399, 0x0308, 0x0301}}, {0x03B0, {0x03A5, 0x0308, 0x0301}}, {0x0587, {0x0535, 0x0552}},
    {0x1E96, {'H', 0x0331}},     {0x1E97, {'T', 0x0308}},     {0x1E98, {'W', 0x030A}},
    {0x1E99, {'Y', 0x030A}},     {0x1E9A, {'A', 0x02BE}},     {0xFB00, {'F', 'F'}},
    {0xFB01, {'F', 'I'}},        {0xFB02, {'F', 'L'}},        {0xFB03, {'F', 'F', 'I'}},
    {0xFB04, {'F', 'F', 'L'}},   {0xFB05, {'S', 'T'}},        {0xFB06, {'S', 'T'}},
    {0xFB13, {0x0544, 0x0546}},  {0xFB14, {0x0544, 0x0535}},  {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},  {0xFB17, {0x0544, 0x053D}},
};
} // namespace

// Letters of every script are upper-cased; a text of ASCII alone takes the short way. Bytes
// that are not UTF-8 stay as they are.
String AnsiUpperCase(const String &s)
{
    String out;
    if (isAscii(s)) {
        out = s;
        for (char &c : out)
            c = asciiUpper(c);
        return out;
    }
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = decodeAt(s, &i);
        if (cp == notUtf8) {
            out.push_back(s[start]);
            continue;
        }
        auto multi = std::find_if(std::begin(multiUpper), std::end(multiUpper), [&](const MultiUpper &m) { return m.letter == cp; });
        if (multi == std::end(multiUpper)) {
            appendUtf8(simpleUpper(cp), &out);
            continue;
        }
        for (char32_t u : multi->upper)
            if (u)
                appendUtf8(u, &out);
    }
    return out;
}

// Texts compare letter by letter, each letter's case forms alike; a text of ASCII alone takes
// the short way.
int AnsiCompareText(const String &a, const String &b)
{
    if (!isAscii(a) || !isAscii(b)) {
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const char32_t x = folded(decodeAt(a, &i)), y = folded(decodeAt(b, &j));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return i < a.size() ? 1 : j < b.size() ? -1 : 0;
    }
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = asciiUpper(a[i]), y = asciiUpper(b[i]);
        if (x != y)
            return (unsigned char)x < (unsigned char)y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
