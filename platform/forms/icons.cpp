#include "icons.h"

#include <QJsonValue>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>

namespace {

// Each picture is drawn on a 20 x 20 grid and scaled to the size asked for.
using Drawing = std::function<void(QPainter &)>;

// The text lines start 3 units below the top and keep 2 units from the sides. For the first sheet
// of "copy", with top 1 and bottom 13, they fall at y = 4, 6.5, 9 and 11.5; the next, 14, is past
// the limit of 12.
void page(QPainter &p, QRectF r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    for (double y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(QPen(QColor(0, 0, 160), 1.6));
    p.drawLine(from, to);
    // d points along the arrow with length 1 and n is d turned a quarter, which makes the head 3
    // long and 4 wide. The divisor is at least 1, so equal end points do not divide by zero. From
    // (7, 12) to (14, 12) the head's corners are (14, 12), (11, 14) and (11, 10).
    QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    QPointF n(-d.y(), d.x());
    p.setBrush(QColor(0, 0, 160));
    p.drawPolygon(QPolygonF({to, to - d * 3 + n * 2, to - d * 3 - n * 2}));
}

const std::map<String, Drawing> &drawings()
{
    // Built on the first call and kept, so iterators from separate calls belong to the same map
    // and can be compared.
    static const std::map<String, Drawing> all = {
        {"open",
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(230, 200, 80));
             p.drawPolygon(QPolygonF({{1, 5}, {6, 5}, {8, 7}, {16, 7}, {16, 17}, {1, 17}}));
             p.setBrush(QColor(250, 225, 120));
             p.drawPolygon(QPolygonF({{4, 10}, {19, 10}, {16, 17}, {1, 17}}));
         }},
        {"save",
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(40, 40, 120));
             p.drawRect(QRectF(2, 2, 16, 16));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(5, 2, 10, 7));
             p.setBrush(QColor(190, 190, 190));
             p.drawRect(QRectF(6, 12, 8, 6));
             p.setBrush(QColor(40, 40, 120));
             p.drawRect(QRectF(8, 13, 2, 4));
         }},
        {"copy",
         [](QPainter &p) {
             page(p, QRectF(1, 1, 9, 12));
             page(p, QRectF(10, 7, 9, 12));
             arrow(p, QPointF(6, 14), QPointF(12, 5));
         }},
        {"paste",
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(160, 110, 50));
             p.drawRect(QRectF(1, 3, 11, 15));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(4, 1, 5, 4));
             page(p, QRectF(11, 8, 8, 11));
             arrow(p, QPointF(7, 12), QPointF(14, 12));
         }},
        {"exit",
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(90, 90, 90));
             p.drawRect(QRectF(4, 1, 12, 18));
             p.setBrush(QColor(170, 110, 50));
             p.drawPolygon(QPolygonF({{4, 1}, {11, 3}, {11, 19}, {4, 19}}));
             p.setBrush(QColor(240, 210, 60));
             p.drawEllipse(QPointF(9.5, 11), 1, 1);
         }},
        {"ok",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({{3, 11}, {8, 16}, {17, 4}}));
         }},
        {"cancel",
         [](QPainter &p) {
             p.setPen(QPen(QColor(192, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(4, 4), QPointF(16, 16));
             p.drawLine(QPointF(16, 4), QPointF(4, 16));
         }},
        {"docbinder",
         [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1, 1, 12, 10));
             p.setBrush(QColor(0, 0, 128));
             p.drawRect(QRectF(1, 1, 12, 2.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(6, 7, 13, 12));
             p.setBrush(QColor(0, 0, 128));
             p.drawRect(QRectF(6, 7, 13, 2.5));
             QFont f("DejaVu Sans");
             // Measured in grid units, so the text scales with the painter: 5 becomes 8 pixels in
             // a 32-pixel picture.
             f.setPixelSize(5);
             f.setBold(true);
             p.setFont(f);
             p.setPen(QColor(220, 0, 0));
             p.drawText(QRectF(6, 10, 13, 9), Qt::AlignCenter, "OLE");
         }},
    };
    return all;
}

QPixmap render(const Drawing &draw, int size, bool greyed)
{
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents, and the parts no drawing covers must let the
    // button show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 20.0, size / 20.0);
    draw(p);
    // Painting has to end before the pixmap is returned or converted to an image.
    p.end();
    if (!greyed)
        return pixmap;
    // The disabled image: the picture's outline in grey, as an etched button face shows it.
    QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Squeezes the brightness 0..255 into the pale range 128..213: black becomes 128 and
            // white 213. The alpha is carried over, so the background stays transparent and the
            // smoothed edges stay soft.
            int grey = 128 + qGray(c.rgb()) / 3;
            image.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
        }
    return QPixmap::fromImage(image);
}

} // namespace

QIcon BuiltInIcon(const String &name, int size)
{
    auto it = drawings().find(name);
    if (it == drawings().end())
        throw EConvertError("Unknown picture '" + name + "'");
    QIcon icon;
    icon.addPixmap(render(it->second, size, false), QIcon::Normal);
    icon.addPixmap(render(it->second, size, true), QIcon::Disabled);
    return icon;
}

QIcon ProgramIcon(const String &programName)
{
    auto it = drawings().find(programName);
    QIcon icon;
    if (it != drawings().end())
        for (int size : {16, 32, 48})
            icon.addPixmap(render(it->second, size, false));
    return icon;
}

String ReadPictureName(TReader &reader, const QJsonValue &value)
{
    String name = reader.string(value);
    if (drawings().find(name) == drawings().end())
        reader.fail("unknown picture '" + name + "'");
    return name;
}
