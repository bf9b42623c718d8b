#include "positionbar.h"

#include "controls.h"
#include "dataset.h"

namespace {

constexpr int top = 0, middle = 1, bottom = 2;

int zoneOf(const TDataSet *ds)
{
    if (!ds || ds->bof())
        return top;
    return ds->eof() ? bottom : middle;
}

} // namespace

PositionBar::PositionBar(QWidget *parent, std::function<TDataSet *()> dataSet, std::function<int()> pageRows)
    : QScrollBar(Qt::Vertical, parent), dataSet_(std::move(dataSet)), pageRows_(std::move(pageRows))
{
    setRange(top, bottom);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { act(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { released(); });
    showPosition();
}

// Shows the zone of the dataset's position; disabled while there is no record.
void PositionBar::showPosition()
{
    TDataSet *ds = dataSet_();
    setEnabled(ds && !ds->isEmpty());
    if (!isSliderDown())
        setValue(zoneOf(ds));
}

// Each action moves the dataset as a program would; the thumb then shows where it ended, not
// where the action would have put it.
void PositionBar::act(int action)
{
    TDataSet *ds = dataSet_();
    if (!ds || action == SliderMove || action == SliderNoAction)
        return; // a drag of the thumb takes effect when it is let go
    Guarded([&] {
        switch (action) {
        case SliderSingleStepAdd: ds->MoveBy(1); break;
        case SliderSingleStepSub: ds->MoveBy(-1); break;
        case SliderPageStepAdd: ds->MoveBy(pageRows_()); break;
        case SliderPageStepSub: ds->MoveBy(-pageRows_()); break;
        case SliderToMinimum: ds->First(); break;
        case SliderToMaximum: ds->Last(); break;
        }
    });
    setSliderPosition(zoneOf(dataSet_()));
}

// A thumb let go at the top goes to the first record, at the bottom to the last.
void PositionBar::released()
{
    TDataSet *ds = dataSet_();
    int zone = sliderPosition();
    if (ds && zone != middle)
        Guarded([&] { zone == top ? ds->First() : ds->Last(); });
    showPosition();
}
