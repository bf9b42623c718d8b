#include "errors.h"

#include <map>
#include <sqlite3.h>

namespace engine {
namespace {

std::vector<ErrorEntry> errorStack;

struct ArmedFault {
    Status status;
    int skip;
};
std::map<FaultSite, ArmedFault> armedFaults;
// The result code of the step fault that fired last, until a failure records it.
int injectedStep = 0;

} // namespace

std::vector<ErrorEntry> lastErrors()
{
    return errorStack;
}

String statusText(Status status)
{
    switch (status) {
    case Ok: return "Operation succeeded";
    case AtBeginning: return "At beginning of table";
    case AtEnd: return "At end of table";
    case RecordNotFound: return "Record not found";
    case NoIndex: return "Table has no index";
    case KeyViolation: return "Key violation";
    case ValueNotAccepted: return "Value not accepted by column";
    case RecordChanged: return "Record changed by another user";
    case RecordDeleted: return "Record deleted by another user";
    case Locked: return "Database is locked by another user";
    case CannotOpenDatabase: return "Cannot open database";
    case NoSuchTable: return "Table does not exist";
    case DatabaseFault: return "Database read or write failed";
    case ReadOnlyDatabase: return "Database is read-only";
    case NoSuchAlias: return "Unknown database alias";
    case ConfigInvalid: return "Invalid alias configuration";
    case UnknownDriver: return "Unknown database driver";
    case NotInitialized: return "Database engine not initialized";
    case InvalidHandle: return "Invalid handle";
    case InvalidParameter: return "Invalid parameter";
    case InvalidBookmark: return "Invalid bookmark";
    case NotSupported: return "Operation not supported";
    case ReadOnlyCursor: return "Cursor is read-only";
    case StatementNotAccepted: return "SQL statement not accepted";
    default: return String();
    }
}

namespace {

bool isBlankOrControl(unsigned char c)
{
    return c <= ' ';
}

// Folds every run of blanks and control characters into one blank, drops trailing ones
// and one closing full stop.
String foldEngineText(const String &text)
{
    String out;
    bool inRun = false;
    for (unsigned char c : text) {
        if (isBlankOrControl(c)) {
            inRun = true;
            continue;
        }
        if (inRun && !out.empty())
            out += ' ';
        inRun = false;
        out += char(c);
    }
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

String errorMessage(Status status, const std::vector<ErrorEntry> &entries)
{
    String message = entries.empty() ? String() : foldEngineText(entries.front().message);
    if (message.empty())
        message = Format("BDE error $%.4x", {unsigned(status)});
    String previous = message;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        String text = foldEngineText(entries[i].message);
        if (!text.empty() && text != previous)
            message = Format("%s. %s", {message, text});
        previous = text;
    }
    return message;
}

void failNext(FaultSite site, Status status, int skip)
{
    // Arming a site again replaces both its status and its remaining count.
    armedFaults[site] = {status, skip};
}

void clearFaults()
{
    armedFaults.clear();
    injectedStep = 0;
}

namespace detail {

void clearErrors()
{
    errorStack.clear();
}

// Starts a new error stack: the status' own text, then each non-empty detail. Returns status.
Status fail(Status status, std::initializer_list<String> details)
{
    errorStack.clear();
    // Added unconditionally, so the stack has a first entry even for a status without text.
    errorStack.push_back({status, statusText(status)});
    for (const String &d : details)
        if (!d.empty())
            errorStack.push_back({status, d});
    return status;
}

// Our status for an SQLite result code; fallback for a plain SQL error.
Status statusOfSqlite(int rc, Status fallback)
{
    switch (rc) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        return KeyViolation;
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return ValueNotAccepted;
    }
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT: return ValueNotAccepted;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Locked;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: return CannotOpenDatabase;
    case SQLITE_READONLY: return ReadOnlyDatabase;
    case SQLITE_ERROR: return fallback;
    default: return DatabaseFault;
    }
}

// Records a failed SQLite call: our status text, the details, then SQLite's own message.
Status failSqlite(sqlite3 *db, int rc, Status fallback, std::initializer_list<String> details)
{
    String sqliteMessage = rc == injectedStep ? "Injected fault" : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    injectedStep = 0;
    Status status = statusOfSqlite(rc, fallback);
    if (status == fallback && sqliteMessage.rfind("no such table", 0) == 0)
        status = NoSuchTable;
    fail(status, details);
    errorStack.push_back({status, sqliteMessage});
    return status;
}

// Fires an armed fault of the site: Ok when none fires, else the recorded failure status.
Status checkFault(FaultSite site)
{
    auto it = armedFaults.find(site);
    if (it == armedFaults.end())
        return Ok;
    // With skip 2, two checks pass and the third fires.
    if (it->second.skip > 0) {
        --it->second.skip;
        return Ok;
    }
    // Copied before erase() invalidates the iterator; erasing makes the fault fire once.
    Status status = it->second.status;
    armedFaults.erase(it);
    return fail(status, {"Injected fault"});
}

int stepFault()
{
    auto it = armedFaults.find(FaultSite::Step);
    if (it == armedFaults.end())
        return 0;
    if (it->second.skip > 0) {
        --it->second.skip;
        return 0;
    }
    const Status status = it->second.status;
    armedFaults.erase(it);
    injectedStep = status == Locked ? SQLITE_BUSY : status == ReadOnlyDatabase ? SQLITE_READONLY : SQLITE_IOERR;
    return injectedStep;
}

} // namespace detail
} // namespace engine
