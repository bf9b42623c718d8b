// The object layer's benchmarks: painting a sketch of a million points, the cost that each
// open, tile, activation and repaint of its window pays.
#include "oleobject.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// A sketch of one stroke of the given number of points, a random walk of about a pixel a
// step at the size it is shown, as a long drag of the mouse leaves it.
std::unique_ptr<TOleObject> sketchOf(std::uint32_t points)
{
    QByteArray strokes;
    auto put32 = [&strokes](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            strokes.append(char(v >> (8 * i)));
    };
    put32(1);
    put32(points);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-40, 40);
    int x = 5000, y = 5000;
    for (std::uint32_t i = 0; i < points; ++i) {
        x = std::clamp(x + step(random), 0, 10000);
        y = std::clamp(y + step(random), 0, 10000);
        for (int v : {x, y}) {
            strokes.append(char(v & 0xFF));
            strokes.append(char(v >> 8));
        }
    }
    TOleStorage storage;
    storage.classId = TOleKind::findByName("Sketch")->classId();
    storage.streams["Strokes"] = strokes;
    return TOleKind::createFrom(storage);
}

// A paint at a new size each time: the window was just opened, tiled or resized.
void SketchPaintNewSize(benchmark::State &state)
{
    std::unique_ptr<TOleObject> sketch = sketchOf(std::uint32_t(state.range(0)));
    QImage window(1024, 768, QImage::Format_ARGB32_Premultiplied);
    int width = 640;
    for (auto _ : state) {
        QPainter painter(&window);
        sketch->paint(painter, QRect(0, 0, width, 480));
        width = width == 640 ? 641 : 640;
    }
}
BENCHMARK(SketchPaintNewSize)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

// A paint at the size painted before: the window was uncovered or activated.
void SketchPaintAgain(benchmark::State &state)
{
    std::unique_ptr<TOleObject> sketch = sketchOf(std::uint32_t(state.range(0)));
    QImage window(1024, 768, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&window);
        sketch->paint(painter, QRect(0, 0, 640, 480)); // the first paint draws the strokes
    }
    for (auto _ : state) {
        QPainter painter(&window);
        sketch->paint(painter, QRect(0, 0, 640, 480));
    }
}
BENCHMARK(SketchPaintAgain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Reading the object from its storage, as Open does.
void SketchLoad(benchmark::State &state)
{
    std::unique_ptr<TOleObject> sketch = sketchOf(std::uint32_t(state.range(0)));
    TOleStorage storage = sketch->storage();
    for (auto _ : state)
        benchmark::DoNotOptimize(TOleKind::createFrom(storage));
}
BENCHMARK(SketchLoad)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
