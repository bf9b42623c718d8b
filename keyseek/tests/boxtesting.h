#pragma once
// Catching the message box that one step of a test shows, for the programs' tests.
#include "formstesting.h"

#include <functional>

// Runs f and returns the box it showed, answered with "&OK". When it showed none, a box of the
// helper's own takes the armed answer, so that it cannot answer a later box.
TBoxSeen BoxOf(const std::function<void()> &f);
