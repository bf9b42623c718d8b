#include "menus.h"

#include "application.h"
#include "qtstring.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QJsonValue>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>

namespace {

const TRegisterClass<TMenuItem> menuItemClass(
    "TMenuItem", "",
    {Property("Caption", &TMenuItem::setCaption, &TReader::string),
     Property("Hint", &TMenuItem::setHint, &TReader::string),
     Property("Enabled", &TMenuItem::setEnabled, &TReader::boolean),
     Property("Checked", &TMenuItem::setChecked, &TReader::boolean),
     Property<TMenuItem>("ShortCut",
                         [](TMenuItem &m, const QJsonValue &v, TReader &r) {
                             // 0 is the stored form of "no key".
                             m.setShortCut(v.isDouble() && r.integer(v) == 0 ? String() : r.string(v));
                         }),
     Property("GroupIndex", &TMenuItem::setGroupIndex, &TReader::integer),
     Property<TMenuItem>("OnClick", [](TMenuItem &m, const QJsonValue &v, TReader &r) {
         m.setOnClick(r.method<TNotifyEvent>(v));
     })});

const TRegisterClass<TMainMenu> mainMenuClass("TMainMenu", "", {});

// Of a hint that holds "|", the part after the first "|" is the long one that is shown.
String longHint(const String &hint)
{
    // "Save|Writes the file" gives "Writes the file", and a hint without a bar is returned whole.
    // Further bars stay in the text: "a|b|c" gives "b|c".
    std::size_t bar = hint.find('|');
    return bar == String::npos ? hint : hint.substr(bar + 1);
}

// Once the message loop has ended no hint reaches the application: the forms that listen
// to it are being freed.
void setApplicationHint(const String &hint)
{
    if (Application && !Application->terminated())
        Application->setHint(ShortString(longHint(hint)));
}

// Gets back the component that the TMenuItem constructor stored in the action. An action without
// that property, such as those TMDIClient adds to the window menu, gives null, and the callers
// then leave the hint as it is.
TMenuItem *itemOf(QAction *action)
{
    return action ? static_cast<TMenuItem *>(action->property("qmkMenuItem").value<void *>()) : nullptr;
}

// The nearest control, from widget outwards, that has a hint; disabled ones count too.
String hintAt(QWidget *widget)
{
    // A widget whose control has an empty hint is passed over in favour of its parent, so a button
    // without a hint on a panel with one shows the panel's. A null widget gives an empty hint.
    for (; widget && Screen; widget = widget->parentWidget())
        for (int f = 0; f < Screen->formCount(); ++f) {
            TForm *form = Screen->forms(f);
            if (form->widget() == widget && !form->hint().empty())
                return form->hint();
            for (int i = 0; i < form->componentCount(); ++i)
                if (auto *c = dynamic_cast<TControl *>(form->components(i)); c && c->widget() == widget &&
                                                                               !c->hint().empty())
                    return c->hint();
        }
    return String();
}

// Watches the mouse entering and leaving widgets of the program's forms; menus report their
// own entries.
class HintTracker : public QObject {
public:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(object);
        if (!w || qobject_cast<QMenu *>(w) || qobject_cast<QMenuBar *>(w))
            return false;
        // Moving from a child back to its parent brings the parent no Enter event, as the mouse
        // never left it, so the child's Leave has to look up the parent's hint. Leaving a
        // top-level window changes nothing here.
        if (event->type() == QEvent::Enter)
            setApplicationHint(hintAt(w));
        else if (event->type() == QEvent::Leave && !w->isWindow())
            setApplicationHint(hintAt(w->parentWidget())); // the mouse goes back to the parent
        // The filter only watches: returning false lets the event go on to its widget.
        return false;
    }
};

// The hint of the entry being browsed: its own, also while it is greyed; none for a
// separator or an entry the platform added (the Window list).
String browsedHint(QAction *action)
{
    TMenuItem *item = itemOf(action);
    return item && !action->isSeparator() ? item->hint() : String();
}

// The toolkit reports only the entries that can be chosen; the mouse moving onto a separator
// or a greyed entry is watched here.
class MenuHintTracker : public QObject {
public:
    explicit MenuHintTracker(QMenu *menu) : QObject(menu) { menu->installEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto *menu = static_cast<QMenu *>(object);
            QAction *a = menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (a && (a->isSeparator() || !a->isEnabled()))
                setApplicationHint(browsedHint(a));
        }
        return false;
    }
};

void connectHints(QMenu *menu)
{
    QObject::connect(menu, &QMenu::hovered, menu, [](QAction *a) { setApplicationHint(browsedHint(a)); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] { setApplicationHint(String()); });
    new MenuHintTracker(menu);
}

} // namespace

void TrackApplicationHints()
{
    static HintTracker *tracker = nullptr;
    // Every menu entry and menu bar calls this as it is created. Without an application object the
    // call returns with tracker still null, so a later call can install the filter.
    if (tracker || !qApp)
        return;
    tracker = new HintTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
}

// --- TMenuItem ---

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner), action_(new QAction)
{
    action_->setProperty("qmkMenuItem", QVariant::fromValue(static_cast<void *>(this)));
    // onClick_ is read when the action fires, so setOnClick needs no reconnecting.
    QObject::connect(action_, &QAction::triggered, action_, [this] { FireEvent(onClick_, this); });
    TrackApplicationHints();
}

TMenuItem::~TMenuItem()
{
    // Entries that outlive this one must forget it, or their own destructors would call remove()
    // on a freed parent.
    for (TMenuItem *item : items_)
        item->parentItem_ = nullptr;
    // The parent's remove() uses action_, so both links are undone before the action is deleted.
    if (parentItem_)
        parentItem_->remove(this);
    if (mainMenu_)
        mainMenu_->remove(this);
    delete action_;
    delete menu_;
}

TMenuItem *TMenuItem::items(int index) const
{
    if (index < 0 || index >= count())
        throw EListError("List index out of bounds");
    return items_[std::size_t(index)];
}

void TMenuItem::setCaption(const String &caption)
{
    caption_ = caption;
    action_->setSeparator(caption == "-");
    action_->setText(caption == "-" ? QString() : toQt(caption)); // a separator is only a line
    if (menu_)
        menu_->setTitle(toQt(caption));
}

bool TMenuItem::isEnabled() const
{
    return action_->isEnabled();
}

void TMenuItem::setEnabled(bool enabled)
{
    if (enabled != action_->isEnabled())
        action_->setEnabled(enabled);
}

bool TMenuItem::isChecked() const
{
    return action_->isChecked();
}

void TMenuItem::setChecked(bool checked)
{
    // An entry becomes checkable when first checked and stays so afterwards; unchecking one that
    // was never checked leaves it a plain command.
    action_->setCheckable(checked || action_->isCheckable());
    action_->setChecked(checked);
}

String TMenuItem::shortCut() const
{
    // The text comes from Qt's key sequence, not from the string that was set: "ctrl+s" reads back
    // as "Ctrl+S".
    return fromQt(action_->shortcut().toString());
}

void TMenuItem::setShortCut(const String &keys)
{
    action_->setShortcut(QKeySequence(toQt(keys)));
}

void TMenuItem::Click()
{
    if (action_->isEnabled())
        action_->trigger();
}

void TMenuItem::setParentComponent(TComponent *parent)
{
    // A parent that is neither an entry nor a main menu is ignored, and the entry then appears in
    // no menu.
    if (auto *item = dynamic_cast<TMenuItem *>(parent))
        item->insert(this);
    else if (auto *menu = dynamic_cast<TMainMenu *>(parent))
        menu->insert(this);
}

// An entry with entries below it opens a drop-down menu of them.
void TMenuItem::insert(TMenuItem *item)
{
    // The drop-down is made with the first entry, so an entry with none stays a plain command. It
    // takes the caption of that moment; setCaption keeps its title up to date from then on.
    if (!menu_) {
        menu_ = new QMenu(toQt(caption_));
        connectHints(menu_);
        action_->setMenu(menu_);
    }
    item->parentItem_ = this;
    items_.push_back(item);
    // Adding an action to a QMenu does not pass ownership; the entry's destructor deletes it.
    menu_->addAction(item->action_);
}

void TMenuItem::remove(TMenuItem *item)
{
    // Called from the entry's destructor, so its parentItem_ is not reset. The drop-down itself
    // stays even when its last entry goes.
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    if (menu_)
        menu_->removeAction(item->action_);
}

// --- TMainMenu ---

TMainMenu::TMainMenu(TComponent *owner) : TComponent(owner), bar_(new QMenuBar)
{
    // Keeps the bar an ordinary widget on platforms with a shared system menu bar, as attachTo
    // places it inside a control of the form.
    menuBar()->setNativeMenuBar(false);
    QObject::connect(menuBar(), &QMenuBar::hovered, bar_.data(), [](QAction *a) {
        if (TMenuItem *item = itemOf(a))
            setApplicationHint(item->hint());
    });
    TrackApplicationHints();
}

TMainMenu::~TMainMenu()
{
    for (TMenuItem *item : items_)
        item->mainMenu_ = nullptr;
    if (barControl_)
        delete barControl_; // frees the bar with it, unless the form's window did
    else
        delete bar_.data();
}

QMenuBar *TMainMenu::menuBar() const
{
    return static_cast<QMenuBar *>(bar_.data());
}

TMenuItem *TMainMenu::items(int index) const
{
    if (index < 0 || index >= count())
        throw EListError("List index out of bounds");
    return items_[std::size_t(index)];
}

// Every top-level entry is a title with its drop-down menu, even while it has no entries.
void TMainMenu::insert(TMenuItem *item)
{
    item->mainMenu_ = this;
    items_.push_back(item);
    // The menu exists already if the entry was given entries of its own before it joined the bar.
    if (!item->menu_) {
        item->menu_ = new QMenu(toQt(item->caption_));
        connectHints(item->menu_);
        item->action_->setMenu(item->menu_);
    }
    bar_->addAction(item->action_);
}

void TMainMenu::remove(TMenuItem *item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    // The form's window may have destroyed the bar first, which leaves bar_ null.
    if (bar_)
        bar_->removeAction(item->action_);
}

// The bar sits in a control of its own, aligned to the top before every other control.
void TMainMenu::attachTo(TForm &form)
{
    if (!barControl_) {
        barControl_ = new TWinControl(nullptr, bar_);
        barControl_->setBounds(0, -10000, form.clientWidth(), menuBar()->sizeHint().height());
    }
    barControl_->setParent(&form);
    barControl_->setAlign(alTop);
    // F10 selects the menu bar, at its first title, wherever the focus is in the window.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), form.widget(), nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar_.data(), [this] {
        if (QMenuBar *bar = menuBar(); bar && !bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}
