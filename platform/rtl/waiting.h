#pragma once
// Waiting on something outside the program (another program's lock on a database): the hook
// that keeps the program's windows painted meanwhile, installed by the forms layer and called
// by whoever waits.
using TWaitHook = void (*)();

// Installs hook (null for none); returns the one installed before.
TWaitHook SetWaitHook(TWaitHook hook);
// Called now and then while a call waits; runs the installed hook, if any.
void WhileWaiting();
