#include "application.h"

#include "clipbrd.h"
#include "dialogs.h"
#include "icons.h"
#include "qtstring.h"
#include "waiting.h"
#include "waits.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>
#include <new>
#include <typeinfo>

TApplication *Application = nullptr;
TScreen *Screen = nullptr;

namespace {

std::vector<std::function<void()>> &exitProcs()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a constructed list.
    static std::vector<std::function<void()>> procs;
    return procs;
}

// The start-up failure box for the exception being handled.
void reportStartupFailure(const String &exeName)
{
    String module = ExtractFileName(exeName);
    try {
        throw;
    } catch (const Exception &e) {
        // The exception's class data stands for the place it came from.
        ShowStartupFailure(e.className(), module, &typeid(e), e.message());
    } catch (const std::bad_alloc &e) {
        ShowStartupFailure("EOutOfMemory", module, &typeid(e), "Out of memory");
    } catch (const std::exception &e) {
        ShowStartupFailure("Exception", module, &typeid(e), e.what());
    } catch (...) {
        ShowStartupFailure("Exception", module, nullptr, "Unknown exception");
    }
}

} // namespace

void Guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
        // With no application there is nobody to show the box, so the exception goes on to the
        // caller.
        if (!Application)
            throw;
        Application->HandleException();
    }
}

void AddExitProc(std::function<void()> proc)
{
    exitProcs().push_back(std::move(proc));
}

void StartPlatform(const String &exeName)
{
    if (!Application) {
        Application = new TApplication(nullptr);
        Application->exeName_ = exeName;
        Application->title_ = fromQt(QFileInfo(fileNameToQt(exeName)).completeBaseName());
        // The program's icon resource: its frame, its children and its task entry show it.
        if (QIcon icon = ProgramIcon(Application->title_); !icon.isNull())
            QApplication::setWindowIcon(icon);
    }
    if (!Screen)
        Screen = new TScreen(nullptr);
    Clipboard();
}

void StopPlatform()
{
    // The pointer is cleared only after the destructor returns, so forms being freed can still
    // reach the application through it, while the exit procedures find it null.
    delete Application;
    Application = nullptr;
    auto &procs = exitProcs();
    while (!procs.empty()) {
        // Taken off the list before it runs, so a procedure that throws is not run again, and one
        // registered meanwhile runs next.
        auto proc = std::move(procs.back());
        procs.pop_back();
        proc();
    }
    delete Screen;
    Screen = nullptr;
}

int TApplication::Execute(int argc, char *argv[], const std::vector<TUnitStartup> &unitStartups,
                          const std::function<void()> &mainBlock)
{
    // Lives on this stack frame, so it is there before the platform starts and is still there
    // while StopPlatform frees widgets and the clipboard.
    QApplication app(argc, argv);
    // Only closing the main form ends the program, not the last window to close.
    QApplication::setQuitOnLastWindowClosed(false);
    String exeName = argc > 0 ? String(argv[0]) : String();
    int exitCode = 0;
    try {
        StartPlatform(exeName);
        for (const TUnitStartup &startup : unitStartups)
            startup();
        mainBlock();
    } catch (...) {
        reportStartupFailure(exeName);
        exitCode = 1;
    }
    // Runs after a failed start as well, to free whatever part of the platform was created. A
    // failure here also turns the exit code into 1.
    try {
        StopPlatform();
    } catch (...) {
        reportStartupFailure(exeName);
        exitCode = 1;
    }
    return exitCode;
}

// --- TApplication ---

// While a call waits for another program, the windows keep painting.
TApplication::TApplication(TComponent *owner) : TComponent(owner)
{
    SetWaitHook(KeepWindowsPainted);
}


// Frees the forms first, while the application they report to is whole.
TApplication::~TApplication()
{
    SetWaitHook(nullptr);
    while (componentCount() > 0) {
        TComponent *last = components(componentCount() - 1);
        if (auto *form = dynamic_cast<TForm *>(last))
            form->BeforeDestruction(); // while the form's own class is still whole
        delete last;
    }
}

void TApplication::formDestroyed(TForm *form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    mainForm_->Show();
    // exec can return without Terminate having been called, so the loop is entered again until the
    // flag is set or the main form is gone.
    while (!terminated_ && mainForm_)
        QApplication::exec();
}

void TApplication::Terminate()
{
    // exit acts only on a loop that is already running. A call made before Run is remembered by
    // this flag alone: Run then shows the main form but does not enter the loop.
    terminated_ = true;
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ShowException(const std::exception &e)
{
    auto *own = dynamic_cast<const Exception *>(&e);
    String message = own ? own->message() : String(e.what());
    ShowMessageBox(title_, message + ".", TBoxIcon::Stop, false, {mbOK});
}

void TApplication::HandleException()
{
    try {
        throw;
    } catch (const EAbort &) {
        // a silent exception: it only ends what was running
    } catch (const std::bad_alloc &) {
        // Replaces the library's own what() text with a readable message. EAbort is caught ahead
        // of the general handlers so that they cannot report it.
        ShowException(EOutOfMemory("Out of memory"));
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown exception"));
    }
}

// The hint is a short string: at most 255 characters.
void TApplication::setHint(const String &hint)
{
    String cut = ShortString(hint);
    if (cut == hint_)
        return;
    hint_ = std::move(cut);
    FireEvent(onHint_, this);
}

// --- TScreen ---

TScreen::TScreen(TComponent *owner) : TComponent(owner) {}

TScreen::~TScreen()
{
    if (overridden_)
        QApplication::restoreOverrideCursor();
}

// Qt keeps override cursors on a stack, and overridden_ records that one entry there is ours.
// Going from crDefault to crHourGlass pushes it, going on to another shape changes it in place,
// and returning to crDefault pops it, so pushes and pops stay paired.
void TScreen::setCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (cursor == crDefault) {
        if (overridden_)
            QApplication::restoreOverrideCursor();
        overridden_ = false;
    } else if (overridden_) {
        QApplication::changeOverrideCursor(QCursor(CursorToShape(cursor)));
    } else {
        QApplication::setOverrideCursor(QCursor(CursorToShape(cursor)));
        overridden_ = true;
    }
}

TForm *TScreen::forms(int index) const
{
    if (index < 0 || index >= formCount())
        throw EListError("List index out of bounds");
    return forms_[std::size_t(index)];
}

int TScreen::width() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::height() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void TScreen::addForm(TForm *form)
{
    forms_.push_back(form);
}

void TScreen::removeForm(TForm *form)
{
    // Both pointers below are cleared with the list entry, so a later activation cannot send
    // OnDeactivate to a freed form.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (focusedForm_ == form)
        focusedForm_ = nullptr;
    if (activeForm_ == form) {
        activeForm_ = nullptr;
        FireEvent(onActiveFormChange_, this);
    }
}

// Coming back from another program, from a message box or from a modal form finds the same
// focused form, so no activation fires then.
void TScreen::formActivated(TForm *form)
{
    TForm *previousActive = activeForm_;
    bool activate = false;
    TForm *deactivated = nullptr;
    // A modal form leaves focusedForm_ alone. With A focused, opening modal M makes M active and
    // fires its OnActivate; when A regains the focus it still equals focusedForm_, so just the
    // active form change fires.
    if (form->isModal()) {
        activate = form != activeForm_;
    } else if (form != focusedForm_) {
        deactivated = focusedForm_;
        focusedForm_ = form;
        activate = true;
    }
    // The state is complete before the first event, so handlers see the new active form. The order
    // is OnDeactivate of the old form, the screen's change event, then OnActivate of the new one.
    activeForm_ = form;
    if (deactivated)
        FireEvent(deactivated->onDeactivate(), deactivated);
    if (activeForm_ != previousActive)
        FireEvent(onActiveFormChange_, this);
    if (activate)
        FireEvent(form->onActivate(), form);
}
