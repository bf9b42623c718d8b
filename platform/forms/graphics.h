#pragma once
// Colours, fonts and cursors as form files and programs name them.
#include "classes.h"

#include <QColor>
#include <QFont>
#include <cstdint>
#include <functional>

using TColor = std::int32_t;
// System colours carry the high bit and the index of the desktop's colour role.
constexpr TColor clScrollBar = TColor(0x80000000), clBackground = TColor(0x80000001),
                 clActiveCaption = TColor(0x80000002), clInactiveCaption = TColor(0x80000003),
                 clMenu = TColor(0x80000004), clWindow = TColor(0x80000005), clWindowFrame = TColor(0x80000006),
                 clMenuText = TColor(0x80000007), clWindowText = TColor(0x80000008),
                 clCaptionText = TColor(0x80000009), clActiveBorder = TColor(0x8000000A),
                 clInactiveBorder = TColor(0x8000000B), clAppWorkSpace = TColor(0x8000000C),
                 clHighlight = TColor(0x8000000D), clHighlightText = TColor(0x8000000E),
                 clBtnFace = TColor(0x8000000F), clBtnShadow = TColor(0x80000010), clGrayText = TColor(0x80000011),
                 clBtnText = TColor(0x80000012), clInactiveCaptionText = TColor(0x80000013),
                 clBtnHighlight = TColor(0x80000014);
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

// The colour as the desktop shows it (system colours from the application palette).
QColor ColorToQColor(TColor color);

// Screen cursors; negative numbers are the built-in shapes.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -5,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15;
// The Qt shape of a built-in cursor; crDefault maps to the arrow.
Qt::CursorShape CursorToShape(TCursor cursor);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
inline const std::vector<String> TFontStyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
using TFontStyles = unsigned; // a bit per TFontStyle

// A control's font: face name, height in pixels (negative: character height), colour, style.
class TFont : public TObject {
public:
    TFont();
    const String &name() const { return name_; }
    void setName(const String &name);
    int height() const { return height_; }
    void setHeight(int height);
    // Size in points at 96 pixels per inch.
    int size() const;
    void setSize(int points);
    TColor color() const { return color_; }
    void setColor(TColor color);
    TFontStyles style() const { return style_; }
    void setStyle(TFontStyles style);
    void assign(const TFont &other);
    // Told after every change.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // The desktop font this one maps to.
    QFont toQFont() const;

private:
    void changed();
    String name_ = "System";
    int height_ = -13;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    std::function<void()> onChange_;
};

// Form-file readers for the nested and named values of the controls' properties.
namespace FormValues {
// A colour given by name ("clWindowText") or as a number.
TColor color(TReader &r, const QJsonValue &v);
// A font given as an object {"Name", "Height", "Size", "Color", "Style"}.
void font(TReader &r, const QJsonValue &v, TFont &font);
// An object of named values; each key must be one of setters', read by its setter.
void group(TReader &r, const QJsonValue &v,
           const std::vector<std::pair<String, std::function<void(const QJsonValue &)>>> &setters);
} // namespace FormValues
