#include "waiting.h"

namespace {

TWaitHook installed = nullptr;

} // namespace

TWaitHook SetWaitHook(TWaitHook hook)
{
    TWaitHook before = installed;
    installed = hook;
    return before;
}

// Runs the hook; a wait that begins while the hook runs only waits.
void WhileWaiting()
{
    static bool running = false;
    if (!installed || running)
        return;
    running = true;
    installed();
    running = false;
}
