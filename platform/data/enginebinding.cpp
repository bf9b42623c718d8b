/*
 * Passes record counts on to the engine unless the entry's number is in a shared set of missing
 * ones.
 */
#include "enginebinding.h"

#include <set>

namespace {

std::set<int> &missingEntries()
{
    // Starts empty: an entry is available until marked missing.
    static std::set<int> missing;
    return missing;
}

} // namespace

engine::Status EngineRecordCount(engine::CursorHandle cursor, std::int32_t *count)
{
    if (missingEntries().count(RecordCountEntry))
        return EntryNotBound;
    return engine::getRecordCount(cursor, count);
}

void setEngineEntryAvailable(int entry, bool available)
{
    if (available)
        missingEntries().erase(entry);
    else
        missingEntries().insert(entry);
}
