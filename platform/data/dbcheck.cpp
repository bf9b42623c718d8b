#include "dbcheck.h"

// The engine keeps the error stack of its last failed call; it describes this status only
// when its first entry carries it (a status passed in by program code may be older or made up).
void Check(engine::Status status)
{
    if (status == engine::Ok)
        return;
    std::vector<EDBEngineError::Entry> entries = engine::lastErrors();
    if (entries.empty() || entries.front().errorCode != status) {
        entries.clear();
        String text = engine::statusText(status);
        if (!text.empty())
            entries.push_back({status, text});
    }
    throw EDBEngineError(status, std::move(entries));
}

void DatabaseError(const String &message)
{
    throw EDatabaseError(message);
}
