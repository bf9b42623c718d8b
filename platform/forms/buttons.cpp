#include "buttons.h"

#include "menus.h"
#include "icons.h"
#include "qtstring.h"

#include <QJsonValue>
#include <QPushButton>
#include <QToolButton>

namespace {

const TRegisterClass<TSpeedButton> speedButtonClass(
    "TSpeedButton", "TControl",
    {Property<TSpeedButton>("Glyph",
                            [](TSpeedButton &b, const QJsonValue &v, TReader &r) { b.setGlyph(ReadPictureName(r, v)); }),
     Property("NumGlyphs", &TSpeedButton::setNumGlyphs, &TReader::integer),
     Property<TSpeedButton>("GroupIndex", [](TSpeedButton &, const QJsonValue &v, TReader &r) {
         if (r.integer(v) != 0)
             r.fail("speed buttons of this platform are plain push buttons");
     })});

const TRegisterClass<TBitBtn> bitBtnClass(
    "TBitBtn", "TButton",
    {Property<TBitBtn>("Kind",
                       [](TBitBtn &b, const QJsonValue &v, TReader &r) {
                           b.setKind(TBitBtnKind(r.enumeration(v, TBitBtnKindNames)));
                       }),
     Property<TBitBtn>("Glyph",
                       [](TBitBtn &b, const QJsonValue &v, TReader &r) { b.setGlyph(ReadPictureName(r, v)); }),
     Property("Margin", &TBitBtn::setMargin, &TReader::integer),
     Property("Spacing", &TBitBtn::setSpacing, &TReader::integer)});

} // namespace

// --- TSpeedButton ---

TSpeedButton::TSpeedButton(TComponent *owner) : TControl(owner, new QToolButton)
{
    button()->setAutoRaise(false);
    // A click leaves the keyboard focus where it was, so a command from the bar can still act on
    // the control being edited.
    button()->setFocusPolicy(Qt::NoFocus);
    button()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMouseClicks(false); // the button reports its own clicks
    QObject::connect(button(), &QToolButton::clicked, button(), [this] { Click(); });
    setBounds(0, 0, 25, 25);
    TrackApplicationHints();
}

QToolButton *TSpeedButton::button() const
{
    return static_cast<QToolButton *>(widget());
}

void TSpeedButton::setGlyph(const String &name)
{
    // The picture keeps its design size, 16 or 20 pixels, inside the button.
    QIcon icon = BuiltInIcon(name, name == "copy" || name == "paste" ? 16 : 20);
    // Recorded after the lookup, so a lookup that throws leaves the old name and picture in place.
    glyph_ = name;
    button()->setIcon(icon);
    // value(0) yields an invalid QSize for an icon without sizes, where indexing would read out of
    // range.
    button()->setIconSize(icon.availableSizes().value(0));
}

// The buttons show the hint bubble when the bar they sit on does.
void TSpeedButton::Loaded()
{
    TControl::Loaded();
    if (parent() && parent()->showHint())
        setShowHint(true);
}

void TSpeedButton::setTextValue(const String &text)
{
    TControl::setTextValue(text);
    button()->setText(toQt(text));
    button()->setToolButtonStyle(text.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::applyBounds()
{
    TControl::applyBounds();
    // Fixing the size keeps Qt from resizing the button to its own size hint when the icon or text
    // changes.
    button()->setFixedSize(width(), height());
}

// --- TBitBtn ---

TBitBtn::TBitBtn(TComponent *owner) : TButton(owner) {}

// bkCustom records the kind and touches nothing else. The other kinds overwrite caption and
// picture, so a different caption or glyph has to be set after the kind.
void TBitBtn::setKind(TBitBtnKind kind)
{
    kind_ = kind;
    if (kind == bkOK) {
        setCaption("OK");
        setGlyph("ok");
        setDefault(true);
        setModalResult(mrOk);
    } else if (kind == bkCancel) {
        setCaption("Cancel");
        setGlyph("cancel");
        setCancel(true);
        setModalResult(mrCancel);
    }
}

void TBitBtn::setGlyph(const String &name)
{
    QIcon icon = BuiltInIcon(name, 16);
    glyph_ = name;
    button()->setIcon(icon);
    button()->setIconSize(QSize(16, 16));
}
