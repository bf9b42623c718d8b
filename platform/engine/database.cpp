#include "database.h"

#include "counters.h"
#include "errors.h"
#include "tableschema.h"
#include "waiting.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace engine::detail {
namespace {

// SQLite's busy handler while another program holds a lock: waits in short steps until the lock
// is free or the busy timeout (*timeout milliseconds) has passed since the first attempt, and
// lets the program keep its windows painted between the steps. 0 ends the wait: the call then
// fails with SQLITE_BUSY.
int waitForLock(void *timeout, int attempt)
{
    using Clock = std::chrono::steady_clock;
    static Clock::time_point started;
    if (attempt == 0)
        started = Clock::now();
    const Clock::duration limit = std::chrono::milliseconds(*static_cast<const int *>(timeout));
    if (Clock::now() - started >= limit)
        return 0;
    WhileWaiting();
    const Clock::duration left = limit - (Clock::now() - started);
    if (left > Clock::duration::zero())
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
    return 1;
}

// Opens a connection to an existing database file (never creates one) with extended result
// codes, waiting for other programs' locks up to *busyTimeout milliseconds.
Status openConnection(const AliasInfo &alias, const FileAccess &access, const int *busyTimeout, sqlite3 **conn)
{
    // One thread uses the engine, so SQLite's own locking of each call is not needed.
    int rc = sqlite3_open_v2(access.name.c_str(), conn, access.flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(*conn, 1);
        sqlite3_busy_handler(*conn, waitForLock, const_cast<int *>(busyTimeout));
        return Ok;
    }
    Status s = failSqlite(*conn, rc, CannotOpenDatabase,
                          {Format("Alias %s: %s", {alias.name, alias.path})});
    sqlite3_close_v2(*conn);
    *conn = nullptr;
    return s;
}

// Fails when the alias' file cannot be read (missing, or refused to this program).
Status checkReadable(const AliasInfo &alias)
{
    if (::access(alias.path.c_str(), R_OK) == 0)
        return Ok;
    return fail(CannotOpenDatabase, {Format("Alias %s: %s", {alias.name, alias.path}), std::strerror(errno)});
}

// Ok when the file a connection opened begins as every database file does. SQLite would take
// an empty file for an empty database and write one into it; the engine writes only to a file
// that already is a database. The bytes are read through the connection's own descriptor:
// closing another one of the file would drop the locks that this process's other connections
// hold on it, and another program could then change the file under them.
Status checkDatabaseFile(sqlite3 *conn, const AliasInfo &alias)
{
    static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
    char start[sizeof header] = {};
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(conn, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods &&
        file->pMethods->xFileSize(file, &size) == SQLITE_OK && size >= sqlite3_int64(sizeof start) &&
        file->pMethods->xRead(file, start, sizeof start, 0) == SQLITE_OK && std::memcmp(start, header, sizeof header) == 0)
        return Ok;
    return fail(CannotOpenDatabase, {Format("Alias %s: %s", {alias.name, alias.path}),
                                     size == 0 ? "The file is empty: it is not a database" : "The file is not a database"});
}

// Whether this program may change the file: the file itself and its directory (where SQLite
// keeps the journal, the write-ahead log and its index) must both take writes.
bool mayWrite(const String &path)
{
    const std::size_t slash = path.rfind('/');
    const String directory = slash == String::npos ? String(".") : path.substr(0, slash ? slash : 1);
    return ::access(path.c_str(), W_OK) == 0 && ::access(directory.c_str(), W_OK) == 0;
}

// The file as an SQLite URI that reads it as immutable: no locks, no write-ahead log index.
String immutableUri(const String &path)
{
    String uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += char(c);
        else
            uri += Format("%%%.2X", {int(c)});
    }
    return uri + "?immutable=1";
}

void finalizeAll(std::map<String, sqlite3_stmt *> &statements)
{
    for (auto &entry : statements)
        sqlite3_finalize(entry.second);
    statements.clear();
}

const int idleReaderLimit = 4;

// Runs a statement without result on a reader, prepared once for it.
int runOnReader(Reader *reader, const char *sql)
{
    sqlite3_stmt *&stmt = reader->statements[sql];
    if (!stmt && sqlite3_prepare_v3(reader->conn, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errcode(reader->conn);
    int rc = stepStatement(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

Database::Database(AliasInfo alias, FileAccess access, int busyTimeout)
    : alias_(std::move(alias)), access_(std::move(access)), conn_(nullptr), busyTimeout_(busyTimeout)
{
}

// Opens the main connection.
Status Database::connect()
{
    return openConnection(alias_, access_, &busyTimeout_, &conn_);
}

// Opens the alias' database. A database this program may change goes into WAL mode, so that
// readers and one writer of any program work side by side. One on a read-only file, directory
// or mount is opened read-only and left as it is: browsing works, and every change fails with
// ReadOnlyDatabase. When even reading would need the write-ahead log's index, which such a
// directory cannot take, the file is read as immutable: nobody can be writing to it through a
// log there. CannotOpenDatabase when the file is missing or is not a database.
Status Database::open(const AliasInfo &alias, int busyTimeout, std::unique_ptr<Database> *db)
{
    if (Status s = checkReadable(alias))
        return s;
    const bool writable = mayWrite(alias.path);
    FileAccess access{alias.path, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY};
    std::unique_ptr<Database> opened(new Database(alias, access, busyTimeout));
    if (Status s = opened->connect())
        return s;
    sqlite3 *conn = opened->conn_;
    if (Status s = checkDatabaseFile(conn, alias))
        return s;
    // Reading the journal mode also proves that the file is a database.
    int rc = sqlite3_exec(conn, writable ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode", nullptr, nullptr, nullptr);
    if (!writable && (rc & 0xff) == SQLITE_CANTOPEN) {
        opened.reset(new Database(alias, {immutableUri(alias.path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}, busyTimeout));
        if (Status s = opened->connect())
            return s;
        conn = opened->conn_;
        rc = sqlite3_exec(conn, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        return failSqlite(conn, rc, CannotOpenDatabase,
                          {Format("Alias %s: %s", {alias.name, alias.path})});
    *db = std::move(opened);
    return Ok;
}

Database::~Database()
{
    endCommandRead();
    finalizeAll(statements_);
    for (auto &reader : readers_) {
        finalizeAll(reader->statements);
        sqlite3_close_v2(reader->conn);
    }
    sqlite3_close_v2(conn_);
}

// A prepared statement of the main connection for sql, prepared once and kept; the caller
// resets it after use. StatementNotAccepted/NoSuchTable with SQLite's message on failure.
Status Database::cached(const String &sql, sqlite3_stmt **stmt)
{
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        *stmt = it->second;
        return Ok;
    }
    int rc = sqlite3_prepare_v3(conn_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK)
        return failSqlite(conn_, rc, StatementNotAccepted);
    statements_[sql] = *stmt;
    return Ok;
}

// The number of rows this connection changed since it was opened.
std::int64_t Database::ownChanges() const
{
    return sqlite3_total_changes64(conn_);
}

// The database's data version as this connection's last transaction saw it.
std::uint32_t Database::seenVersion() const
{
    unsigned version = 0;
    sqlite3_file_control(conn_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// The data version now: a short read transaction brings it up to date. Within a command's
// read transaction it is that of the transaction's snapshot, read once.
std::uint32_t Database::currentVersion()
{
    commandRead();
    if (commandRead_ && commandVersionRead_)
        return seenVersion();
    if (dataVersion_ || cached("PRAGMA data_version", &dataVersion_) == Ok) {
        stepStatement(dataVersion_);
        sqlite3_reset(dataVersion_);
        commandVersionRead_ = commandRead_;
    }
    return seenVersion();
}

namespace {

int commandDepth = 0;
std::vector<Database *> commandReaders;  // the databases within a command's read transaction

} // namespace

// Runs BEGIN or COMMIT on the main connection through its kept statement.
int Database::transactionStep(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (cached(sql, &stmt) != Ok)
        return SQLITE_ERROR;
    int rc = stepStatement(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool withinCommand()
{
    return commandDepth > 0;
}

// Within a command, in autocommit: begins the command's read transaction, which the next
// statement starts and the command's end (or a change to the database) ends.
void Database::commandRead()
{
    if (commandRead_ || commandDepth == 0 || !sqlite3_get_autocommit(conn_))
        return;
    if (transactionStep("BEGIN") != SQLITE_OK)
        return;
    commandRead_ = true;
    commandVersionRead_ = false;
    ++commandReads_;
    commandReaders.push_back(this);
}

// Ends the command's read transaction, before the connection changes anything or at the end
// of the command; the command's later reads begin another.
void Database::endCommandRead()
{
    if (!commandRead_)
        return;
    commandRead_ = false;
    std::erase(commandReaders, this);
    if (!sqlite3_get_autocommit(conn_))
        transactionStep("COMMIT");
}

// A reader connection for a query. Its statement's first step begins the read transaction
// (the snapshot) in autocommit, which ends when the statement has run to its end, unless
// keepSnapshot() made it explicit first.
Status Database::takeReader(Reader **reader)
{
    if (idle_.empty()) {
        auto fresh = std::make_unique<Reader>();
        if (Status s = openConnection(alias_, access_, &busyTimeout_, &fresh->conn))
            return s;
        sqlite3_exec(fresh->conn, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        idle_.push_back(fresh.get());
        readers_.push_back(std::move(fresh));
    }
    *reader = idle_.back();
    idle_.pop_back();
    return Ok;
}

// Makes the reader's read transaction explicit (called while its statement still holds it, or
// before the first step), so that the snapshot outlasts the statement's end and its re-runs.
Status Database::keepSnapshot(Reader *reader)
{
    if (!sqlite3_get_autocommit(reader->conn))
        return Ok;
    int rc = runOnReader(reader, "BEGIN");
    return rc == SQLITE_OK ? Ok : failSqlite(reader->conn, rc, DatabaseFault);
}

// Takes the reader back from a closed query. Its read transaction (its statement left as it
// was) ends only when the next query has begun its own (or at the next return): while any
// connection of this process holds the database's shared locks, another one takes and drops
// them without a call to the system, so closing a result and running it again does not pay
// for the locks twice.
void Database::returnReader(Reader *reader)
{
    endLingering();
    lingering_ = reader;
}

// Ends the read transaction of the last returned reader, which keeps the connection for the
// next query (a few at most).
void Database::endLingering()
{
    Reader *reader = lingering_;
    if (!reader)
        return;
    lingering_ = nullptr;
    endSnapshot(reader);
    if (int(idle_.size()) < idleReaderLimit) {
        idle_.push_back(reader);
        return;
    }
    for (auto it = readers_.begin(); it != readers_.end(); ++it) {
        if (it->get() == reader) {
            finalizeAll(reader->statements);
            sqlite3_close_v2(reader->conn);
            readers_.erase(it);
            return;
        }
    }
}

// Ends the reader's read transaction: its statements are reset and an explicit transaction
// committed. A result that holds every row it has calls this, so that it no longer keeps
// other programs' changes in the write-ahead log.
void Database::endSnapshot(Reader *reader)
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(reader->conn, nullptr); stmt; stmt = sqlite3_next_stmt(reader->conn, stmt))
        if (sqlite3_stmt_busy(stmt))
            sqlite3_reset(stmt);
    if (!sqlite3_get_autocommit(reader->conn))
        runOnReader(reader, "COMMIT");
}

// Every connection of the database waits this long for a lock from now on.
void Database::setBusyTimeout(int milliseconds)
{
    busyTimeout_ = milliseconds;
}

// Runs a transaction statement (BEGIN IMMEDIATE, COMMIT, ROLLBACK) on the main connection.
Status Database::transaction(const char *sql)
{
    endCommandRead();
    int rc = sqlite3_exec(conn_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Ok : failSqlite(conn_, rc, DatabaseFault);
}

} // namespace engine::detail

namespace engine {

// A user command begins: its reads of each database share one read transaction.
void beginCommand()
{
    ++detail::commandDepth;
}

// The command ends: the read transactions it began end.
void endCommand()
{
    if (detail::commandDepth == 0 || --detail::commandDepth > 0)
        return;
    while (!detail::commandReaders.empty())
        detail::commandReaders.back()->endCommandRead();
}

} // namespace engine

namespace engine::detail {

// The table descriptions read so far; emptied whenever the database's schema changed.
SchemaCache &Database::schemas()
{
    std::int64_t version = -2;
    if (schemaVersionOf_ || cached("PRAGMA schema_version", &schemaVersionOf_) == Ok) {
        if (stepStatement(schemaVersionOf_) == SQLITE_ROW)
            version = sqlite3_column_int64(schemaVersionOf_, 0);
        sqlite3_reset(schemaVersionOf_);
    }
    if (version != schemaVersion_)
        schemas_.clear();
    schemaVersion_ = version;
    return schemas_;
}

} // namespace engine::detail
