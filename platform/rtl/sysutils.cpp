#include "sysutils.h"

#include "charset.h"
#include "qtstring.h"

#include <cctype>
#include <cstdio>
#include <limits>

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
            if (v > 0xFFFFFFFFull)
                return false;
        }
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
} // namespace

// Letters of every script are folded; a text of ASCII alone takes the short way.
String AnsiUpperCase(const String &s)
{
    if (!isAscii(s))
        return fromQt(toQt(s).toUpper());
    String out(s);
    for (char &c : out)
        c = asciiUpper(c);
    return out;
}

int AnsiCompareText(const String &a, const String &b)
{
    if (!isAscii(a) || !isAscii(b)) {
        int c = toQt(a).compare(toQt(b), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = asciiUpper(a[i]), y = asciiUpper(b[i]);
        if (x != y)
            return (unsigned char)x < (unsigned char)y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
