#pragma once
// Forms: the program's windows, read from their form files.
#include "controls.h"

#include <QMargins>

class QEventLoop;
class TButton;
class TMainMenu;
class TMDIClient;
class TMenuItem;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
inline const std::vector<String> TPositionNames = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                                  "poScreenCenter"};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
inline const std::vector<String> TWindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
inline const std::vector<String> TFormStyleNames = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
inline const std::vector<String> TFormBorderStyleNames = {"bsNone",   "bsSingle",     "bsSizeable",
                                                         "bsDialog", "bsToolWindow", "bsSizeToolWin"};

constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8;

// A window of the program; derived classes publish their fields and handlers and read their
// form file in the constructor with ReadForm.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent *owner);
    // For derived kinds of window (an MDI child) that bring their own top-level widget.
    TForm(TComponent *owner, QWidget *window);
    ~TForm() override;

    // Reads the embedded form file resourceName into this form, then fires OnCreate.
    void ReadForm(const String &resourceName, TBindings &bindings);

    int clientWidth() const;
    void setClientWidth(int width);
    int clientHeight() const;
    void setClientHeight(int height);
    TPosition position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    int pixelsPerInch() const { return pixelsPerInch_; }
    void setPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    int textHeight() const { return textHeight_; }
    void setTextHeight(int height) { textHeight_ = height; }
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool autoScroll) { autoScroll_ = autoScroll; }
    TFormStyle formStyle() const { return formStyle_; }
    // fsMDIForm gives the form an area of child windows; fsMDIChild puts it into the main
    // form's area.
    void setFormStyle(TFormStyle style);
    TMainMenu *menu() const { return menu_; }
    void setMenu(TMainMenu *menu);
    TMenuItem *windowMenu() const { return windowMenu_; }
    void setWindowMenu(TMenuItem *item);
    // An fsMDIForm's children (none on other forms): the active one, their number, and each,
    // the most recently focused first (null out of range).
    TForm *activeMDIChild() const;
    int mdiChildCount() const;
    TForm *mdiChildren(int index) const;
    void Cascade();
    void Tile();
    void ArrangeIcons();
    TFormBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle style);
    TWindowState windowState() const;
    void setWindowState(TWindowState state);
    TWinControl *activeControl() const { return activeControl_; }
    void setActiveControl(TWinControl *control);
    int modalResult() const { return modalResult_; }
    // A non-zero result ends a modal run.
    void setModalResult(int result);
    // True while the form runs modally.
    bool isModal() const { return modalLoop_ != nullptr; }
    // True while the form is the screen's active form.
    bool active() const;

    void setVisible(bool visible) override;
    // Shows the form and brings it to the front.
    void Show();
    // Asks OnCloseQuery, then OnClose decides: hide, minimise, free or nothing; closing the
    // main form ends the program. A modal form ends its modal run with mrCancel.
    void Close();
    // Shows the form modally and returns its modal result once a button or Close ends the run.
    int ShowModal();
    // Frees the form once the events now waiting have been handled.
    void Release();
    // Fires OnDestroy once, while every component of the form still exists.
    void BeforeDestruction();

    const TNotifyEvent &onCreate() const { return onCreate_; }
    void setOnCreate(TNotifyEvent h) { onCreate_ = std::move(h); }
    const TNotifyEvent &onDestroy() const { return onDestroy_; }
    void setOnDestroy(TNotifyEvent h) { onDestroy_ = std::move(h); }
    const TNotifyEvent &onActivate() const { return onActivate_; }
    void setOnActivate(TNotifyEvent h) { onActivate_ = std::move(h); }
    const TNotifyEvent &onDeactivate() const { return onDeactivate_; }
    void setOnDeactivate(TNotifyEvent h) { onDeactivate_ = std::move(h); }
    const TCloseEvent &onClose() const { return onClose_; }
    void setOnClose(TCloseEvent h) { onClose_ = std::move(h); }
    const TCloseQueryEvent &onCloseQuery() const { return onCloseQuery_; }
    void setOnCloseQuery(TCloseQueryEvent h) { onCloseQuery_ = std::move(h); }

protected:
    String getText() const override;
    void setTextValue(const String &text) override;
    void applyBounds() override;
    bool widgetEvent(QEvent *event) override;
    // Whether the form may close: OnCloseQuery's answer.
    virtual bool CloseQuery();
    // Runs OnClose with the proposed action, which it may change.
    virtual void DoClose(TCloseAction &action);

private:
    QMargins frameMargins() const;
    // The form's Default button for Enter, its Cancel button for Escape, or null.
    TButton *keyButton(int key) const;
    void placeOnScreen();
    void linkTabOrder();

    TPosition position_ = poDesigned;
    int pixelsPerInch_ = 96;
    int textHeight_ = 16;
    bool autoScroll_ = true;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TWinControl *activeControl_ = nullptr;
    int modalResult_ = mrNone;
    QEventLoop *modalLoop_ = nullptr;
    bool shownOnce_ = false;
    bool clientSized_ = false;
    QMargins appliedMargins_;
    bool destroyed_ = false;
    TNotifyEvent onCreate_, onDestroy_, onActivate_, onDeactivate_;
    TCloseEvent onClose_;
    TCloseQueryEvent onCloseQuery_;
    TMainMenu *menu_ = nullptr;
    TMenuItem *windowMenu_ = nullptr;
    TMDIClient *mdiClient_ = nullptr;
    friend class TScreen;
};
