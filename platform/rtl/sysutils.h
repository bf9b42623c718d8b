#pragma once
// Run-time basics shared by every program: texts, exceptions and conversions.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

// Texts are UTF-8 byte strings (see charset.h for texts that are not valid UTF-8).
using String = std::string;

constexpr std::size_t ShortStringCapacity = 255;

// A short string: the text cut to its first 255 characters, never inside a character.
String ShortString(const String &s);

// Base of every failure the programs and the platform raise.
class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}
    virtual const char *className() const { return "Exception"; }
    const String &message() const { return message_; }
    void setMessage(const String &m) { message_ = m; }
    const char *what() const noexcept override { return message_.c_str(); }

private:
    String message_;
};

// The class name of an exception type, given as a template argument.
template <std::size_t N>
struct ClassName {
    char text[N];
    constexpr ClassName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// An exception class with its own class name, derived from Base.
template <ClassName Name, class Base = Exception>
class ExceptionOf : public Base {
public:
    using Base::Base;
    const char *className() const override { return Name.text; }
};

using EConvertError = ExceptionOf<"EConvertError">;
using EListError = ExceptionOf<"EListError">;
using EAbort = ExceptionOf<"EAbort">;
using EInOutError = ExceptionOf<"EInOutError">;
class EStreamError : public Exception {
public:
    using Exception::Exception;
    const char *className() const override { return "EStreamError"; }
};
using EFOpenError = ExceptionOf<"EFOpenError", EStreamError>;
using EFCreateError = ExceptionOf<"EFCreateError", EStreamError>;
using EReadError = ExceptionOf<"EReadError", EStreamError>;
using EResNotFound = ExceptionOf<"EResNotFound">;
using EOutOfMemory = ExceptionOf<"EOutOfMemory">;
using EInvalidOperation = ExceptionOf<"EInvalidOperation">;
// "Out of memory", the text of every exhausted-memory failure.
[[noreturn]] void OutOfMemoryError();

// One argument of Format: an integer, a floating-point number or a text.
struct TVarRec {
    TVarRec(int v) : value(std::int64_t(v)) {}
    TVarRec(unsigned v) : value(std::int64_t(v)) {}
    TVarRec(long v) : value(std::int64_t(v)) {}
    TVarRec(long long v) : value(std::int64_t(v)) {}
    TVarRec(unsigned long v) : value(std::int64_t(v)) {}
    TVarRec(double v) : value(v) {}
    TVarRec(const char *v) : value(String(v)) {}
    TVarRec(String v) : value(std::move(v)) {}
    std::variant<std::int64_t, double, String> value;
};

// Fills %s, %d, %g, %x (with optional -, width and .precision) and %% from args in order.
// A directive whose argument is missing or of the wrong kind raises EConvertError.
String Format(const String &fmt, std::initializer_list<TVarRec> args);

// Converts decimal or $-prefixed hexadecimal text with optional leading blanks and sign;
// raises EConvertError "'%s' is not a valid integer value" for anything else.
std::int32_t StrToInt(const String &s);
// Like StrToInt, but returns false instead of raising.
bool TryStrToInt(const String &s, std::int32_t &value);
String IntToStr(std::int64_t value);

// The part of a path after its last slash.
String ExtractFileName(const String &path);

// Case-insensitive comparison of two texts (letters of every script folded).
int AnsiCompareText(const String &a, const String &b);
String AnsiUpperCase(const String &s);
