#include "session.h"

#include "aliases.h"
#include "database.h"
#include "errors.h"
#include "handles.h"

namespace engine {
namespace detail {
namespace {

bool initialized = false;
constexpr int defaultBusyTimeout = 5000;
int busyTimeout = defaultBusyTimeout;
std::vector<AliasInfo> configured;
HandleTable<Database> databases;
std::map<String, DatabaseHandle> databaseOfAlias;

} // namespace

std::uint32_t nextHandle()
{
    // 0 is skipped when the counter wraps: after 4294967295 the first increment gives 0 and the
    // second 1.
    static std::uint32_t last = 0;
    if (++last == 0)
        ++last;
    return last;
}

// Ok on a started engine, else NotInitialized recorded.
Status requireInit()
{
    return initialized ? Ok : fail(NotInitialized);
}

// The database behind a handle; InvalidHandle for anything else.
Status findDatabase(DatabaseHandle handle, Database **db)
{
    if (Status s = requireInit())
        return s;
    *db = databases.find(handle);
    return *db ? Ok : fail(InvalidHandle, {Format("Database handle %d", {unsigned(handle)})});
}

} // namespace detail

using namespace detail;

Status init()
{
    if (initialized)
        return Ok;
    if (Status s = checkFault(FaultSite::Init))
        return s;
    // Loaded into a local first, so a failed load leaves the engine unstarted and init can be
    // called again.
    std::vector<AliasInfo> aliases;
    if (Status s = loadAliases(&aliases))
        return s;
    configured = std::move(aliases);
    initialized = true;
    return Ok;
}

Status shutdown()
{
    closeAllCursors();
    freeAllStatements();
    databases.clear();
    databaseOfAlias.clear();
    configured.clear();
    initialized = false;
    busyTimeout = defaultBusyTimeout;
    clearFaults();
    clearErrors();
    return Ok;
}

bool isInitialized()
{
    return initialized;
}

void setBusyTimeout(int milliseconds)
{
    busyTimeout = milliseconds;
    for (auto &entry : databaseOfAlias)
        databases.find(entry.second)->setBusyTimeout(milliseconds);
}

Status listAliases(std::vector<AliasInfo> *aliases)
{
    if (Status s = requireInit())
        return s;
    *aliases = configured;
    return Ok;
}

Status getAlias(const String &name, AliasInfo *info)
{
    if (Status s = requireInit())
        return s;
    for (const AliasInfo &a : configured) {
        if (AnsiCompareText(a.name, name) == 0) {
            *info = a;
            return Ok;
        }
    }
    return fail(NoSuchAlias, {Format("Alias: %s", {name})});
}

Status openDatabase(const String &alias, DatabaseHandle *db)
{
    AliasInfo info;
    if (Status s = getAlias(alias, &info))
        return s;
    // The key is the configured spelling from getAlias, which ignores case, so "Sales" and "SALES"
    // share one handle.
    auto cached = databaseOfAlias.find(info.name);
    if (cached != databaseOfAlias.end()) {
        *db = cached->second;
        return Ok;
    }
    if (Status s = checkFault(FaultSite::OpenDatabase))
        return s;
    std::unique_ptr<Database> opened;
    if (Status s = Database::open(info, busyTimeout, &opened))
        return s;
    *db = databases.add(std::move(opened));
    databaseOfAlias[info.name] = *db;
    return Ok;
}

} // namespace engine
