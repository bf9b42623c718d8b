#pragma once
// The frame's area of MDI child windows.
#include "forms.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <vector>

class QMdiArea;
class TMenuItem;

// The client area of an fsMDIForm frame: holds each fsMDIChild form's window in a sub-window,
// tracks which child is active and lists the children under the frame's window menu.
class TMDIClient : public TWinControl {
public:
    explicit TMDIClient(TForm &frame);
    ~TMDIClient() override;
    QMdiArea *area() const;

    // Puts the child form's window into a sub-window of this area.
    void adopt(TForm &child);
    TForm *activeChild() const;
    // The program's fsMDIChild forms, the most recently focused first.
    std::vector<TForm *> children() const;
    void Cascade();
    void Tile();
    void ArrangeIcons();
    // The menu at whose end the children are listed by caption, to be activated from there.
    void setWindowMenu(TMenuItem *item);

private:
    TForm *formOf(QMdiSubWindow *sub) const;
    void fillWindowMenu();

    TMenuItem *windowMenu_ = nullptr;
    std::vector<QPointer<QMdiSubWindow>> focusOrder_; // the most recently focused first
};
