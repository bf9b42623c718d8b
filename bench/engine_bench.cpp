// The engine's cursor and query operations on large tables, each beside the same work done
// with raw SQLite on the same file in the same run.
#include "benchcompare.h"
#include "engine.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Times cursor and query calls of the engine against raw SQLite statements that fetch comparable
// rows from the same database files. The entry point builds the files, writes an alias file and
// starts the engine; the register functions then queue benchmarks in pairs, told apart by the
// prefix engine/ or raw/, and runComparisons runs them. Opening databases, preparing SQL and
// taking bookmarks happen at registration, outside the timed loops. The benchmarks of one large
// table share a cursor and statements, so a body has to leave them in a state from which the next
// pass can start.
constexpr std::int64_t bigRows = 1000000;
constexpr int screenRows = 20;

void check(engine::Status s, const char *what)
{
    if (s != engine::Ok) {
        std::fprintf(stderr, "%s: %s\n", what, engine::errorMessage(s, engine::lastErrors()).c_str());
        std::exit(1);
    }
}

// Raw SQLite: one connection per file, statements prepared once.
class Raw {
public:
    explicit Raw(const String &path) { sqlite3_open(path.c_str(), &db_); }
    // Compiles sql up to its terminating zero (the -1) and ends the program if that fails. The
    // statement stays tied to this connection; readRows leaves it reset, so one compiled statement
    // serves all passes of a benchmark.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db_));
            std::exit(1);
        }
        return stmt;
    }

private:
    sqlite3 *db_ = nullptr;
};

// Steps up to n rows copying every column's value out, as a caller holding a screen of rows
// must (the engine's records are such copies).
void readRows(sqlite3_stmt *stmt, int n)
{
    // Kept between calls so that the strings keep their capacity and later passes seldom allocate.
    static std::vector<std::string> row;
    for (int i = 0; i < n && sqlite3_step(stmt) == SQLITE_ROW; ++i) {
        row.resize(std::size_t(sqlite3_column_count(stmt)));
        for (int c = 0; c < int(row.size()); ++c) {
            // Text is copied by its byte count, so a zero byte inside it survives. Other types are
            // read as a 64-bit integer, to which SQLite converts them: NULL gives 0 and 2.7 gives
            // 2.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                row[std::size_t(c)].assign(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                           std::size_t(sqlite3_column_bytes(stmt, c)));
            else
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
        }
        benchmark::DoNotOptimize(row);
    }
    // The loop may stop at n with the statement still in mid-run, where SQLite refuses new
    // bindings. The reset makes it ready for the next bind and step; values already bound stay.
    sqlite3_reset(stmt);
}

// Counterpart of readRows for a cursor: one Record is filled over and over, and a status other
// than Ok, as at the end of the rows, stops the loop before n.
void readRecords(engine::CursorHandle cursor, int n)
{
    engine::Record r;
    for (int i = 0; i < n && engine::getNextRecord(cursor, &r) == engine::Ok; ++i)
        benchmark::DoNotOptimize(r);
}

// Customer numbers spread over the table, the same sequence for both sides.
struct Keys {
    std::uint64_t state = 1;
    std::int64_t next()
    {
        // A linear congruential step that wraps modulo 2 to the 64th. The low bits of such a state
        // repeat quickly, so the top 31 are used. From state 1 the shift gives 908834774, the
        // remainder is 834774 and the first key 835775; keys lie in 1001 to 1001000.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1001 + std::int64_t((state >> 33) % std::uint64_t(bigRows));
    }
};

// Needs engine::init to have run with the alias file in place. The alias doubles as the label that
// check prints.
engine::DatabaseHandle openAlias(const char *alias)
{
    engine::DatabaseHandle db = 0;
    check(engine::openDatabase(alias, &db), alias);
    return db;
}

// The cursor is the caller's: a timed body that opens one must close it, while the register
// functions keep theirs open for the whole run.
engine::CursorHandle openCursor(engine::DatabaseHandle db, const char *table)
{
    engine::CursorHandle c = 0;
    check(engine::openTable(db, table, &c), table);
    return c;
}

// Each run of an engine operation is one user command, as a program makes it: its reads of a
// table share one read transaction, as a raw screen of more than one statement does.
template <class F>
void add(const String &name, F f)
{
    const bool command = name.starts_with("engine/");
    benchmark::RegisterBenchmark(name.c_str(), [f, command](benchmark::State &state) {
        for (auto _ : state) {
            if (command)
                engine::beginCommand();
            f();
            if (command)
                engine::endCommand();
        }
    })->MinTime(0.3);
}

void registerCustomer(const String &path)
{
    static Raw raw(path);
    static engine::DatabaseHandle db = openAlias("BCUSTOMER");
    static engine::CursorHandle cursor = openCursor(db, "CUSTOMER.DB");
    // The ranges have a cursor of their own, so that the seeks find every key in any order.
    static engine::CursorHandle ranged = openCursor(db, "CUSTOMER.DB");
    static Keys engineKeys, rawKeys;

    add("engine/customer: open, first 20 rows", [] {
        engine::CursorHandle c = openCursor(db, "CUSTOMER.DB");
        readRecords(c, screenRows);
        engine::closeCursor(c);
    });
    static sqlite3_stmt *first = raw.prepare("SELECT * FROM CUSTOMER ORDER BY CustNo LIMIT 20");
    add("raw/customer: open, first 20 rows", [] { readRows(first, screenRows); });

    add("engine/customer: seek equal, read it", [] {
        check(engine::setToKey(cursor, engine::SearchMode::Equal, {engine::Value::integer(engineKeys.next())}), "seek");
        readRecords(cursor, 1);
    });
    static sqlite3_stmt *equal = raw.prepare("SELECT * FROM CUSTOMER WHERE CustNo = ?");
    add("raw/customer: seek equal, read it", [] {
        sqlite3_bind_int64(equal, 1, rawKeys.next());
        readRows(equal, 1);
    });

    add("engine/customer: seek >=, 20 rows", [] {
        check(engine::setToKey(cursor, engine::SearchMode::GreaterOrEqual, {engine::Value::integer(engineKeys.next())}), "seek");
        readRecords(cursor, screenRows);
    });
    static sqlite3_stmt *nearest = raw.prepare("SELECT * FROM CUSTOMER WHERE CustNo >= ? ORDER BY CustNo LIMIT 20");
    add("raw/customer: seek >=, 20 rows", [] {
        sqlite3_bind_int64(nearest, 1, rawKeys.next());
        readRows(nearest, screenRows);
    });

    add("engine/customer: set range, first 20 rows", [] {
        std::int64_t low = engineKeys.next();
        check(engine::setRange(ranged, {engine::Value::integer(low)}, {engine::Value::integer(low + 500)}), "range");
        readRecords(ranged, screenRows);
    });
    static sqlite3_stmt *range = raw.prepare("SELECT * FROM CUSTOMER WHERE CustNo BETWEEN ? AND ? ORDER BY CustNo LIMIT 20");
    add("raw/customer: set range, first 20 rows", [] {
        std::int64_t low = rawKeys.next();
        sqlite3_bind_int64(range, 1, low);
        sqlite3_bind_int64(range, 2, low + 500);
        readRows(range, screenRows);
    });

    // Removing the range keeps the current record; the screen is shown again from it.
    add("engine/customer: reset range, 20 rows on", [] {
        check(engine::resetRange(ranged), "reset range");
        readRecords(ranged, screenRows);
        std::int64_t low = engineKeys.next();
        check(engine::setRange(ranged, {engine::Value::integer(low)}, {engine::Value::integer(low + 500)}), "setRange");
        readRecords(ranged, 1);
    });
    static sqlite3_stmt *after = raw.prepare("SELECT * FROM CUSTOMER WHERE CustNo > ? ORDER BY CustNo LIMIT 20");
    add("raw/customer: reset range, 20 rows on", [] {
        sqlite3_bind_int64(after, 1, rawKeys.next());
        readRows(after, screenRows);
        std::int64_t low = rawKeys.next();
        sqlite3_bind_int64(range, 1, low);
        sqlite3_bind_int64(range, 2, low + 500);
        readRows(range, 1);
    });
}

void registerAnimals(const String &path)
{
    static Raw raw(path);
    static engine::DatabaseHandle db = openAlias("BANIMALS");
    static engine::CursorHandle cursor = openCursor(db, "ANIMALS.DBF");
    static engine::Bookmark middle = [] {
        engine::Record r;
        std::int32_t moved = 0;
        check(engine::setToBegin(cursor), "setToBegin");
        check(engine::skipRecords(cursor, std::int32_t(bigRows / 2), &moved, &r), "skipRecords");
        return r.bookmark;
    }();
    // First and last in turn, so that neither is among the rows the other read.
    add("engine/animals: first / last in turn", [] {
        static bool last = false;
        engine::Record r;
        if ((last = !last)) {
            check(engine::setToEnd(cursor), "setToEnd");
            check(engine::getPriorRecord(cursor, &r), "last");
        } else {
            check(engine::setToBegin(cursor), "setToBegin");
            check(engine::getNextRecord(cursor, &r), "first");
        }
    });
    static sqlite3_stmt *first = raw.prepare("SELECT rowid, * FROM ANIMALS ORDER BY rowid LIMIT 1");
    static sqlite3_stmt *last = raw.prepare("SELECT rowid, * FROM ANIMALS ORDER BY rowid DESC LIMIT 1");
    add("raw/animals: first / last in turn", [] {
        static bool end = false;
        readRows((end = !end) ? last : first, 1);
    });

    add("engine/animals: skip 100000 from first", [] {
        engine::Record r;
        std::int32_t moved = 0;
        check(engine::setToBegin(cursor), "setToBegin");
        check(engine::skipRecords(cursor, 100000, &moved, &r), "skip");
    });
    static sqlite3_stmt *forward = raw.prepare("SELECT rowid, * FROM ANIMALS ORDER BY rowid LIMIT 1 OFFSET 99999");
    add("raw/animals: skip 100000 from first", [] { readRows(forward, 1); });

    add("engine/animals: skip -100000 from last", [] {
        engine::Record r;
        std::int32_t moved = 0;
        check(engine::setToEnd(cursor), "setToEnd");
        check(engine::skipRecords(cursor, -100000, &moved, &r), "skip back");
    });
    static sqlite3_stmt *backward = raw.prepare("SELECT rowid, * FROM ANIMALS ORDER BY rowid DESC LIMIT 1 OFFSET 99999");
    add("raw/animals: skip -100000 from last", [] { readRows(backward, 1); });

    add("engine/animals: go to the same bookmark again, read it", [] {
        engine::Record r;
        check(engine::setToBookmark(cursor, middle), "bookmark");
        check(engine::getRecord(cursor, &r), "re-read");
    });
    static sqlite3_stmt *byRowid = raw.prepare("SELECT rowid, * FROM ANIMALS WHERE rowid = 500000");
    add("raw/animals: go to the same bookmark again, read it", [] { readRows(byRowid, 1); });

    // Two bookmarks far apart, taken in turn: the record is never among the rows read ahead.
    static engine::Bookmark far[2];
    for (int i = 0; i < 2; ++i) {
        engine::Record r;
        std::int32_t moved = 0;
        check(engine::setToBegin(cursor), "setToBegin");
        check(engine::skipRecords(cursor, std::int32_t(bigRows / 4 * (1 + 2 * i)), &moved, &r), "skipRecords");
        far[i] = r.bookmark;
    }
    add("engine/animals: go to a far bookmark, read it", [] {
        static int turn = 0;
        engine::Record r;
        check(engine::setToBookmark(cursor, far[turn ^= 1]), "bookmark");
        check(engine::getRecord(cursor, &r), "re-read");
    });
    static sqlite3_stmt *byRowidParam = raw.prepare("SELECT rowid, * FROM ANIMALS WHERE rowid = ?");
    add("raw/animals: go to a far bookmark, read it", [] {
        static int turn = 0;
        sqlite3_bind_int64(byRowidParam, 1, bigRows / 4 * (1 + 2 * (turn ^= 1)));
        readRows(byRowidParam, 1);
    });

    add("engine/animals: record count", [] {
        std::int32_t count = 0;
        check(engine::getRecordCount(cursor, &count), "count");
        benchmark::DoNotOptimize(count);
    });
    static sqlite3_stmt *count = raw.prepare("SELECT count(*) FROM ANIMALS");
    add("raw/animals: record count", [] { readRows(count, 1); });
}

// Runs once per file, so statement handles are plain locals that the lambdas copy; as static
// locals they would be set by the first call alone and both sizes would time the same file.
void registerAddress(const String &path, const char *alias, const String &label)
{
    static std::vector<std::unique_ptr<Raw>> raws;
    raws.push_back(std::make_unique<Raw>(path));
    engine::StatementHandle select = 0;
    check(engine::prepareStatement(openAlias(alias), "SELECT * FROM ADDRESS\n", &select), "prepare");
    // The raw side runs first: once a result was closed, the engine keeps its read transaction
    // (and so the file's shared locks) until the next query begins, which raw SQLite in this
    // process would then find taken.
    sqlite3_stmt *all = raws.back()->prepare("SELECT * FROM ADDRESS");
    add("raw/" + label, [all] { readRows(all, screenRows); });
    add("engine/" + label, [select] {
        engine::CursorHandle c = 0;
        check(engine::execute(select, &c), "execute");
        readRecords(c, screenRows);
        engine::closeCursor(c);
    });
}

} // namespace

int main(int argc, char **argv)
{
    const String dir = benchDirectory();
    const String customer = benchFile(dir, "customer.db", {{"CUSTOMER", bigRows}});
    const String animals = benchFile(dir, "animals.db", {{"ANIMALS", bigRows}});
    const String addressSmall = benchFile(dir, "address1k.db", {{"ADDRESS", 1000}});
    const String addressBig = benchFile(dir, "address1m.db", {{"ADDRESS", bigRows}});
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the engine starts.
    std::ofstream(dir + "/aliases.conf") << "[BCUSTOMER]\npath = customer.db\n[BANIMALS]\npath = animals.db\n"
                                            "[BADDRESS1K]\npath = address1k.db\n[BADDRESS1M]\npath = address1m.db\n";
    // Must come before init; the final 1 replaces a value already in the environment.
    setenv("QUILLMARK_ALIASES", (dir + "/aliases.conf").c_str(), 1);
    check(engine::init(), "init");

    registerCustomer(customer);
    registerAnimals(animals);
    // The same 20 rows are asked of 1,000 and of 1,000,000, which shows whether the cost of
    // opening grows with the table.
    registerAddress(addressSmall, "BADDRESS1K", "SELECT * FROM ADDRESS (1,000): open, 20 rows");
    registerAddress(addressBig, "BADDRESS1M", "SELECT * FROM ADDRESS (1,000,000): open, 20 rows");
    return runComparisons(argc, argv);
}
