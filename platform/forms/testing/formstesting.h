#pragma once
// Test helpers that drive forms as a user does: message boxes answered, clicks and keys.
#include "controls.h"

#include <memory>

// Starts Qt and the platform's units once for the whole test program.
void StartTestPlatform();

// What a message box showed to the helper that answered it.
struct TBoxSeen {
    bool shown = false;
    String title;
    String text;
};

// Arms an answer for the next message box: once it is up, records its title and text and
// presses the button with the caption button ("&OK"), or "Escape", or "Close" (its close box).
// The answer is withdrawn when the test lets go of the result.
std::shared_ptr<TBoxSeen> AnswerNextBox(const String &button);

// A left mouse click in the middle of the control's widget.
void ClickControl(TControl *control);
// Types text into the control as key presses.
void TypeText(TWinControl *control, const String &text);
// Types text into widget key by key, whatever its characters.
void TypeKeys(QWidget *widget, const QString &text);
// Presses one key (a Qt::Key) on the control.
void PressKey(TWinControl *control, int key);
