#include "gridheaders.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int indicatorWidth = 14;

// The glyphs are drawn, not taken from a font, so they look the same on every desktop.
void drawMarker(QPainter &p, const QRect &r, RowMarker marker, const QColor &color)
{
    QPointF c = QRectF(r).center();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.2));
    switch (marker) {
    case RowMarker::Current: {
        QPainterPath arrow;
        arrow.moveTo(c.x() - 2.5, c.y() - 4.5);
        arrow.lineTo(c.x() + 2.5, c.y());
        arrow.lineTo(c.x() - 2.5, c.y() + 4.5);
        arrow.closeSubpath();
        p.fillPath(arrow, color);
        break;
    }
    case RowMarker::Edit: // a text caret: the row is being edited
        p.drawLine(QPointF(c.x(), c.y() - 4.5), QPointF(c.x(), c.y() + 4.5));
        p.drawLine(QPointF(c.x() - 2.5, c.y() - 4.5), QPointF(c.x() + 2.5, c.y() - 4.5));
        p.drawLine(QPointF(c.x() - 2.5, c.y() + 4.5), QPointF(c.x() + 2.5, c.y() + 4.5));
        break;
    case RowMarker::Insert: // an asterisk: a new row
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(c);
            p.rotate(60.0 * i);
            p.drawLine(QPointF(0, -4), QPointF(0, 4));
            p.restore();
        }
        break;
    case RowMarker::None:
        break;
    }
}

} // namespace

// pressed is told the row whose indicator cell the user pressed.
IndicatorHeader::IndicatorHeader(QWidget *parent, std::function<RowMarker(int)> marker,
                                 std::function<void(int)> pressed)
    : QHeaderView(Qt::Vertical, parent), marker_(std::move(marker)), pressed_(std::move(pressed))
{
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

QSize IndicatorHeader::sizeHint() const
{
    return {indicatorWidth, QHeaderView::sizeHint().height()};
}

// Paints the section as a plain header cell, then the row's marker.
void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    painter->save();
    drawMarker(*painter, rect, marker_(logicalIndex), palette().color(QPalette::ButtonText));
    painter->restore();
}

void IndicatorHeader::mousePressEvent(QMouseEvent *event)
{
    int row = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        pressed_(row);
    event->accept();
}

TitleHeader::TitleHeader(QWidget *parent, std::function<void()> released)
    : QHeaderView(Qt::Horizontal, parent), released_(std::move(released))
{
    setHighlightSections(false);
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Resizes and drags take effect once the header has finished its own handling of the release.
void TitleHeader::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    released_();
}
