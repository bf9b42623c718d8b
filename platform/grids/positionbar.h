#pragma once
// The grid's vertical scroll bar: where the current record stands, in three zones.
#include <QScrollBar>
#include <functional>

class TDataSet;

// Top at the beginning, bottom at the end, middle elsewhere: the bar never counts records.
// Its arrows step one record, its page areas a screen, its ends jump to the first or last.
class PositionBar : public QScrollBar {
public:
    PositionBar(QWidget *parent, std::function<TDataSet *()> dataSet, std::function<int()> pageRows);
    void showPosition();

private:
    void act(int action);
    void released();

    std::function<TDataSet *()> dataSet_;
    std::function<int()> pageRows_;
};
