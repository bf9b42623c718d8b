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
    // Stacks the children that are not minimised from the top left, each a title bar's
    // height below and right of the one before, at a common size that keeps the stack inside
    // the area (a stack that would leave it starts again at the top left).
    void Cascade();
    // One child above another, each the area's full width; children that would be shorter
    // than a usable height go into further columns.
    void Tile();
    // Lines up the icons of minimised children in rows along the bottom edge, left to right,
    // wrapping at the area's width.
    void ArrangeIcons();
    // Minimises, restores or maximises one child without changing the state of the others.
    void setChildState(TForm &child, Qt::WindowState state);
    // The menu at whose end the children are listed by caption, to be activated from there.
    void setWindowMenu(TMenuItem *item);

private:
    TForm *formOf(QMdiSubWindow *sub) const;
    QMdiSubWindow *subOf(const TForm &child) const;
    void fillWindowMenu();
    // The visible sub-windows, the most recently focused first.
    std::vector<QMdiSubWindow *> visibleSubs() const;
    // The minimised children, in creation order.
    std::vector<QMdiSubWindow *> icons() const;
    // The area the children are arranged in: the viewport less the rows its icons take.
    QRect arrangeArea() const;
    std::vector<QMdiSubWindow *> prepareArrangement();
    // Gives a child of default place and size, shown for the first time, the next place of
    // a cascade within the visible area, at its designed size as far as the area allows.
    void placeNew(QMdiSubWindow *sub);
    void setUpSystemMenu(QMdiSubWindow *sub);

    TMenuItem *windowMenu_ = nullptr;
    std::vector<QPointer<QMdiSubWindow>> focusOrder_; // the most recently focused first
};
