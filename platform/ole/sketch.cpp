// "Sketch": freehand strokes, kept in the stream "Strokes" and drawn with the mouse in place.
// Points are stored on a grid of 0..10000 in both directions, so the sketch scales with its
// container. Stream layout, little-endian: stroke count (uint32), then per stroke its point
// count (uint32) and the points as pairs of uint16.
#include "oleobject.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// The largest coordinate still fits the uint16 used in the stream, and both load and toGrid clamp
// to it.
constexpr int gridSize = 10000;
using Stroke = std::vector<QPoint>;

// Declared ahead because kind() calls it, while its body needs the complete TSketch for the
// factory.
const TOleKind &sketchKind();
class TSketchEditor;

class TSketch : public TOleObject {
public:
    const TOleKind &kind() const override { return sketchKind(); }
    QSize extent() const override { return {240, 160}; }

    void paint(QPainter &painter, const QRect &bounds) const override
    {
        painter.fillRect(bounds, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 128), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const Stroke &stroke : strokes_) {
            // front() needs a stroke that isn't empty. mousePressEvent starts each one with a
            // point, and load refuses a point count of zero.
            QPainterPath path(toScreen(stroke.front(), bounds));
            for (const QPoint &p : stroke)
                path.lineTo(toScreen(p, bounds));
            painter.drawPath(path);
        }
    }

    void save(TOleStorage &storage) const override
    {
        QByteArray out;
        // Shifting puts the low byte first whatever the machine's own byte order: 258 becomes 02
        // 01 00 00.
        auto put32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.append(char(v >> (8 * i)));
        };
        // Grid values are 0..10000, so two bytes hold them: 10000, hex 2710, becomes 10 27.
        auto put16 = [&out](int v) {
            out.append(char(v & 0xFF));
            out.append(char(v >> 8));
        };
        put32(std::uint32_t(strokes_.size()));
        for (const Stroke &stroke : strokes_) {
            put32(std::uint32_t(stroke.size()));
            for (const QPoint &p : stroke) {
                put16(p.x());
                put16(p.y());
            }
        }
        storage.streams["Strokes"] = out;
    }

    // Every count is checked against the bytes that are left, so a bad count fails cleanly.
    void load(const TOleStorage &storage) override
    {
        auto it = storage.streams.find("Strokes");
        if (it == storage.streams.end())
            throw EBolero("A sketch without its strokes");
        const auto *in = reinterpret_cast<const unsigned char *>(it->second.constData());
        std::size_t size = std::size_t(it->second.size()), at = 0;
        // The subtraction can't wrap below zero, because at advances only after its bytes were
        // found present. The loop starts from the highest byte, so 2C 01 gives 1 * 256 + 44 = 300.
        auto get = [&](int bytes) -> std::uint32_t {
            if (size - at < std::size_t(bytes))
                throw EBolero("The sketch's strokes are cut short");
            std::uint32_t v = 0;
            for (int i = bytes - 1; i >= 0; --i)
                v = (v << 8) | in[at + std::size_t(i)];
            at += std::size_t(bytes);
            return v;
        };
        std::vector<Stroke> strokes;
        std::uint32_t count = get(4);
        for (std::uint32_t s = 0; s < count; ++s) {
            std::uint32_t points = get(4);
            // A point takes four bytes, so 9 bytes left allow at most 2 points. Dividing the rest
            // instead of multiplying the count keeps a huge count from overflowing.
            if (points == 0 || points > (size - at) / 4)
                throw EBolero("The sketch's strokes are cut short");
            Stroke stroke;
            for (std::uint32_t i = 0; i < points; ++i) {
                // Declarators in one declaration are evaluated left to right, so x is read before
                // y. As arguments of one call their order would be open.
                int x = int(get(2)), y = int(get(2));
                stroke.push_back({std::min(x, gridSize), std::min(y, gridSize)});
            }
            strokes.push_back(std::move(stroke));
        }
        // Replaced only after the whole stream was read, so an exception above leaves the former
        // strokes in place.
        strokes_ = std::move(strokes);
    }

    QWidget *createEditor(QWidget *parent) override;

    String plainText() const override { return Format("Sketch of %d strokes", {int(strokes_.size())}); }

    // Maps 0 to the first pixel and 10000 to the last: in bounds 241 wide, 5000 lies 120 right of
    // the left edge. Dividing as double keeps fractions of a pixel.
    static QPointF toScreen(const QPoint &p, const QRect &bounds)
    {
        return {bounds.left() + p.x() * (bounds.width() - 1) / double(gridSize),
                bounds.top() + p.y() * (bounds.height() - 1) / double(gridSize)};
    }
    static QPoint toGrid(const QPoint &p, const QSize &size)
    {
        // Reverses toScreen for a widget: in a width of 101, pixel 50 gives 50 * 10000 / 100 =
        // 5000. A drag can leave the widget, hence the clamp, and a width of 1 divides by 1
        // instead of 0.
        auto scale = [](int v, int extent) { return std::clamp(v * gridSize / std::max(extent - 1, 1), 0, gridSize); };
        return {scale(p.x(), size.width()), scale(p.y(), size.height())};
    }

    std::vector<Stroke> strokes_;

private:
    friend class TSketchEditor;
};

// The in-place editor: each press, drag and release of the left button adds one stroke.
class TSketchEditor : public QWidget {
public:
    TSketchEditor(TSketch &sketch, QWidget *parent) : QWidget(parent), sketch_(sketch)
    {
        setCursor(Qt::CrossCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        sketch_.paint(painter, rect());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The stroke goes straight into the sketch, so a click without a drag already leaves one
        // point there.
        sketch_.strokes_.push_back({TSketch::toGrid(e->position().toPoint(), size())});
        drawing_ = true;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!drawing_)
            return;
        // back() is valid here because drawing_ is set only after a press has added a stroke.
        sketch_.strokes_.back().push_back(TSketch::toGrid(e->position().toPoint(), size()));
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Releasing another button during a drag leaves the stroke going.
        if (!drawing_ || e->button() != Qt::LeftButton)
            return;
        drawing_ = false;
        sketch_.reportStatus(Format("Sketch: %d strokes", {int(sketch_.strokes_.size())}));
        // Reported once per finished stroke, not for each point of the drag.
        sketch_.changed();
        update();
    }

private:
    TSketch &sketch_;
    bool drawing_ = false;
};

// Defined down here because TSketchEditor must be complete to be created. The editor keeps a
// reference to this sketch, which must outlive it.
QWidget *TSketch::createEditor(QWidget *parent)
{
    reportStatus("Sketch: draw with the mouse; Esc ends editing");
    return new TSketchEditor(*this, parent);
}

// The static is built once, on the first call, so every sketch returns the same object and kinds
// can be compared by address.
const TOleKind &sketchKind()
{
    static const TOleKind kind("Sketch",
                               {0x3b, 0x90, 0x6d, 0x27, 0x12, 0xc4, 0x4f, 0x8e, 0xa3, 0x05, 0x6e, 0x9d, 0x4b, 0x27,
                                0xe0, 0x02},
                               [] { return std::make_unique<TSketch>(); });
    return kind;
}

// Known to the registry as soon as the library is loaded.
const TOleKind &registered = sketchKind();

} // namespace
