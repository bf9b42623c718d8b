#include "graphics.h"

#include "qtstring.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPalette>
#include <cstdlib>

namespace {

const std::vector<std::pair<String, TColor>> &colorNames()
{
    static const std::vector<std::pair<String, TColor>> names = {
        {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
        {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
        {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
        {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite}};
    return names;
}

QPalette::ColorRole systemRole(TColor color)
{
    // Several system colours share one palette role, so the step cannot be turned round: clWindow
    // and clMenu both give Base.
    switch (color) {
    case clWindow: case clMenu: case clScrollBar: return QPalette::Base;
    case clWindowText: case clMenuText: case clCaptionText: return QPalette::Text;
    case clHighlight: return QPalette::Highlight;
    case clHighlightText: return QPalette::HighlightedText;
    case clBtnText: return QPalette::ButtonText;
    case clBtnShadow: return QPalette::Dark;
    case clBtnHighlight: return QPalette::Light;
    case clGrayText: return QPalette::PlaceholderText;
    case clWindowFrame: case clActiveBorder: case clInactiveBorder: return QPalette::Mid;
    default: return QPalette::Window; // the faces of buttons, panels and dialogs
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    // The palette is consulted on each call, so a system colour follows a changed application
    // palette, while a plain 0xFF8000 gives red 0, green 128, blue 255.
    if (color < 0)
        return QGuiApplication::palette().color(systemRole(color));
    // Stored as blue, green, red from the high byte down.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

Qt::CursorShape CursorToShape(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSize: return Qt::SizeAllCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    default: return Qt::ArrowCursor;
    }
}

// --- TFont ---

TFont::TFont() = default;

void TFont::setName(const String &name)
{
    // An equal name is dropped silently, so onChange_ runs only for real changes; the other
    // setters do likewise.
    if (name != name_) {
        name_ = name;
        changed();
    }
}

void TFont::setHeight(int height)
{
    if (height != height_) {
        height_ = height;
        changed();
    }
}

int TFont::size() const
{
    return -height_ * 72 / 96;
}

void TFont::setSize(int points)
{
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points gives -804 / 72, truncated to
    // -11. The negative sign marks a character height, which toQFont uses without scaling.
    setHeight(-(points * 96 + 36) / 72);
}

void TFont::setColor(TColor color)
{
    if (color != color_) {
        color_ = color;
        changed();
    }
}

void TFont::setStyle(TFontStyles style)
{
    if (style != style_) {
        style_ = style;
        changed();
    }
}

void TFont::assign(const TFont &other)
{
    // onChange_ is not copied, so this font keeps its own listener, which hears of the whole
    // assignment once, even if nothing differed.
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    changed();
}

void TFont::changed()
{
    if (onChange_)
        onChange_();
}

// The old desktop faces ("System", "MS Sans Serif") become Liberation Sans, whose letters are
// as wide as the originals' or a little narrower, so that designed layouts fit (the desktop's
// sans-serif, often wider, when it is missing); any other name is asked for as is, falling
// back to sans-serif. The height is in pixels.
QFont TFont::toQFont() const
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (AnsiCompareText(name_, "System") == 0 || AnsiCompareText(name_, "MS Sans Serif") == 0) {
        f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), f.family()});
    } else {
        f.setFamily(toQt(name_));
        f.setStyleHint(QFont::SansSerif);
    }
    // A positive height counts the internal leading too; take the usual 80% as character height.
    int pixels = height_ < 0 ? -height_ : height_ * 4 / 5;
    f.setPixelSize(std::max(pixels, 1));
    f.setBold(style_ & (1u << fsBold));
    f.setItalic(style_ & (1u << fsItalic));
    f.setUnderline(style_ & (1u << fsUnderline));
    f.setStrikeOut(style_ & (1u << fsStrikeOut));
    return f;
}

// --- form-file values ---

TColor FormValues::color(TReader &r, const QJsonValue &v)
{
    // Goes through a 64-bit integer because a colour written as a number above 2147483647 would
    // not fit a direct conversion from double to a 32-bit int.
    if (v.isDouble())
        return TColor(std::int64_t(v.toDouble()));
    String name = r.string(v);
    for (const auto &[n, c] : colorNames())
        if (n == name)
            return c;
    r.fail("unknown colour '" + name + "'");
}

void FormValues::group(TReader &r, const QJsonValue &v,
                       const std::vector<std::pair<String, std::function<void(const QJsonValue &)>>> &setters)
{
    if (!v.isObject())
        r.fail("an object of values was expected");
    QJsonObject object = v.toObject();
    // Values apply one at a time, so those read before an unknown key stay set when fail is
    // called; keys that are absent leave their settings alone.
    for (auto it = object.begin(); it != object.end(); ++it) {
        String key = fromQt(it.key());
        auto setter = std::find_if(setters.begin(), setters.end(), [&](const auto &s) { return s.first == key; });
        if (setter == setters.end())
            r.fail("unknown value '" + key + "'");
        setter->second(it.value());
    }
}

void FormValues::font(TReader &r, const QJsonValue &v, TFont &font)
{
    group(r, v,
          {{"Name", [&](const QJsonValue &x) { font.setName(r.string(x)); }},
           {"Height", [&](const QJsonValue &x) { font.setHeight(r.integer(x)); }},
           {"Size", [&](const QJsonValue &x) { font.setSize(r.integer(x)); }},
           {"Color", [&](const QJsonValue &x) { font.setColor(color(r, x)); }},
           {"Style", [&](const QJsonValue &x) {
                font.setStyle(r.set(x, TFontStyleNames));
            }}});
}
