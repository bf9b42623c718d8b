/*
 * Arms the answer before f runs, and copies what was seen before its own box can change it.
 */
#include "boxtesting.h"

#include "dialogs.h"

TBoxSeen BoxOf(const std::function<void()> &f)
{
    auto seen = AnswerNextBox("&OK");
    f();
    TBoxSeen result = *seen;
    if (!result.shown)
        ShowMessage("-");
    return result;
}
