#include "charset.h"

#include <array>
#include <cstdint>

namespace {

// Windows-1252 bytes 80 to 9F. The five bytes that the set leaves undefined stand for the
// control characters of the same number, as the system's own conversion has it.
constexpr std::array<char16_t, 32> ansiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at s[i], or 0 when none starts there.
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? std::uint8_t(s[i + k]) : 0u; };
    const unsigned c = byte(0);
    if (c < 0x80)
        return 1;
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        unsigned b = byte(k);
        return b >= lo && b <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // E0 needs A0.. (no overlong forms), ED at most 9F (no surrogates).
        bool second = c == 0xE0 ? cont(1, 0xA0) : c == 0xED ? cont(1, 0x80, 0x9F) : cont(1);
        return second && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        bool second = c == 0xF0 ? cont(1, 0x90) : c == 0xF4 ? cont(1, 0x80, 0x8F) : cont(1);
        return second && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point of the valid sequence of n bytes at s[i].
char32_t decode(std::string_view s, std::size_t i, std::size_t n)
{
    static constexpr unsigned leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = std::uint8_t(s[i]) & leadMask[n];
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (std::uint8_t(s[i + k]) & 0x3F);
    return c;
}

char ansiByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t k = 0; k < ansiHigh.size(); ++k)
        if (ansiHigh[k] == c)
            return char(0x80 + k);
    return '?';
}

} // namespace

bool IsUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::size_t CharLength(std::string_view s)
{
    std::size_t count = 0, i = 0;
    for (; i < s.size(); ++count) {
        std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return s.size(); // not UTF-8: one character a byte
        i += n;
    }
    return count;
}

std::string LeftChars(const std::string &s, std::size_t count)
{
    if (s.size() <= count)
        return s; // no more characters than bytes
    std::size_t i = 0;
    for (std::size_t taken = 0; i < s.size() && taken < count; ++taken) {
        std::size_t n = sequenceLength(s, i);
        if (n == 0)
            return s.substr(0, count); // not UTF-8: one character a byte
        i += n;
    }
    if (!IsUtf8(std::string_view(s).substr(i)))
        return s.substr(0, count);
    return s.substr(0, i);
}

std::string AnsiToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        std::uint8_t c = std::uint8_t(b);
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? char32_t(ansiHigh[c - 0x80]) : char32_t(c));
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view text)
{
    if (!IsUtf8(text))
        return std::string(text); // already one byte a character
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequenceLength(text, i);
        out += ansiByte(decode(text, i, n));
        i += n;
    }
    return out;
}
