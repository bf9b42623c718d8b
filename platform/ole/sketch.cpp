// "Sketch": freehand strokes, kept in the stream "Strokes" and drawn with the mouse in place.
// Points are stored on a grid of 0..10000 in both directions, so the sketch scales with its
// container. Stream layout, little-endian: stroke count (uint32), then per stroke its point
// count (uint32) and the points as pairs of uint16.
#include "oleobject.h"

#include <QMouseEvent>
#include <QPainter>
#include <QImage>
#include <QWidget>
#include <cmath>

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

    // Draws the strokes from a picture of them at the bounds' size, made once per size and
    // content: painting costs a copy of the pixels, whatever the number of points.
    void paint(QPainter &painter, const QRect &bounds) const override
    {
        if (bounds.isEmpty())
            return;
        if (picture_.size() != bounds.size())
            render(bounds.size());
        painter.drawImage(bounds.topLeft(), picture_);
    }

    // The picture follows the strokes: a new point draws only its own segment into it.
    void pointAdded() const
    {
        if (picture_.isNull())
            return;
        const Stroke &stroke = strokes_.back();
        Pen pen(picture_);
        if (stroke.size() == 1)
            pen.dot(pen.pixelOf(stroke.front()));
        else
            pen.line(pen.pixelOf(stroke[stroke.size() - 2]), pen.pixelOf(stroke.back()));
    }
    // A stroke that ended where it began is a dot.
    void strokeEnded() const
    {
        if (!picture_.isNull() && strokes_.back().size() == 1)
            Pen(picture_).spot(Pen(picture_).pixelOf(strokes_.back().front()));
    }
    void contentReplaced() const { picture_ = QImage(); }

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
            if (points == 0 || points > (size - at) / 4)
                throw EBolero("The sketch's strokes are cut short");
            Stroke stroke;
            for (std::uint32_t i = 0; i < points; ++i) {
                int x = int(get(2)), y = int(get(2));
                stroke.push_back({std::min(x, gridSize), std::min(y, gridSize)});
            }
            strokes.push_back(std::move(stroke));
        }
        strokes_ = std::move(strokes);
        contentReplaced();
    }

    QWidget *createEditor(QWidget *parent) override;

    String plainText() const override { return "Sketch of " + strokeCount(); }

    // "1 stroke", "n strokes".
    String strokeCount() const
    {
        return strokes_.size() == 1 ? String("1 stroke") : Format("%d strokes", {int(strokes_.size())});
    }

    // Draws into the picture's pixels at its resolution: each point is a pixel there, each
    // segment a line of a pen two pixels wide, without the toolkit's path filling, whose cost
    // grows much faster than the points of a long stroke that crosses itself.
    class Pen {
    public:
        explicit Pen(QImage &picture)
            : bits_(reinterpret_cast<QRgb *>(picture.bits())), stride_(picture.bytesPerLine() / 4),
              width_(picture.width()), height_(picture.height())
        {
        }
        QPoint pixelOf(const QPoint &p) const
        {
            return {int(std::lround(p.x() * (width_ - 1) / double(gridSize))),
                    int(std::lround(p.y() * (height_ - 1) / double(gridSize)))};
        }
        // The pen's mark at a pixel: two by two pixels, clipped to the picture.
        void dot(const QPoint &at)
        {
            for (int y = at.y(); y <= at.y() + 1; ++y)
                for (int x = at.x(); x <= at.x() + 1; ++x)
                    if (x >= 0 && y >= 0 && x < width_ && y < height_)
                        bits_[std::ptrdiff_t(y) * stride_ + x] = ink;
        }
        // A click without a drag: a round dot twice the pen's width across.
        void spot(const QPoint &at)
        {
            for (int y = -1; y <= 2; ++y)
                for (int x = -1; x <= 2; ++x)
                    if ((x != -1 && x != 2) || (y != -1 && y != 2)) // the corners stay white
                        if (int px = at.x() + x, py = at.y() + y; px >= 0 && py >= 0 && px < width_ && py < height_)
                            bits_[std::ptrdiff_t(py) * stride_ + px] = ink;
        }
        void line(const QPoint &from, const QPoint &to)
        {
            int dx = to.x() - from.x(), dy = to.y() - from.y();
            int steps = std::max(std::abs(dx), std::abs(dy));
            for (int i = 1; i <= steps; ++i)
                dot({from.x() + (dx * i + (dx >= 0 ? steps : -steps) / 2) / steps,
                     from.y() + (dy * i + (dy >= 0 ? steps : -steps) / 2) / steps});
            if (steps == 0)
                dot(from);
        }

    private:
        static constexpr QRgb ink = 0xFF000080; // navy
        QRgb *bits_;
        std::ptrdiff_t stride_;
        int width_, height_;
    };

    // The strokes at size: a stroke of one point is a dot, each other one a line through its
    // points, of which those on the pixel of the one before add nothing.
    void render(const QSize &size) const
    {
        picture_ = QImage(size, QImage::Format_RGB32);
        picture_.fill(Qt::white);
        Pen pen(picture_);
        for (const Stroke &stroke : strokes_) {
            QPoint last = pen.pixelOf(stroke.front());
            if (stroke.size() == 1) {
                pen.spot(last);
                continue;
            }
            pen.dot(last);
            for (const QPoint &p : stroke)
                if (QPoint pixel = pen.pixelOf(p); pixel != last) {
                    pen.line(last, pixel);
                    last = pixel;
                }
        }
    }

    static QPoint toGrid(const QPoint &p, const QSize &size)
    {
        auto scale = [](int v, int extent) { return std::clamp(v * gridSize / std::max(extent - 1, 1), 0, gridSize); };
        return {scale(p.x(), size.width()), scale(p.y(), size.height())};
    }

    std::vector<Stroke> strokes_;

private:
    friend class TSketchEditor;
    mutable QImage picture_; // the strokes at the size last painted; null when out of date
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
    // Each point repaints only the few pixels around its segment.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        if (sketch_.picture_.size() != size())
            sketch_.render(size());
        sketch_.strokes_.push_back({TSketch::toGrid(e->position().toPoint(), size())});
        sketch_.pointAdded();
        last_ = e->position().toPoint();
        update(around(last_, last_));
        drawing_ = true;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!drawing_)
            return;
        QPoint at = e->position().toPoint();
        sketch_.strokes_.back().push_back(TSketch::toGrid(at, size()));
        sketch_.pointAdded();
        update(around(last_, at));
        last_ = at;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!drawing_ || e->button() != Qt::LeftButton)
            return;
        drawing_ = false;
        sketch_.strokeEnded();
        sketch_.reportStatus("Sketch: " + sketch_.strokeCount());
        sketch_.changed();
        update();
    }

private:
    static QRect around(const QPoint &a, const QPoint &b) { return QRect(a, b).normalized().adjusted(-3, -3, 3, 3); }

    TSketch &sketch_;
    bool drawing_ = false;
    QPoint last_;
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
