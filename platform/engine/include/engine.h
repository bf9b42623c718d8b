#pragma once
// The database engine: aliases, databases, statements with positional parameters and cursors
// behind 32-bit handles, over SQLite. Every call returns a 16-bit Status (0 = success); on
// failure lastErrors() holds the error stack of that call. Not thread-safe: one thread uses it.
#include "sysutils.h"

#include <cstdint>
#include <vector>

namespace engine {

using Status = std::uint16_t;
using DatabaseHandle = std::uint32_t;  // 0 is never a valid handle
using StatementHandle = std::uint32_t;
using CursorHandle = std::uint32_t;

// Status codes; statusText() gives each one's text.
constexpr Status Ok = 0;
constexpr Status AtBeginning = 0x2101;          // "At beginning of table"
constexpr Status AtEnd = 0x2102;                // "At end of table"
constexpr Status RecordNotFound = 0x2103;       // "Record not found"
constexpr Status NoIndex = 0x2104;              // "Table has no index"
constexpr Status KeyViolation = 0x2201;         // "Key violation"
constexpr Status ValueNotAccepted = 0x2202;     // "Value not accepted by column"
constexpr Status RecordChanged = 0x2203;        // "Record changed by another user"
constexpr Status RecordDeleted = 0x2204;        // "Record deleted by another user"
constexpr Status Locked = 0x2301;               // "Database is locked by another user"
constexpr Status CannotOpenDatabase = 0x2401;   // "Cannot open database"
constexpr Status NoSuchTable = 0x2402;          // "Table does not exist"
constexpr Status DatabaseFault = 0x2403;        // "Database read or write failed"
constexpr Status ReadOnlyDatabase = 0x2404;     // "Database is read-only"
constexpr Status NoSuchAlias = 0x2501;          // "Unknown database alias"
constexpr Status ConfigInvalid = 0x2502;        // "Invalid alias configuration"
constexpr Status UnknownDriver = 0x2503;        // "Unknown database driver"
constexpr Status NotInitialized = 0x2504;       // "Database engine not initialized"
constexpr Status InvalidHandle = 0x2601;        // "Invalid handle"
constexpr Status InvalidParameter = 0x2602;     // "Invalid parameter"
constexpr Status InvalidBookmark = 0x2603;      // "Invalid bookmark"
constexpr Status NotSupported = 0x2701;         // "Operation not supported"
constexpr Status ReadOnlyCursor = 0x2702;       // "Cursor is read-only"
constexpr Status StatementNotAccepted = 0x2801; // "SQL statement not accepted"

// A column value: null, 64-bit integer, double, text (UTF-8 bytes, passed through as stored) or blob.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Blob };
    Value() = default;
    static Value integer(std::int64_t v);
    static Value real(double v);
    static Value text(String v);
    static Value blob(String bytes);
    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    std::int64_t asInteger() const { return int_; }   // Integer only
    double asFloat() const { return real_; }          // Float only
    const String &bytes() const { return bytes_; }    // Text or Blob
    bool operator==(const Value &other) const = default;

private:
    Kind kind_ = Kind::Null;
    std::int64_t int_ = 0;
    double real_ = 0;
    String bytes_;
};

// Opaque position of one record of one cursor; compare only through compareBookmarks().
using Bookmark = std::vector<std::uint8_t>;

// One record: a value per field, in field order, and the record's bookmark.
struct Record {
    std::vector<Value> values;
    Bookmark bookmark;
};

// Field kinds, mapped from the declared column type (see getCursorInfo).
enum class FieldType : std::uint8_t {
    Unknown, String, SmallInt, Integer, Word, LargeInt, Boolean, Float, Currency, BCD,
    Date, Time, DateTime, Blob, Memo, Bytes
};

// One field of a cursor: name, kind, size (String: characters; BCD: decimals), required flag.
struct FieldDesc {
    String name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    bool required = false;
};

// What a cursor shows: its fields, the key field numbers of its index (0-based, in key order;
// empty when the cursor has no index) and whether records can be changed through it.
struct CursorInfo {
    String tableName;   // the SQL table (empty for a query result)
    std::vector<FieldDesc> fields;
    std::vector<int> keyFields;
    bool readOnly = false;
};

// One alias of the configuration.
struct AliasInfo {
    String name;    // upper case
    String driver;  // "sqlite"
    String path;    // absolute database file
};

enum class SearchMode : std::uint8_t { Equal, GreaterOrEqual };

// Engine operations that a test can make fail (failNext). Step is inside the operations: each
// step of a statement on the database file, as a failing disk or another program's lock fails it.
enum class FaultSite : std::uint8_t {
    Init, OpenDatabase, Prepare, Bind, Execute, OpenTable, Read, Seek, Range, Skip,
    Bookmark, Count, Insert, Modify, Delete, Step
};

// ---- Session ------------------------------------------------------------------------------

// Starts the engine: reads the alias configuration (the file QUILLMARK_ALIASES names, else
// $XDG_CONFIG_HOME/quillmark/aliases.conf (default ~/.config), else the built-in QMKLOCAL and
// DBDEMOS under $XDG_DATA_HOME/quillmark/ (default ~/.local/share)). Opens no database.
// Fails with ConfigInvalid (entry "file:line: reason", or "file: ..." when the file that
// QUILLMARK_ALIASES names cannot be read) or UnknownDriver ("file:line: ..."); the engine then
// stays uninitialised.
// On an initialised engine it does nothing and returns Ok.
[[nodiscard]] Status init();

// Closes every cursor, statement and database and forgets the configuration, the busy timeout
// set, the armed faults and the error stack; init() may be called again (tests use this to
// switch configurations) and starts as the first did. Every handle becomes invalid.
Status shutdown();

bool isInitialized();

// One entry of an error stack: the status it was recorded under and its text.
struct ErrorEntry {
    Status errorCode;
    String message;
};

// The error stack of the last failed call: first entry the status' own text, further entries
// detail (alias, table, file, SQLite's message). Successful calls do not clear it.
std::vector<ErrorEntry> lastErrors();

// The message of a failure status and its error stack, as EDBEngineError shows it: each entry's
// text with blanks folded and a closing full stop dropped, repeats left out, joined by ". ".
String errorMessage(Status status, const std::vector<ErrorEntry> &entries);

// Our text for a status; empty for a status the engine does not know.
String statusText(Status status);

// Busy timeout for databases opened from now on and for those already open (default 5000 ms).
// A call that waits longer than this for another program's lock fails with Locked.
void setBusyTimeout(int milliseconds);

// The configured aliases, in configuration order. NotInitialized before init().
[[nodiscard]] Status listAliases(std::vector<AliasInfo> *aliases);

// The alias of that name (case-insensitive). NoSuchAlias when not configured.
[[nodiscard]] Status getAlias(const String &name, AliasInfo *info);

// ---- Databases ----------------------------------------------------------------------------

// The database of an alias, opened on first use and cached for the session (WAL mode, busy
// timeout). Fails with NoSuchAlias, or CannotOpenDatabase when the file is missing or not a
// database: the engine never creates a database file.
[[nodiscard]] Status openDatabase(const String &alias, DatabaseHandle *db);

// ---- Statements ---------------------------------------------------------------------------

// Prepares one SQL statement. Each `:NAME` marker outside string literals, quoted names and
// comments becomes a positional parameter: marker i + 1 is parameter i (`::` is left alone).
// Fails with NoSuchTable (missing table), StatementNotAccepted (syntax, unknown column, more
// than one statement), each with SQLite's message as a further entry.
[[nodiscard]] Status prepareStatement(DatabaseHandle db, const String &sql, StatementHandle *stmt);

// The names of the markers, in text order (without the colon).
[[nodiscard]] Status getParamNames(StatementHandle stmt, std::vector<String> *names);

// Sets parameter index (0-based) for the following executions; parameters never set are null.
// Values are bound, never put into the SQL text. InvalidParameter for an index out of range.
[[nodiscard]] Status bindParam(StatementHandle stmt, int index, const Value &value);

// Runs the statement in autocommit with the bound values. A statement that returns rows gives
// a new read-only cursor in *cursor: a snapshot of the database at this moment, read as it is
// fetched; changes made afterwards do not show in it until the statement is run again. Other
// statements set *cursor to 0 (cursor may be null for them). Fails with KeyViolation,
// ValueNotAccepted, Locked, NoSuchTable, DatabaseFault; nothing is changed then.
[[nodiscard]] Status execute(StatementHandle stmt, CursorHandle *cursor);

// Rows changed by the last execution of a statement that returns no rows.
[[nodiscard]] Status getRowsAffected(StatementHandle stmt, std::int64_t *rows);

// Releases a statement; cursors it produced stay valid.
Status freeStatement(StatementHandle stmt);

// ---- Cursors ------------------------------------------------------------------------------

// Opens a live cursor on a table; the name's extension is dropped ("CUSTOMER.DB" -> CUSTOMER)
// and the name matched case-insensitively. The cursor's index is the primary key (INTEGER
// PRIMARY KEY included); a table without one has no index and comes in rowid order. The
// cursor starts at the beginning. Fails with NoSuchTable.
[[nodiscard]] Status openTable(DatabaseHandle db, const String &tableName, CursorHandle *cursor);

// Closes a table or query cursor and releases its snapshot.
Status closeCursor(CursorHandle cursor);

// Fields, index and read-only flag of a cursor.
[[nodiscard]] Status getCursorInfo(CursorHandle cursor, CursorInfo *info);

// Puts the cursor before the first record / after the last (of the range in force).
[[nodiscard]] Status setToBegin(CursorHandle cursor);
[[nodiscard]] Status setToEnd(CursorHandle cursor);

// Moves to the next / prior record and reads it into *record (with its bookmark). At the end
// fails with AtEnd (cursor after the last record) / AtBeginning (before the first).
[[nodiscard]] Status getNextRecord(CursorHandle cursor, Record *record);
[[nodiscard]] Status getPriorRecord(CursorHandle cursor, Record *record);

// Has the cursor's next read check once whether another connection changed the database since
// its read-ahead rows were read, and leave those rows if so: a user's command calls it before
// it moves, so that the rows it shows are as committed when it began. Reads nothing itself; a
// query result, a snapshot, has nothing to check.
[[nodiscard]] Status checkChanges(CursorHandle cursor);

// A user's command: the reads of tables from beginCommand() to its endCommand() (the outermost
// pair, when they nest) share one read transaction on each database, begun by the first
// statement, so that the command sees one state of the database and pays for one
// transaction. A change to a database, or a transaction begun on it, ends its read
// transaction first; the command's later reads begin another. CommandScope pairs the calls.
void beginCommand();
void endCommand();

class CommandScope {
public:
    CommandScope() { beginCommand(); }
    ~CommandScope() { endCommand(); }
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
};

// Reads the current record afresh from the database. Fails with AtBeginning/AtEnd at either
// end, RecordNotFound between records (after a seek or a delete), RecordDeleted when another
// connection deleted it.
[[nodiscard]] Status getRecord(CursorHandle cursor, Record *record);

// Moves by n records (n < 0 backward) in one call; from a position between records the first
// step reads the record next to it. On success the cursor is on the reached record, *record
// holds it and *moved == n. When an end comes first: AtEnd / AtBeginning, *moved is the signed
// number of steps done, the cursor stays on the last record reached (unchanged when none) and
// *record holds that record when *moved != 0. n == 0 re-reads the current record.
[[nodiscard]] Status skipRecords(CursorHandle cursor, std::int32_t n, std::int32_t *moved, Record *record);

// Seeks on the first key.size() fields of the index (table cursors): Equal finds the first
// record with those key values, GreaterOrEqual the first with key >= them. The cursor is left
// just before it, so getNextRecord reads it; GreaterOrEqual past every key leaves it at the
// end (Ok). Equal without a match fails with RecordNotFound and leaves the position as it was.
// A null key value sorts before every other value. NoIndex without an index; NotSupported on
// a query cursor; InvalidParameter for more values than key fields.
[[nodiscard]] Status setToKey(CursorHandle cursor, SearchMode mode, const std::vector<Value> &key);

// Limits the cursor to the records whose key lies between low and high, both included, each
// compared on its own number of leading key fields; an empty bound is open. The cursor goes to
// the beginning. start > end gives an empty range. NoIndex without an index.
[[nodiscard]] Status setRange(CursorHandle cursor, const std::vector<Value> &low, const std::vector<Value> &high);

// Removes the range; the current record stays current (a position between records stays too).
[[nodiscard]] Status resetRange(CursorHandle cursor);

// The current record's bookmark: the key on a keyed table, the rowid on a table without index,
// the row position in a query result. RecordNotFound when not on a record.
[[nodiscard]] Status getBookmark(CursorHandle cursor, Bookmark *bookmark);

// A bookmark that identifies a record read from the cursor, for a program to hold: its record's
// bookmark, and on a table without index also a fingerprint of its values, since a rowid comes
// back for another record once the last one was deleted. setToBookmark with it then fails with
// RecordNotFound when the row under that rowid holds other values.
Status getRecordBookmark(CursorHandle cursor, const Record &record, Bookmark *bookmark);

// Makes the bookmarked record current (getRecord reads it, getNextRecord reads the one after).
// InvalidBookmark for bytes that are not a bookmark of this cursor; RecordNotFound when the
// record no longer exists (position unchanged).
[[nodiscard]] Status setToBookmark(CursorHandle cursor, const Bookmark &bookmark);

// *result < 0, 0 or > 0 as a comes before, at or after b in the cursor's order.
[[nodiscard]] Status compareBookmarks(CursorHandle cursor, const Bookmark &a, const Bookmark &b, int *result);

// Number of records of the cursor, within the range in force; written only on success.
[[nodiscard]] Status getRecordCount(CursorHandle cursor, std::int32_t *count);

// Inserts a record (a value per field; null fields are left to the column's default, so a null
// INTEGER PRIMARY KEY gets the next number) and makes it current; *bookmark (may be null)
// receives its bookmark. KeyViolation, ValueNotAccepted, Locked; ReadOnlyCursor on a query.
[[nodiscard]] Status insertRecord(CursorHandle cursor, const std::vector<Value> &values, Bookmark *bookmark);

// Replaces the record `old` (as read from this cursor) by values and makes it current;
// *bookmark (may be null) receives its new bookmark. Fails, changing nothing, with
// RecordChanged / RecordDeleted when another connection changed or deleted the row since it
// was read, and with KeyViolation, ValueNotAccepted, Locked.
[[nodiscard]] Status modifyRecord(CursorHandle cursor, const Record &old, const std::vector<Value> &values,
                    Bookmark *bookmark);

// Deletes the record `old` (as read from this cursor) with the same checks as modifyRecord;
// the cursor is then between the records around it.
[[nodiscard]] Status deleteRecord(CursorHandle cursor, const Record &old);

// ---- Fault hook (tests) -------------------------------------------------------------------

// The call at `site` after `skip` further successful calls there fails with status (entry
// "Injected fault"). Stays armed until it fires or clearFaults().
void failNext(FaultSite site, Status status, int skip = 0);
void clearFaults();

} // namespace engine
