#pragma once
// The grid's in-place editor: a line edit over the current cell.
#include <QLineEdit>
#include <functional>

class TField;

// Edits one field's text in place; keys that move in the grid and the loss of focus go to the grid.
class CellEditor : public QLineEdit {
public:
    // gridKey: offered every key first, true when the grid took it; focusLeft: told when the
    // focus went to a widget other than the grid (the new one), not on window changes.
    CellEditor(QWidget *viewport, std::function<bool(QKeyEvent *)> gridKey,
               std::function<void(QWidget *)> focusLeft);

    TField *field() const { return field_; }
    // Shows text for field over rect and takes the focus, all text selected.
    void open(TField *field, const QString &text, const QRect &rect);
    void close();
    bool isOpen() const { return field_ != nullptr; }
    // Shows the field's text afresh unless the user has changed it.
    void reload(const QString &text);
    // Writes changed text into the field through its text conversion (which may raise; the
    // text and its changed state then stay); unchanged text writes nothing.
    void commit();

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> gridKey_;
    std::function<void(QWidget *)> focusLeft_;
    TField *field_ = nullptr;
};
