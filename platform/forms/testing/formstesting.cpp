#include "formstesting.h"

#include "application.h"
#include "dialogs.h"
#include "qtstring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void StartTestPlatform()
{
    // QApplication keeps referring to argc and argv after its constructor returns, so they need
    // static storage.
    static int argc = 1;
    static char name[] = "formstest";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    StartPlatform(name);
}

void WhenShown(const String &name, std::function<void(QWidget *)> act, std::function<bool()> wanted)
{
    auto *timer = new QTimer(QApplication::instance());
    auto polls = std::make_shared<int>(0);
    const QString qname = toQt(name);
    // A window is named by its object name, or by its class name in UTF-8 as the meta-object
    // system holds it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, qname, name, act, wanted, polls] {
        // The test has stopped asking, or nothing came while it waited: give up quietly.
        if ((wanted && !wanted()) || ++*polls > 3000) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->objectName() == qname || w->inherits(name.c_str()))) {
                timer->stop();
                timer->deleteLater();
                act(w);
                return;
            }
    });
    timer->start(5);
}

std::shared_ptr<TBoxSeen> AnswerNextBox(const String &button)
{
    auto seen = std::make_shared<TBoxSeen>();
    std::weak_ptr<TBoxSeen> asked = seen;
    WhenShown("qmkMessageBox", [asked, button](QWidget *box) {
        auto seen = asked.lock();
        if (!seen)
            return;
        seen->shown = true;
        seen->title = fromQt(box->windowTitle());
        seen->text = fromQt(box->property("qmkText").toString());
        if (button == "Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (button == "Close") {
            box->close();
        } else {
            for (QPushButton *b : box->findChildren<QPushButton *>())
                if (b->text() == toQt(button)) {
                    b->click();
                    return;
                }
            box->close();
        }
    }, [asked] { return !asked.expired(); });
    return seen;
}

TBoxSeen BoxOf(const std::function<void()> &f)
{
    auto seen = AnswerNextBox("&OK");
    f();
    TBoxSeen result = *seen;
    if (!result.shown)
        ShowMessage("-");
    return result;
}

void ClickControl(TControl *control)
{
    QWidget *w = control->widget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// ASCII goes as the keys that name it; any other character as a key press carrying its text,
// as a keyboard layout or an input method delivers it.
void TypeKeys(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString c = text.mid(i, text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
        i += c.size() - 1;
        if (c[0].unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c[0].unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c), release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void TypeText(TWinControl *control, const String &text)
{
    TypeKeys(control->widget(), toQt(text));
}

void PressKey(TWinControl *control, int key)
{
    QTest::keyClick(control->widget(), Qt::Key(key));
}
