#include "waits.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {

bool waiting = false; // KeepWindowsPainted is handling messages

// Holds back the window system's messages that run a form's handlers: a close (OnClose, and
// what closing the main window ends) and an activation (OnActivate). Each is sent again once
// the wait is over.
class HoldCommands : public QObject {
protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(target);
        if (!window || !window->isWindow())
            return false;
        QPointer<QWidget> alive = window;
        switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            PostCommand([alive] {
                if (alive)
                    alive->close();
            });
            return true;
        case QEvent::WindowActivate:
            PostCommand([alive] {
                if (alive && alive->isActiveWindow()) {
                    QEvent again(QEvent::WindowActivate);
                    QCoreApplication::sendEvent(alive, &again);
                }
            });
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void PostCommand(std::function<void()> command)
{
    // A command that comes up during a wait goes back to the queue, behind the wait.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [command = std::move(command)] {
            if (waiting)
                PostCommand(command);
            else
                command();
        },
        Qt::QueuedConnection);
}

void KeepWindowsPainted()
{
    if (!QCoreApplication::instance() || waiting)
        return;
    HoldCommands hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    waiting = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    waiting = false;
    QCoreApplication::instance()->removeEventFilter(&hold);
}
