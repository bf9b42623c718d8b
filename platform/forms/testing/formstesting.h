#pragma once
// Test helpers that drive forms as a user does: message boxes answered, clicks and keys.
#include "controls.h"

#include <functional>
#include <memory>

class QWidget;

// Starts Qt and the platform's units once for the whole test program.
void StartTestPlatform();

// What a message box showed to the helper that answered it.
struct TBoxSeen {
    bool shown = false;
    String title;
    String text;
};

// Runs act on the first visible top-level widget whose object name or class is name, once it
// is up: looks each few milliseconds while the program waits in the widget's own loop, and
// gives up after a quarter minute or as soon as wanted (when given) says false.
void WhenShown(const String &name, std::function<void(QWidget *)> act, std::function<bool()> wanted = {});

// Arms an answer for the next message box: once it is up, records its title and text and
// presses the button with the caption button ("&OK"), or "Escape", or "Close" (its close box).
// The answer is withdrawn when the test lets go of the result.
std::shared_ptr<TBoxSeen> AnswerNextBox(const String &button);
// Runs f and returns the box it showed, answered with "&OK". When it showed none, a box of the
// helper's own takes the armed answer, so that it cannot answer a later box.
TBoxSeen BoxOf(const std::function<void()> &f);

// A left mouse click in the middle of the control's widget.
void ClickControl(TControl *control);
// Types text into the control as key presses.
void TypeText(TWinControl *control, const String &text);
// Types text into widget key by key, whatever its characters.
void TypeKeys(QWidget *widget, const QString &text);
// Presses one key (a Qt::Key) on the control.
void PressKey(TWinControl *control, int key);
