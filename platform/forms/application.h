#pragma once
// The application and screen objects: start-up, message loop, exception report, cursor and
// the active form.
#include "forms.h"

#include <exception>
#include <vector>

// The desktop as the program sees it: its cursor, its forms and the one that is active.
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent *owner);
    ~TScreen() override;

    TCursor cursor() const { return cursor_; }
    // crHourGlass and other shapes show over every window of the program at once; crDefault
    // gives each window its own cursor back; setting the value already set does nothing.
    void setCursor(TCursor cursor);
    // The form that holds the focus (a modal form while it runs), or null.
    TForm *activeForm() const { return activeForm_; }
    const TNotifyEvent &onActiveFormChange() const { return onActiveFormChange_; }
    void setOnActiveFormChange(TNotifyEvent h) { onActiveFormChange_ = std::move(h); }
    int formCount() const { return int(forms_.size()); }
    TForm *forms(int index) const;
    int width() const;
    int height() const;
    int pixelsPerInch() const { return 96; }

private:
    friend class TForm;
    friend class TMDIClient;
    void addForm(TForm *form);
    void removeForm(TForm *form);
    // A form's window took the focus: fires OnActivate when it becomes the program's focused
    // form, that is when no form or another non-modal form of the program had the focus.
    void formActivated(TForm *form);

    TCursor cursor_ = crDefault;
    bool overridden_ = false;
    std::vector<TForm *> forms_;
    TForm *activeForm_ = nullptr;
    TForm *focusedForm_ = nullptr; // the last non-modal form that held the focus
    TNotifyEvent onActiveFormChange_;
};

// The program: its forms, its main window, its message loop and its exception report.
class TApplication : public TComponent {
public:
    using TUnitStartup = std::function<void()>;
    // The main block's frame: starts Qt and the platform's units (Application, Screen, the
    // clipboard), then the program's unit start-ups in order, then mainBlock. An exception
    // leaving any of them shows the start-up failure box and gives exit code 1; otherwise 0.
    // The forms, the units' exit procedures and the platform are freed before returning.
    static int Execute(int argc, char *argv[], const std::vector<TUnitStartup> &unitStartups,
                       const std::function<void()> &mainBlock);

    explicit TApplication(TComponent *owner);
    ~TApplication() override;

    // Creates a form owned by the application into var; the first form created becomes the
    // main window. A constructor that raises frees the half-built form, leaves var null and
    // passes the exception on.
    template <class T>
    void CreateForm(T *&var)
    {
        var = nullptr;
        T *form = new T(this);
        var = form;
        if (!mainForm_)
            mainForm_ = form;
    }
    TForm *mainForm() const { return mainForm_; }
    // Shows the main window and handles messages until Terminate.
    void Run();
    void Terminate();
    bool terminated() const { return terminated_; }
    // Handles the messages waiting now, then returns.
    void ProcessMessages();
    // The exception report: a box captioned with the title, the message and a full stop,
    // with the stop icon.
    void ShowException(const std::exception &e);
    // Inside a catch: reports the exception being handled (EAbort silently) and ends it.
    void HandleException();

    const String &title() const { return title_; }
    void setTitle(const String &title) { title_ = title; }
    // The executable's path as it was started.
    const String &exeName() const { return exeName_; }
    const String &hint() const { return hint_; }
    // Sets the application's hint and fires OnHint when it changes.
    void setHint(const String &hint);
    const TNotifyEvent &onHint() const { return onHint_; }
    void setOnHint(TNotifyEvent h) { onHint_ = std::move(h); }

private:
    friend class TForm;
    friend void StartPlatform(const String &exeName);
    void formDestroyed(TForm *form);

    TForm *mainForm_ = nullptr;
    bool terminated_ = false;
    String title_;
    String exeName_;
    String hint_;
    TNotifyEvent onHint_;
};

extern TApplication *Application;
extern TScreen *Screen;

// Registers a unit's exit procedure, run after the forms are freed, the last registered first.
void AddExitProc(std::function<void()> proc);
// Creates Application and Screen if there are none yet (Execute does it; tests call it).
void StartPlatform(const String &exeName);
// Frees the forms, runs the exit procedures and frees Application, Screen and the clipboard.
void StopPlatform();
