#include "celleditor.h"

#include "dataset.h"
#include "qtstring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

// gridKey is offered every key first and answers true when the grid took it; focusLeft is told
// the widget that took the focus from the editor, except on changes of the active window.
CellEditor::CellEditor(QWidget *viewport, std::function<bool(QKeyEvent *)> gridKey,
                       std::function<void(QWidget *)> focusLeft)
    : QLineEdit(viewport), gridKey_(std::move(gridKey)), focusLeft_(std::move(focusLeft))
{
    setFrame(false);
    hide();
}

// Shows text for the cell of column over rect and takes the focus, all text selected.
void CellEditor::open(int column, const QString &text, const QRect &rect)
{
    column_ = column;
    setText(text);
    setGeometry(rect);
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

// Hides the editor; the grid takes the focus from it first, else Qt would pass it on.
void CellEditor::dismiss()
{
    column_ = -1;
    hide();
}

// Shows the field's text afresh unless the user has changed it.
void CellEditor::reload(const QString &text)
{
    if (isOpen() && !isModified())
        setText(text);
}

// Writes changed text into field (the field of the editor's column) through its text
// conversion, which may raise: the text and its changed state then stay. Unchanged text
// writes nothing.
void CellEditor::commit(TField *field)
{
    if (!isOpen() || !isModified() || !field)
        return;
    field->setAsString(fromQt(text()));
    setModified(false);
}

// Keys reach the grid before the line edit, Tab included, which a widget otherwise takes for
// moving the focus before it sees the key.
bool CellEditor::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && gridKey_(static_cast<QKeyEvent *>(event)))
        return true;
    return QLineEdit::event(event);
}

void CellEditor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        focusLeft_(QApplication::focusWidget());
}
