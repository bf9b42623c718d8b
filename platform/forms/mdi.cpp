#include "mdi.h"

#include "application.h"
#include "menus.h"
#include "qtstring.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <algorithm>

namespace {

// Keeps a sub-window in step with the child form's window inside it: shown and hidden with
// it, brought to the front with it, and gone when the form's window is destroyed (the area
// then activates another child). Before it is first shown, placed is told.
class SubWindowTracker : public QObject {
public:
    SubWindowTracker(QMdiSubWindow *sub, QWidget *inner, std::function<void(QMdiSubWindow *)> placed)
        : QObject(sub), sub_(sub), placed_(std::move(placed))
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
            if (placed_) {
                auto placed = std::move(placed_);
                placed_ = nullptr;
                placed(sub_);
            }
            sub_->show();
            sub_->mdiArea()->setActiveSubWindow(sub_);
        } else if (event->type() == QEvent::HideToParent && !(sub_->windowState() & Qt::WindowMinimized)) {
            sub_->hide(); // a minimised sub-window hides the form's window itself, and stays
        }
        return false;
    }

private:
    QMdiSubWindow *sub_;
    std::function<void(QMdiSubWindow *)> placed_;
};

// Gives the frame the focus back when a modal box of the program closes. A window manager
// does that itself; without one the focus stays with no window, so that keys reach nothing
// and no menu opens until the mouse is used.
class ModalEndWatcher : public QObject {
public:
    explicit ModalEndWatcher(QWidget *frame) : QObject(frame), frame_(frame) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(object);
        if (event->type() == QEvent::Hide && w && w->isWindow() && w->isModal() && w != frame_)
            QTimer::singleShot(0, frame_, [frame = frame_] {
                if (frame->isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                    frame->activateWindow();
            });
        return false;
    }

private:
    QWidget *frame_;
};

int titleBarHeight(const QMdiSubWindow *sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    return sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
}

// The smallest size at which a child is still of use: its title bar, with room below it for
// a few lines of its content and beside it for its caption and buttons.
QSize usableSize(const QMdiSubWindow *sub)
{
    return {200, titleBarHeight(sub) + 40};
}

// How many children of size a cascade in area holds before one would leave it, each a
// step below and right of the one before.
int stackPlaces(const QSize &area, const QSize &size, int step)
{
    return 1 + std::max(0, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step));
}

// Where the icons of minimised children go, in rows from the bottom left, wrapping at width.
struct IconRows {
    std::vector<std::pair<QMdiSubWindow *, QPoint>> places;
    int height = 0; // the rows' height in all
};

IconRows iconRows(const std::vector<QMdiSubWindow *> &icons, const QSize &viewport)
{
    IconRows rows;
    int x = 0, rowTop = viewport.height(), rowHeight = 0;
    for (QMdiSubWindow *sub : icons) {
        QSize size = sub->size();
        if (x > 0 && x + size.width() > viewport.width()) {
            rowTop -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        if (x == 0)
            rowHeight = size.height();
        rowHeight = std::max(rowHeight, size.height());
        rows.places.push_back({sub, QPoint(x, rowTop - size.height())});
        x += size.width();
    }
    rows.height = viewport.height() - rowTop + rowHeight;
    return rows;
}

} // namespace

TMDIClient::TMDIClient(TForm &frame) : TWinControl(&frame, new QMdiArea)
{
    area()->setBackground(QColor(128, 128, 128)); // the application workspace grey
    setParent(&frame);
    setAlign(alClient);
    new ModalEndWatcher(frame.widget());
    // The platform's keys for child windows: Ctrl+F4 closes the active one (as its system
    // menu's Close does, through the form), Ctrl+F6 goes to the next one.
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), area(), nullptr, nullptr,
                                   Qt::WidgetWithChildrenShortcut);
    QObject::connect(closeKey, &QShortcut::activated, area(), [this] {
        if (QMdiSubWindow *sub = area()->activeSubWindow())
            sub->close();
    });
    auto *nextKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), area(), nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    QObject::connect(nextKey, &QShortcut::activated, area(), [this] { area()->activateNextSubWindow(); });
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
    setUpSystemMenu(sub);
    inner->hide(); // the form shows it, and with it the sub-window
    std::function<void(QMdiSubWindow *)> placed;
    if (child.position() == poDefault)
        placed = [this](QMdiSubWindow *s) { placeNew(s); };
    new SubWindowTracker(sub, inner, std::move(placed));
    // The platform's state follows what the user does with the sub-window's buttons.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                     [inner = QPointer<QWidget>(inner)](Qt::WindowStates, Qt::WindowStates now) {
                         if (inner)
                             inner->overrideWindowState(now & (Qt::WindowMinimized | Qt::WindowMaximized));
                     });
    sub->hide();
}

// The child's system menu holds the platform's entries: Restore, Move, Size, Minimize,
// Maximize, Close (Ctrl+F4) and Next (Ctrl+F6); the toolkit's "Stay on Top" is no such entry.
void TMDIClient::setUpSystemMenu(QMdiSubWindow *sub)
{
    QMenu *menu = sub->systemMenu();
    if (!menu)
        return;
    for (QAction *a : menu->actions())
        if (a->text().remove('&').startsWith("Stay on Top"))
            menu->removeAction(a);
    QAction *next = new QAction("Nex&t", menu);
    QObject::connect(next, &QAction::triggered, area(), [this] { area()->activateNextSubWindow(); });
    menu->addSeparator();
    menu->addAction(next);
    // The area's own keys run these; the entries only show them.
    for (QAction *a : menu->actions())
        if (a == next || a->text().remove('&') == "Close") {
            a->setShortcut(QKeySequence(Qt::CTRL | (a == next ? Qt::Key_F6 : Qt::Key_F4)));
            a->setShortcutContext(Qt::WidgetShortcut);
        }
}

void TMDIClient::placeNew(QMdiSubWindow *sub)
{
    QSize view = area()->viewport()->size();
    int step = titleBarHeight(sub);
    QSize size = sub->size().boundedTo(view).expandedTo(usableSize(sub).boundedTo(view));
    int others = 0;
    for (QMdiSubWindow *other : visibleSubs())
        if (other != sub && !other->isMinimized())
            ++others;
    int at = (others % stackPlaces(view, size, step)) * step;
    sub->setGeometry(at, at, size.width(), size.height());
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

QMdiSubWindow *TMDIClient::subOf(const TForm &child) const
{
    for (QMdiSubWindow *sub : area()->subWindowList())
        if (sub->widget() == child.widget())
            return sub;
    return nullptr;
}

std::vector<QMdiSubWindow *> TMDIClient::visibleSubs() const
{
    std::vector<QMdiSubWindow *> subs;
    for (TForm *child : children())
        if (QMdiSubWindow *sub = subOf(*child); sub && sub->isVisible())
            subs.push_back(sub);
    return subs;
}

std::vector<QMdiSubWindow *> TMDIClient::icons() const
{
    std::vector<QMdiSubWindow *> icons;
    for (QMdiSubWindow *sub : area()->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && sub->isMinimized())
            icons.push_back(sub);
    return icons;
}

QRect TMDIClient::arrangeArea() const
{
    std::vector<QMdiSubWindow *> icons = this->icons();
    QRect r = area()->viewport()->rect();
    if (!icons.empty())
        r.setBottom(r.bottom() - std::min(iconRows(icons, r.size()).height, r.height() / 2));
    return r;
}

// A maximised child is restored and the icons are lined up first: arranging sets every other
// child's place and size anew. The children to arrange, the most recently focused first.
std::vector<QMdiSubWindow *> TMDIClient::prepareArrangement()
{
    for (QMdiSubWindow *sub : visibleSubs())
        if (sub->isMaximized())
            sub->showNormal();
    ArrangeIcons();
    std::vector<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : visibleSubs())
        if (!sub->isMinimized())
            subs.push_back(sub);
    return subs;
}

void TMDIClient::Cascade()
{
    std::vector<QMdiSubWindow *> subs = prepareArrangement();
    if (subs.empty())
        return;
    std::reverse(subs.begin(), subs.end()); // the active child ends up in front, at the bottom right
    QRect r = arrangeArea();
    int step = titleBarHeight(subs.front());
    int stack = std::min(int(subs.size()), stackPlaces(r.size(), usableSize(subs.front()).boundedTo(r.size()), step));
    QSize size(r.width() - (stack - 1) * step, r.height() - (stack - 1) * step);
    for (std::size_t i = 0; i < subs.size(); ++i) {
        int at = int(i % std::size_t(stack)) * step;
        subs[i]->setGeometry(QRect(r.topLeft() + QPoint(at, at), size));
        subs[i]->raise();
    }
}

void TMDIClient::Tile()
{
    std::vector<QMdiSubWindow *> subs = prepareArrangement();
    if (subs.empty())
        return;
    QRect r = arrangeArea();
    int n = int(subs.size());
    int rows = std::clamp(r.height() / usableSize(subs.front()).height(), 1, n);
    int columns = (n + rows - 1) / rows;
    for (int i = 0; i < n; ++i) {
        int column = i / rows;
        // The last column shares the area's height among the children it has.
        int inColumn = column == columns - 1 ? n - column * rows : rows;
        int row = i % rows;
        int x0 = r.left() + r.width() * column / columns, x1 = r.left() + r.width() * (column + 1) / columns;
        int y0 = r.top() + r.height() * row / inColumn, y1 = r.top() + r.height() * (row + 1) / inColumn;
        subs[std::size_t(i)]->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
}

void TMDIClient::ArrangeIcons()
{
    for (const auto &[sub, place] : iconRows(icons(), area()->viewport()->size()).places)
        sub->move(place);
}

// Qt maximises a child that is activated while another is maximised, and restores one that
// loses a maximised neighbour; the platform changes only the child it is asked about.
void TMDIClient::setChildState(TForm &child, Qt::WindowState state)
{
    QMdiSubWindow *sub = subOf(child);
    if (!sub) {
        child.widget()->setWindowState(state);
        return;
    }
    std::vector<std::pair<QMdiSubWindow *, bool>> maximised;
    for (QMdiSubWindow *other : area()->subWindowList())
        if (other != sub)
            maximised.push_back({other, other->isMaximized()});
    area()->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    switch (state) {
    case Qt::WindowMinimized: sub->showMinimized(); break;
    case Qt::WindowMaximized: sub->showMaximized(); break;
    default: sub->showNormal(); break;
    }
    for (const auto &[other, wasMaximised] : maximised)
        if (wasMaximised && !other->isMaximized() && !other->isMinimized())
            other->showMaximized();
    area()->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    if (state == Qt::WindowMinimized)
        ArrangeIcons();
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
