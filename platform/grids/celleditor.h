#pragma once
// The grid's in-place editor: a line edit over the current cell.
#include <QLineEdit>
#include <functional>

class TField;

// Edits the text of one column's cell in place; keys that move in the grid and the loss of
// focus go to the grid. It keeps the column, not the field, so that a field list made afresh
// leaves it nothing stale.
class CellEditor : public QLineEdit {
public:
    CellEditor(QWidget *viewport, std::function<bool(QKeyEvent *)> gridKey,
               std::function<void(QWidget *)> focusLeft);

    int column() const { return column_; }
    void open(int column, const QString &text, const QRect &rect);
    void dismiss();
    bool isOpen() const { return column_ >= 0; }
    void reload(const QString &text);
    void commit(TField *field);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> gridKey_;
    std::function<void(QWidget *)> focusLeft_;
    int column_ = -1;
};
