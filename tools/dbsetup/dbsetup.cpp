// dbsetup: creates the default aliases' databases with our sample tables where they are
// missing (existing tables are never touched), or, with --path/--table/--rows, a sample table
// of a given size for the benchmarks.
#include "engine.h"
#include "sampledata.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace {

struct SampleTable {
    const char *name;
    std::int64_t rows;
};

struct DefaultDatabase {
    const char *alias;
    std::vector<SampleTable> tables;
};

const DefaultDatabase defaults[] = {
    {"QMKLOCAL", {{"ADDRESS", 0}}},
    {"DBDEMOS", {{"CUSTOMER", 300}, {"ORDERS", 300}, {"ANIMALS", 40}}},
};

int report(const String &what)
{
    std::fprintf(stderr, "dbsetup: %s\n", what.c_str());
    return 1;
}

// Creates the tables in one transaction, so that a failure leaves the database as it was. The
// database's own durability holds; a new file that is flushed as a whole before anyone can see
// it need not sync (fast).
bool createTables(sqlite3 *db, const std::vector<SampleTable> &tables, String *error, bool fast = false)
{
    if (fast)
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const SampleTable &t : tables) {
        if (!sampledata::createTable(db, t.name, t.rows, error)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// Flushes a file (or a directory's entries) to the disk; false when the system refuses.
bool flushToDisk(const String &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// A new database is built under a temporary name, flushed, renamed when complete, and the
// rename flushed with its directory: after a power loss the database is either there whole or
// not there at all.
int createDatabase(const String &path, const std::vector<SampleTable> &tables)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const String part = path + ".part";
    std::filesystem::remove(part, ec);
    sqlite3 *db = nullptr;
    if (sqlite3_open(part.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return report("cannot create " + part);
    }
    String error;
    bool ok = createTables(db, tables, &error, true);
    sqlite3_close(db);
    if (ok && !flushToDisk(part)) {
        ok = false;
        error = "cannot flush the new database";
    }
    if (ok) {
        std::filesystem::rename(part, path, ec);
        if (ec)
            error = "cannot rename the new database";
    }
    if (!ok || ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return report(path + ": " + error);
    }
    const String directory = std::filesystem::path(path).parent_path().string();
    if (!flushToDisk(directory.empty() ? String(".") : directory))
        return report(path + ": cannot flush the directory of the new database");
    std::printf("dbsetup: created %s\n", path.c_str());
    return 0;
}

// Adds the sample tables that an existing database lacks.
int completeDatabase(const String &path, const std::vector<SampleTable> &tables)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return report("cannot open " + path);
    }
    std::vector<SampleTable> missing;
    for (const SampleTable &t : tables)
        if (!sampledata::hasTable(db, t.name))
            missing.push_back(t);
    String error;
    bool ok = missing.empty() || createTables(db, missing, &error);
    sqlite3_close(db);
    if (!ok)
        return report(path + ": " + error);
    for (const SampleTable &t : missing)
        std::printf("dbsetup: added %s to %s\n", t.name, path.c_str());
    return 0;
}

int setUpDefaults()
{
    if (engine::Status s = engine::init())
        return report(engine::errorMessage(s, engine::lastErrors()));
    int result = 0;
    for (const DefaultDatabase &d : defaults) {
        engine::AliasInfo alias;
        if (engine::getAlias(d.alias, &alias) != engine::Ok)
            continue;  // not configured here: nothing to set up
        int r = std::filesystem::exists(alias.path) ? completeDatabase(alias.path, d.tables)
                                                    : createDatabase(alias.path, d.tables);
        result = std::max(result, r);
    }
    return result;
}

// A benchmark table: kept when it already has the rows asked for, else made afresh.
int setUpTable(const String &path, const String &table, std::int64_t rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return report("cannot open " + path);
    }
    bool keep = false;
    if (sampledata::hasTable(db, table)) {
        // A table of that size: its row count; for ORDERS, the last customer with orders.
        const bool orders = table == "ORDERS";
        const std::int64_t last = rows - 1 - ((rows - 1) % 7 == 6 ? 1 : 0);
        String sql = orders ? "SELECT max(CUSTNO) FROM ORDERS" : "SELECT count(*) FROM \"" + table + "\"";
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            keep = sqlite3_column_int64(stmt, 0) == (orders ? 1001 + last : rows);
        sqlite3_finalize(stmt);
    }
    String error;
    bool ok = keep || (sqlite3_exec(db, ("DROP TABLE IF EXISTS \"" + table + "\"").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                       createTables(db, {{table.c_str(), rows}}, &error));
    sqlite3_close(db);
    return ok ? 0 : report(path + ": " + error);
}

int usage()
{
    std::fprintf(stderr, "usage: dbsetup\n       dbsetup --path FILE --table ADDRESS|CUSTOMER|ORDERS|ANIMALS --rows N\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1)
        return setUpDefaults();
    String path, table;
    std::int32_t rows = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        String option = argv[i], value = argv[i + 1];
        if (option == "--path")
            path = value;
        else if (option == "--table")
            table = value;
        else if (option != "--rows" || !TryStrToInt(value, rows))
            return usage();
    }
    const String known[] = {"ADDRESS", "CUSTOMER", "ORDERS", "ANIMALS"};
    if (argc % 2 == 0 || path.empty() || rows < 0 || std::find(std::begin(known), std::end(known), AnsiUpperCase(table)) == std::end(known))
        return usage();
    return setUpTable(path, AnsiUpperCase(table), rows);
}
