#pragma once
// Character counts of texts and the Windows-1252 set of byte formats with one byte a character.
#include <string>
#include <string_view>

// Texts are UTF-8. A text that is not valid UTF-8 (bytes another program stored) is taken as
// Windows-1252, one character a byte, wherever it is shown, counted or cut.

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view s);
// The number of characters (code points) of the text.
std::size_t CharLength(std::string_view s);
// The first count characters of the text, never cut inside a character.
std::string LeftChars(const std::string &s, std::size_t count);
// Windows-1252 bytes as UTF-8.
std::string AnsiToUtf8(std::string_view bytes);
// The text in Windows-1252, one byte a character; a character outside that set becomes '?'.
std::string Utf8ToAnsi(std::string_view text);
