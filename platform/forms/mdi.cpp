#include "mdi.h"

#include "application.h"
#include "menus.h"
#include "qtext.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// Keeps a sub-window in step with the child form's window inside it: shown and hidden with
// it, brought to the front with it, and gone when the form's window is destroyed (the area
// then activates another child).
class SubWindowTracker : public QObject {
public:
    SubWindowTracker(QMdiSubWindow *sub, QWidget *inner) : QObject(sub), sub_(sub)
    {
        inner->installEventFilter(this);
        connect(inner, &QObject::destroyed, sub, [sub] {
            if (QMdiArea *area = sub->mdiArea())
                area->removeSubWindow(sub);
            sub->deleteLater();
        });
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::ZOrderChange) {
            sub_->show();
            sub_->mdiArea()->setActiveSubWindow(sub_);
        } else if (event->type() == QEvent::HideToParent && !(sub_->windowState() & Qt::WindowMinimized)) {
            sub_->hide(); // a minimised sub-window hides the form's window itself, and stays
        }
        return false;
    }

private:
    QMdiSubWindow *sub_;
};

} // namespace

TMDIClient::TMDIClient(TForm &frame) : TWinControl(&frame, new QMdiArea)
{
    area()->setBackground(QColor(128, 128, 128)); // the application workspace grey
    setParent(&frame);
    setAlign(alClient);
    // A child activated by the user or the platform becomes the screen's active form and the
    // first of the children. The area also activates a child while minimising it; that does
    // not reorder them, so Minimize All finds the order it started from.
    QObject::connect(area(), &QMdiArea::subWindowActivated, area(), [this](QMdiSubWindow *sub) {
        TForm *child = formOf(sub);
        if (!child)
            return;
        if (!(sub->windowState() & Qt::WindowMinimized) || focusOrder_.empty()) {
            focusOrder_.erase(std::remove(focusOrder_.begin(), focusOrder_.end(), sub), focusOrder_.end());
            focusOrder_.insert(focusOrder_.begin(), sub);
        }
        if (Screen)
            Screen->formActivated(child);
    });
}

TMDIClient::~TMDIClient() = default;

QMdiArea *TMDIClient::area() const
{
    return static_cast<QMdiArea *>(widget());
}

void TMDIClient::adopt(TForm &child)
{
    QWidget *inner = child.widget();
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWidget(inner);
    // The child shows the program's icon, or none, never the toolkit's own.
    QPixmap noIcon(16, 16);
    noIcon.fill(Qt::transparent);
    sub->setWindowIcon(qApp->windowIcon().isNull() ? QIcon(noIcon) : qApp->windowIcon());
    area()->addSubWindow(sub);
    sub->resize(child.width(), child.height());
    inner->hide(); // the form shows it, and with it the sub-window
    new SubWindowTracker(sub, inner);
    // The platform's state follows what the user does with the sub-window's buttons.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                     [inner = QPointer<QWidget>(inner)](Qt::WindowStates, Qt::WindowStates now) {
                         if (inner)
                             inner->overrideWindowState(now & (Qt::WindowMinimized | Qt::WindowMaximized));
                     });
    sub->hide();
}

TForm *TMDIClient::formOf(QMdiSubWindow *sub) const
{
    if (!sub || !Screen)
        return nullptr;
    for (int i = 0; i < Screen->formCount(); ++i)
        if (TForm *f = Screen->forms(i); f->formStyle() == fsMDIChild && f->widget() == sub->widget())
            return f;
    return nullptr;
}

TForm *TMDIClient::activeChild() const
{
    return formOf(area()->currentSubWindow());
}

std::vector<TForm *> TMDIClient::children() const
{
    std::vector<TForm *> out;
    for (const QPointer<QMdiSubWindow> &sub : focusOrder_)
        if (TForm *f = formOf(sub))
            out.push_back(f);
    // Children never activated yet (still being created) come last, in creation order.
    for (int i = 0; Screen && i < Screen->formCount(); ++i)
        if (TForm *f = Screen->forms(i);
            f->formStyle() == fsMDIChild && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    return out;
}

void TMDIClient::Cascade()
{
    area()->cascadeSubWindows();
}

void TMDIClient::Tile()
{
    area()->tileSubWindows();
}

// Lines up the minimised children's icons along the bottom edge, left to right.
void TMDIClient::ArrangeIcons()
{
    int x = 0;
    for (QMdiSubWindow *sub : area()->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized() || !sub->isVisible())
            continue;
        sub->move(x, area()->viewport()->height() - sub->height());
        x += sub->width();
    }
}

void TMDIClient::setWindowMenu(TMenuItem *item)
{
    windowMenu_ = item;
    if (QMenu *menu = item ? item->menu() : nullptr)
        QObject::connect(menu, &QMenu::aboutToShow, area(), [this] { fillWindowMenu(); });
}

// Rebuilds the list of children at the end of the window menu, the active one checked.
void TMDIClient::fillWindowMenu()
{
    QMenu *menu = windowMenu_->menu();
    for (QAction *a : menu->actions())
        if (a->property("qmkWindowList").toBool())
            delete a;
    QList<QMdiSubWindow *> subs = area()->subWindowList(QMdiArea::CreationOrder);
    int number = 0;
    for (QMdiSubWindow *sub : subs) {
        TForm *child = formOf(sub);
        if (!child || !sub->isVisible())
            continue;
        if (number == 0)
            menu->addSeparator()->setProperty("qmkWindowList", true);
        QAction *a = menu->addAction(QString("&%1 %2").arg(++number).arg(toQt(child->caption())));
        a->setProperty("qmkWindowList", true);
        a->setCheckable(true);
        a->setChecked(sub == area()->currentSubWindow());
        QObject::connect(a, &QAction::triggered, area(), [this, sub] {
            if (sub->isMinimized())
                sub->showNormal();
            area()->setActiveSubWindow(sub);
        });
    }
}
