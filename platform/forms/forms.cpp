#include "forms.h"

#include "application.h"
#include "mdi.h"
#include "menus.h"
#include "qtstring.h"
#include "stdctrls.h"
#include "waits.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonValue>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

const TRegisterClass<TForm> formClass(
    "TForm", "TWinControl",
    {Property("ClientWidth", &TForm::setClientWidth, &TReader::integer),
     Property("ClientHeight", &TForm::setClientHeight, &TReader::integer),
     Property<TForm>("Position",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         f.setPosition(TPosition(r.enumeration(
                             v, TPositionNames)));
                     }),
     Property<TForm>("BorderStyle",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         f.setBorderStyle(TFormBorderStyle(r.enumeration(
                             v, TFormBorderStyleNames)));
                     }),
     Property<TForm>("BorderIcons",
                     [](TForm &, const QJsonValue &v, TReader &r) {
                         r.set(v, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
                     }),
     Property<TForm>("FormStyle",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         f.setFormStyle(
                             TFormStyle(r.enumeration(v, TFormStyleNames)));
                     }),
     Property<TForm>("Menu",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         r.reference(v, [&f](TComponent *c) { f.setMenu(dynamic_cast<TMainMenu *>(c)); });
                     }),
     Property<TForm>("WindowMenu",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         r.reference(v, [&f](TComponent *c) { f.setWindowMenu(dynamic_cast<TMenuItem *>(c)); });
                     }),
     Property<TForm>("WindowState",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         f.setWindowState(TWindowState(r.enumeration(v, TWindowStateNames)));
                     }),
     Property("AutoScroll", &TForm::setAutoScroll, &TReader::boolean),
     Property<TForm>("HorzScrollBar", [](TForm &, const QJsonValue &v, TReader &r) { FormValues::group(r, v, {}); }),
     Property<TForm>("VertScrollBar",
                     [](TForm &, const QJsonValue &v, TReader &r) {
                         // The window never scrolls its controls; the settings are accepted as stored.
                         auto accept = [&r](const QJsonValue &x) { x.isBool() ? r.boolean(x) : r.integer(x); };
                         FormValues::group(r, v, {{"Visible", accept}, {"Range", accept}, {"Increment", accept},
                                                  {"Position", accept}, {"Tracking", accept}});
                     }),
     Property<TForm>("KeyPreview", [](TForm &, const QJsonValue &v, TReader &r) { r.boolean(v); }),
     Property<TForm>("Scaled", [](TForm &, const QJsonValue &v, TReader &r) { r.boolean(v); }),
     Property("PixelsPerInch", &TForm::setPixelsPerInch, &TReader::integer),
     Property("TextHeight", &TForm::setTextHeight, &TReader::integer),
     Property<TForm>("ActiveControl",
                     [](TForm &f, const QJsonValue &v, TReader &r) {
                         r.reference(v, [&f](TComponent *c) { f.setActiveControl(dynamic_cast<TWinControl *>(c)); });
                     }),
     Property<TForm>("OnCreate",
                     [](TForm &f, const QJsonValue &v, TReader &r) { f.setOnCreate(r.method<TNotifyEvent>(v)); }),
     Property<TForm>("OnDestroy",
                     [](TForm &f, const QJsonValue &v, TReader &r) { f.setOnDestroy(r.method<TNotifyEvent>(v)); }),
     Property<TForm>("OnActivate",
                     [](TForm &f, const QJsonValue &v, TReader &r) { f.setOnActivate(r.method<TNotifyEvent>(v)); }),
     Property<TForm>("OnDeactivate",
                     [](TForm &f, const QJsonValue &v, TReader &r) { f.setOnDeactivate(r.method<TNotifyEvent>(v)); }),
     Property<TForm>("OnClose",
                     [](TForm &f, const QJsonValue &v, TReader &r) { f.setOnClose(r.method<TCloseEvent>(v)); }),
     Property<TForm>("OnCloseQuery", [](TForm &f, const QJsonValue &v, TReader &r) {
         f.setOnCloseQuery(r.method<TCloseQueryEvent>(v));
     })},
    true);

// The windowed controls under control, depth first, each container's in its tab order.
void collectTabOrder(const TWinControl &control, std::vector<QWidget *> &out)
{
    // A panel P holding A and B, followed by C, gives P, A, B, C. The starting control is not
    // added itself.
    for (TWinControl *child : control.tabOrderList()) {
        out.push_back(child->widget());
        collectTabOrder(*child, out);
    }
}

// The controls inside control, depth first in placing order, each asked to end its pending edit.
bool endPendingEdits(const TWinControl &control)
{
    for (int i = 0; i < control.controlCount(); ++i) {
        TControl *child = control.controls(i);
        if (!child->EndPendingEdit())
            return false;
        if (auto *holder = dynamic_cast<TWinControl *>(child); holder && !endPendingEdits(*holder))
            return false;
    }
    return true;
}

} // namespace

TButton *TForm::keyButton(int key) const
{
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape)
        return nullptr;
    // Goes by the order of the form's components, and the first match wins. A disabled or hidden
    // button is passed over, so another one can take the key, or none.
    for (int i = 0; i < componentCount(); ++i)
        if (auto *b = dynamic_cast<TButton *>(components(i)))
            if ((enter ? b->isDefault() : b->isCancel()) && b->isEnabled() && b->widget()->isVisible())
                return b;
    return nullptr;
}

TForm::TForm(TComponent *owner) : TForm(owner, new QWidget(nullptr, Qt::Window)) {}

TForm::TForm(TComponent *owner, QWidget *window) : TWinControl(owner, window)
{
    TControl::setVisible(false);
    // The TForm decides when the window goes; if Qt deleted the widget on closing, the form would
    // outlive its own window.
    widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    setBounds(0, 0, 320, 240);
    if (Screen)
        Screen->addForm(this);
}

// A form deleted without BeforeDestruction (which the application's shutdown and Release run)
// gets no OnDestroy: its handlers belong to the derived form, which is already gone here.
TForm::~TForm()
{
    destroyed_ = true;
    if (modalLoop_)
        modalLoop_->quit();
    if (Screen)
        Screen->removeForm(this);
    if (Application)
        Application->formDestroyed(this);
}

// Reads the form file; a failure passes on with the form's handlers dropped, since the form
// is about to be freed half-built. OnCreate then runs under the exception report's guard.
void TForm::ReadForm(const String &resourceName, TBindings &bindings)
{
    try {
        TReader::ReadComponentResource(*this, resourceName, bindings);
    } catch (...) {
        onCreate_ = onDestroy_ = onActivate_ = onDeactivate_ = nullptr;
        onClose_ = nullptr;
        onCloseQuery_ = nullptr;
        throw;
    }
    // Needs the complete set of controls, so it follows the reading; aligning comes before
    // OnCreate so that the handler finds the controls laid out.
    linkTabOrder();
    AlignControls();
    FireEvent(onCreate_, this);
    // Visible was only recorded during loading, so the window is shown here, after OnCreate has
    // had its chance to change it.
    if (isVisible())
        Show();
}

void TForm::linkTabOrder()
{
    std::vector<QWidget *> chain;
    collectTabOrder(*this, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QMargins TForm::frameMargins() const
{
    // There is no window handle until Qt creates the native window, so the margins are zero until
    // then, as they are for a form embedded in another widget.
    QWindow *window = widget()->windowHandle();
    return widget()->isWindow() && window ? window->frameMargins() : QMargins();
}

int TForm::clientWidth() const
{
    return widget()->width();
}

void TForm::setClientWidth(int width)
{
    QMargins m = frameMargins();
    // Tells widgetEvent to let the whole window grow when the frame becomes known, keeping the
    // client size. With side margins of 4 a client width of 300 is stored as 308, and applyBounds
    // takes the 8 off again; before the window exists it is stored as 300.
    clientSized_ = true;
    setBounds(left(), top(), width + m.left() + m.right(), height());
}

int TForm::clientHeight() const
{
    return widget()->height();
}

void TForm::setClientHeight(int height)
{
    QMargins m = frameMargins();
    clientSized_ = true;
    setBounds(left(), top(), width(), height + m.top() + m.bottom());
}

// Width and Height are the whole window's, frame included; the widget gets what is inside.
void TForm::applyBounds()
{
    if (!widget()->isWindow()) {
        TWinControl::applyBounds();
        return;
    }
    QMargins m = frameMargins();
    appliedMargins_ = m;
    // The move's own event stores the window's bounds as they stand: take the size first.
    QSize inside(std::max(width() - m.left() - m.right(), 0), std::max(height() - m.top() - m.bottom(), 0));
    widget()->move(left(), top());
    widget()->resize(inside);
}

// A dialog frame has a title and a close box only: no minimise or maximise buttons, and it
// keeps its size (fixed once the form is laid out, see setVisible).
void TForm::setBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    if (style == bsDialog)
        widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

TWindowState TForm::windowState() const
{
    Qt::WindowStates s = widget()->windowState();
    return s & Qt::WindowMinimized ? wsMinimized : s & Qt::WindowMaximized ? wsMaximized : wsNormal;
}

void TForm::setWindowState(TWindowState state)
{
    Qt::WindowState qtState = state == wsMinimized   ? Qt::WindowMinimized
                              : state == wsMaximized ? Qt::WindowMaximized
                                                     : Qt::WindowNoState;
    TForm *frame = Application ? Application->mainForm() : nullptr;
    if (formStyle_ == fsMDIChild && frame && frame->mdiClient_) {
        if (state != windowState())
            frame->mdiClient_->setChildState(*this, qtState); // the other children keep theirs
        return;
    }
    widget()->setWindowState(qtState);
}

void TForm::setActiveControl(TWinControl *control)
{
    activeControl_ = control;
    // A form that is loading or hidden only remembers the control; setVisible gives it the focus
    // once the window is shown.
    if (control && isVisible() && !isLoading())
        control->SetFocus();
}

void TForm::setModalResult(int result)
{
    // The result is kept outside a modal run too, but ShowModal clears it on starting. Quitting
    // only wakes ShowModal, whose OnClose may still refuse and keep the form open.
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->quit();
}

bool TForm::active() const
{
    return Screen && Screen->activeForm() == this;
}

void TForm::setVisible(bool visible)
{
    TControl::setVisible(visible);
    if (isLoading())
        return; // a form file's Visible takes effect once the form is read
    if (!visible) {
        widget()->hide();
        return;
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        placeOnScreen();
    }
    if (borderStyle_ == bsDialog && widget()->isWindow())
        widget()->setFixedSize(widget()->size()); // the window manager offers no resizing
    widget()->show();
    if (activeControl_)
        activeControl_->SetFocus();
}

void TForm::placeOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !widget()->isWindow())
        return;
    QRect area = screen->availableGeometry();
    // In an available area of 1920 by 1040 at the origin, a form of 320 by 240 goes to 800, 400.
    // Positions not handled here leave the bounds as they are.
    if (position_ == poScreenCenter)
        setBounds(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2, width(),
                  height());
    // A frame of child windows placed by the platform gets room for its children.
    if (position_ == poDefault && formStyle_ == fsMDIForm)
        setBounds(area.left() + area.width() / 10, area.top() + area.height() / 10, area.width() * 4 / 5,
                  area.height() * 4 / 5);
}

void TForm::setFormStyle(TFormStyle style)
{
    formStyle_ = style;
    // The client area is made once, however often the style is set. A child needs a main form that
    // already has one, otherwise the exception is thrown.
    if (style == fsMDIForm && !mdiClient_) {
        mdiClient_ = new TMDIClient(*this);
    } else if (style == fsMDIChild && Application && Application->mainForm() &&
               Application->mainForm()->mdiClient_) {
        Application->mainForm()->mdiClient_->adopt(*this);
    } else if (style == fsMDIChild) {
        throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    }
}

void TForm::setMenu(TMainMenu *menu)
{
    menu_ = menu;
    if (menu)
        menu->attachTo(*this);
}

void TForm::setWindowMenu(TMenuItem *item)
{
    windowMenu_ = item;
    if (mdiClient_)
        mdiClient_->setWindowMenu(item);
}

TForm *TForm::activeMDIChild() const
{
    return mdiClient_ ? mdiClient_->activeChild() : nullptr;
}

int TForm::mdiChildCount() const
{
    return mdiClient_ ? int(mdiClient_->children().size()) : 0;
}

TForm *TForm::mdiChildren(int index) const
{
    std::vector<TForm *> children = mdiClient_ ? mdiClient_->children() : std::vector<TForm *>();
    return index >= 0 && index < int(children.size()) ? children[std::size_t(index)] : nullptr;
}

void TForm::Cascade()
{
    if (mdiClient_)
        mdiClient_->Cascade();
}

void TForm::Tile()
{
    if (mdiClient_)
        mdiClient_->Tile();
}

void TForm::ArrangeIcons()
{
    if (mdiClient_)
        mdiClient_->ArrangeIcons();
}

void TForm::Show()
{
    bool wasShown = widget()->isVisible();
    setVisible(true);
    if (wasShown)
        widget()->raise(); // a window shown just now is on top already
    widget()->activateWindow();
}

void TForm::Close()
{
    if (isModal()) {
        // OnClose is left to ShowModal, which runs it after the loop ends; calling it here too
        // would fire it twice.
        if (CloseQuery())
            setModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // A closed MDI child is minimised unless its close handler decides otherwise.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // For the main form every action but caNone ends the program, caMinimize included.
    if (Application && Application->mainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: setWindowState(wsMinimized); break;
    // caFree lands here; the freeing is put off because Close can be running inside an event of
    // this very form.
    default: Release(); break;
    }
}

// Each control ends what is pending in it first (a grid posts its edit); the first that cannot
// keeps the form open, and OnCloseQuery is not asked.
bool TForm::CloseQuery()
{
    if (!endPendingEdits(*this))
        return false;
    bool canClose = true;
    FireEvent(onCloseQuery_, this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction &action)
{
    FireEvent(onClose_, this, action);
}

int TForm::ShowModal()
{
    if (isModal() || isVisible())
        throw EInvalidOperation("Cannot make a visible window modal");
    QEventLoop loop;
    modalResult_ = mrNone;
    modalLoop_ = &loop;
    widget()->setWindowModality(Qt::ApplicationModal);
    // The box belongs to the program's main window: window managers keep it above it and
    // show no entry of its own for it.
    if (TForm *owner = Application ? Application->mainForm() : nullptr; owner && owner != this) {
        widget()->createWinId();
        if (widget()->windowHandle() && owner->widget()->windowHandle())
            widget()->windowHandle()->setTransientParent(owner->widget()->windowHandle());
    }
    Show();
    auto ended = [] { return Application && Application->terminated(); };
    for (;;) {
        while (modalResult_ == mrNone && !ended())
            loop.exec();
        if (ended())
            break;
        TCloseAction action = caHide;
        DoClose(action);
        if (action != caNone)
            break;
        modalResult_ = mrNone; // OnClose refused: the run goes on
    }
    modalLoop_ = nullptr;
    Hide();
    widget()->setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::Release()
{
    QPointer<QWidget> alive = widget();
    PostCommand([this, alive] {
        if (alive) {
            BeforeDestruction();
            delete this;
        }
    });
}

void TForm::BeforeDestruction()
{
    if (destroyed_)
        return;
    // Set before firing, so a handler that leads back here cannot fire OnDestroy again.
    destroyed_ = true;
    FireEvent(onDestroy_, this);
}

String TForm::getText() const
{
    return fromQt(widget()->windowTitle());
}

void TForm::setTextValue(const String &text)
{
    widget()->setWindowTitle(toQt(text));
}

bool TForm::widgetEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // The window's close box asks the form, which decides what closing means.
        event->ignore();
        Close();
        return true;
    case QEvent::KeyPress:
        // Enter and Escape that no control took go to the Default and Cancel buttons.
        if (TButton *button = keyButton(static_cast<QKeyEvent *>(event)->key())) {
            button->Click();
            return true;
        }
        break;
    case QEvent::WindowStateChange:
        // A modal box cannot go out of sight while the program's other windows wait for it:
        // a window manager that minimises it anyway gets it back at once.
        if (isModal() && widget()->isMinimized())
            QTimer::singleShot(0, widget(), [w = widget()] { w->showNormal(); });
        break;
    case QEvent::WindowActivate:
        // A child inside a frame hears its frame's activation; the frame hands it on to its
        // active child.
        if (Screen && widget()->isWindow())
            Screen->formActivated(activeMDIChild() ? activeMDIChild() : this);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (widget()->isWindow() && widget()->isVisible()) {
            QMargins m = frameMargins();
            if (m != appliedMargins_ && !clientSized_) {
                applyBounds(); // the frame became known: keep the whole window's size
            } else {
                appliedMargins_ = m;
                QRect g = widget()->frameGeometry();
                storeBounds(g.left(), g.top(), g.width(), g.height());
            }
        }
        break;
    default:
        break;
    }
    return TWinControl::widgetEvent(event);
}
