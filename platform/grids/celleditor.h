#pragma once
// The grid's in-place editor: a line edit over the current cell.
#include <QLineEdit>
#include <functional>

class TField;

// Edits one field's text in place; keys that move in the grid and the loss of focus go to the grid.
class CellEditor : public QLineEdit {
public:
    CellEditor(QWidget *viewport, std::function<bool(QKeyEvent *)> gridKey,
               std::function<void(QWidget *)> focusLeft);

    TField *field() const { return field_; }
    void open(TField *field, const QString &text, const QRect &rect);
    void close();
    bool isOpen() const { return field_ != nullptr; }
    void reload(const QString &text);
    void commit();

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> gridKey_;
    std::function<void(QWidget *)> focusLeft_;
    TField *field_ = nullptr;
};
