#include "extctrls.h"

#include "qtstring.h"

#include <QJsonValue>
#include <QPainter>
#include <QWidget>
#include <qdrawutil.h>

// Draws a panel: its outer bevel, its border, its inner bevel, then the caption.
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(TPanel *panel) : panel_(panel) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QRect r = rect();
        // Draws one frame and shrinks r by its width, so whatever follows lies inside it; bvNone
        // takes no room. For a 185 by 41 panel with a raised outer bevel of 1, a border of 3 and
        // no inner bevel, the caption gets 177 by 33.
        auto bevel = [&](TPanelBevel kind) {
            if (kind == bvNone)
                return;
            qDrawShadePanel(&painter, r, palette(), kind == bvLowered, panel_->bevelWidth_);
            r.adjust(panel_->bevelWidth_, panel_->bevelWidth_, -panel_->bevelWidth_, -panel_->bevelWidth_);
        };
        bevel(panel_->bevelOuter_);
        r.adjust(panel_->borderWidth_, panel_->borderWidth_, -panel_->borderWidth_, -panel_->borderWidth_);
        bevel(panel_->bevelInner_);
        Qt::Alignment h = panel_->alignment_ == taCenter         ? Qt::AlignHCenter
                          : panel_->alignment_ == taRightJustify ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r, int(h | Qt::AlignVCenter | Qt::TextShowMnemonic), toQt(panel_->caption()));
    }

private:
    TPanel *panel_;
};

namespace {

const TRegisterClass<TPanel> panelClass(
    "TPanel", "TWinControl",
    {Property<TPanel>("BevelInner",
                      [](TPanel &p, const QJsonValue &v, TReader &r) {
                          p.setBevelInner(TPanelBevel(r.enumeration(v, TPanelBevelNames)));
                      }),
     Property<TPanel>("BevelOuter",
                      [](TPanel &p, const QJsonValue &v, TReader &r) {
                          p.setBevelOuter(TPanelBevel(r.enumeration(v, TPanelBevelNames)));
                      }),
     Property("BevelWidth", &TPanel::setBevelWidth, &TReader::integer),
     Property("BorderWidth", &TPanel::setBorderWidth, &TReader::integer),
     Property<TPanel>("Alignment", [](TPanel &p, const QJsonValue &v, TReader &r) {
         p.setAlignment(TAlignment(r.enumeration(v, TAlignmentNames)));
     })});

} // namespace

// The widget receives this before the panel is built, so its constructor may only store the
// pointer; the settings are first read when it paints.
TPanel::TPanel(TComponent *owner) : TWinControl(owner, new PanelWidget(this))
{
    setBounds(0, 0, 185, 41);
}

void TPanel::setBevelInner(TPanelBevel bevel)
{
    bevelInner_ = bevel;
    widget()->update();
}

void TPanel::setBevelOuter(TPanelBevel bevel)
{
    bevelOuter_ = bevel;
    widget()->update();
}

void TPanel::setBevelWidth(int width)
{
    // At least 1, so a bevel is turned off with bvNone and not with a width of 0.
    bevelWidth_ = std::max(width, 1);
    widget()->update();
}

void TPanel::setBorderWidth(int width)
{
    // A negative border would grow the caption's area instead of shrinking it.
    borderWidth_ = std::max(width, 0);
    widget()->update();
}

void TPanel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    widget()->update();
}

void TPanel::setTextValue(const String &text)
{
    TWinControl::setTextValue(text);
    widget()->update();
}
