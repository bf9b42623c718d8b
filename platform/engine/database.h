#pragma once
// One open database of an alias: the main connection, its statement cache and a pool of
// reader connections for snapshots.
#include "engine.h"

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::detail {

struct TableSchema;
using SchemaCache = std::map<String, std::shared_ptr<TableSchema>>;

// The fields of a reader statement's result as last described, valid while SQLite has not
// prepared the statement again (a schema change can alter its columns).
struct ColumnCache {
    std::vector<FieldDesc> fields;
    std::vector<bool> declared;  // false for an expression: its type comes from its first value
    int prepares = -1;
};

// How a reader runs a query that reads one table in rowid order, positioned by rowid; found
// once for the schema its statements were prepared against.
struct KeyedPlan {
    bool keyed = false;
    String first;     // the rows in rowid order (the query ordered by rowid)
    String last;      // the rows in descending rowid order
    String forward;   // the rows with rowid >= ?A, in rowid order, the first ?B skipped
    String backward;  // the rows with rowid <= ?A, in descending order, the first ?B skipped
    String between;   // the number of rows with rowid between ?A and ?B
    String count;     // the number of the query's rows
    String highest;   // the table's highest rowid, for a query without a condition
    bool selective = false;  // the condition is met by equalities on an index
    int largeOpenings = 0;   // openings still to come that take the table as much larger than a window
    int prepares = -1;  // the first statement's count of preparations when this was found
    // The reader's prepared statements, once prepared: [forward, first], [backward, last]; highest.
    sqlite3_stmt *kept[2][2] = {};
    sqlite3_stmt *highestStatement = nullptr;
};

// A reader connection holding a read transaction (a snapshot) while a query cursor uses it:
// its statement's own, or an explicit one once the cursor needs it to outlast the statement.
struct Reader {
    sqlite3 *conn = nullptr;
    std::map<String, sqlite3_stmt *> statements;
    std::map<sqlite3_stmt *, ColumnCache> columns;
    std::vector<Record> spareRecords;  // rows of closed results, read into again
    std::map<String, KeyedPlan> plans;  // by the query's text
};

// How the connections of a database open its file: by name, or by URI for a read-only one.
struct FileAccess {
    String name;
    int flags = 0;
};

class Database {
public:
    static Status open(const AliasInfo &alias, int busyTimeout, std::unique_ptr<Database> *db);
    ~Database();
    const AliasInfo &alias() const { return alias_; }
    sqlite3 *connection() const { return conn_; }
    [[nodiscard]] Status cached(const String &sql, sqlite3_stmt **stmt);
    std::int64_t ownChanges() const;
    std::uint32_t seenVersion() const;
    std::uint32_t currentVersion();
    [[nodiscard]] Status takeReader(Reader **reader);
    [[nodiscard]] Status keepSnapshot(Reader *reader);
    void returnReader(Reader *reader);
    void endLingering();
    void endSnapshot(Reader *reader);
    void setBusyTimeout(int milliseconds);
    [[nodiscard]] Status transaction(const char *sql);
    int transactionStep(const char *sql);
    SchemaCache &schemas();
    void commandRead();
    void endCommandRead();
    bool inCommandRead() const { return commandRead_; }
    std::uint64_t commandReads() const { return commandReads_; }

private:
    Database(AliasInfo alias, FileAccess access, int busyTimeout);
    [[nodiscard]] Status connect();
    AliasInfo alias_;
    FileAccess access_;
    sqlite3 *conn_;
    int busyTimeout_;
    std::map<String, sqlite3_stmt *> statements_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<Reader *> idle_;
    Reader *lingering_ = nullptr;  // returned, its read transaction not yet ended
    SchemaCache schemas_;
    std::int64_t schemaVersion_ = -1;
    sqlite3_stmt *dataVersion_ = nullptr;    // PRAGMA data_version, kept from its first use
    sqlite3_stmt *schemaVersionOf_ = nullptr;  // PRAGMA schema_version
    bool commandRead_ = false;        // the main connection is within a command's read transaction
    bool commandVersionRead_ = false; // that transaction has brought the data version up to date
    std::uint64_t commandReads_ = 0;  // the command read transactions begun so far
};

// Every read of the tables a user command makes, between the outermost beginCommand() and its
// endCommand(), is one read transaction of each database's main connection, begun by its
// first statement.
bool withinCommand();

} // namespace engine::detail
