#pragma once
// Message boxes: the program's questions and notices, the exception report's box and the
// start-up failure box.
#include "sysutils.h"

#include <initializer_list>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbHelp, mbAbort, mbRetry, mbIgnore, mbAll };

// A set of message box buttons, written {mbOK, mbCancel}.
class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
    bool contains(TMsgDlgBtn button) const { return bits_ & (1u << button); }

private:
    unsigned bits_ = 0;
};

enum class TBoxIcon { Information, Question, Warning, Stop };

// A modal message box centred on the screen, its text wrapped at half the screen's width;
// with accelerators, "&" underlines the next character and "&&" shows one. Returns the
// result of the button pressed (mrOk, ...); Escape and closing the box give mrCancel.
// With QUILLMARK_AUTO_ANSWER=1 in the environment the box is not shown: its title and text
// go to standard error and the default button's result is returned.
int ShowMessageBox(const String &title, const String &text, TBoxIcon icon, bool accelerators,
                   TMsgDlgButtons buttons);

// The program's message box: titled by its type ("Information", "Confirm", ...), with that
// type's icon and the buttons asked for, "&OK" the default.
int MessageDlg(const String &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// An information box with the program's title and one OK button.
void ShowMessage(const String &message);

// The start-up failure box: "Application Error", stop icon, one OK button, and the three lines
// "Exception <class> in", "module <module> at <address>.", the message with a closing full
// stop; the same lines also go to standard error.
void ShowStartupFailure(const String &className, const String &module, const void *address,
                        const String &message);
