#pragma once
// The grid's two headers: the record indicator column and the column titles.
#include <QHeaderView>
#include <functional>

enum class RowMarker { None, Current, Edit, Insert };

// The record indicator: a narrow column marking the current record and its editing state.
class IndicatorHeader : public QHeaderView {
public:
    IndicatorHeader(QWidget *parent, std::function<RowMarker(int row)> marker,
                    std::function<void(int row)> pressed);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<RowMarker(int)> marker_;
    std::function<void(int)> pressed_;
};

// The column titles; tells the grid when a mouse action on them (a resize, a drag) has ended.
class TitleHeader : public QHeaderView {
public:
    TitleHeader(QWidget *parent, std::function<void()> released);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> released_;
};
