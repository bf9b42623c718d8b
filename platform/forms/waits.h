#pragma once
// The message loop around calls that wait for another program: windows keep painting, and what
// would run a command of the program waits until the call is over.
#include <functional>

// Runs command from the message loop once the current message is handled; while a call waits
// for another program (a database lock), only once that wait is over.
void PostCommand(std::function<void()> command);
// The wait hook the application installs: handles the window system's messages that paint,
// place and size windows. User input and timers stay queued; a window's close and a form's
// activation that arrive meanwhile are handled, as posted commands, after the wait.
void KeepWindowsPainted();
