// The data components on large tables (opening, searching, ranges, moving, bookmarks, the
// detail of a master), each beside the same screenful of work on raw SQLite in the same run.
#include "benchcompare.h"
#include "datalink.h"
#include "datasource.h"
#include "dbcheck.h"
#include "query.h"
#include "session.h"
#include "table.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr std::int64_t bigRows = 1000000;
constexpr std::int64_t hugeRows = 10000000;
// The rows each program's grid shows at its designed size: a screen reads no more.
constexpr int addressRows = 6;   // ADDRBOOK
constexpr int customerRows = 7;  // KEYSEEK
constexpr int animalsRows = 7;   // STEPPER
constexpr int ordersRows = 3;    // ORDERVIEW's orders
constexpr int customersRows = 5; // ORDERVIEW's customers

// Raw SQLite's connection to a file: one per file, as a competent program keeps.
sqlite3 *rawConnection(const String &path)
{
    static std::map<String, sqlite3 *> connections;
    sqlite3 *&db = connections[path];
    if (!db)
        sqlite3_open(path.c_str(), &db);
    return db;
}

sqlite3_stmt *prepareRaw(const String &path, const char *sql)
{
    sqlite3 *db = rawConnection(path);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return stmt;
}

// Runs the statement afresh and steps up to n rows reading every column, as a grid shows them;
// the statement stays open, as the result of a grid that reads on demand does.
void readScreen(sqlite3_stmt *stmt, int n)
{
    sqlite3_reset(stmt);
    for (int i = 0; i < n && sqlite3_step(stmt) == SQLITE_ROW; ++i)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
}

// Steps up to n rows reading every column, and ends the statement.
void readRows(sqlite3_stmt *stmt, int n)
{
    readScreen(stmt, n);
    sqlite3_reset(stmt);
}

void readRows(sqlite3_stmt *stmt, int n, std::int64_t key)
{
    sqlite3_bind_int64(stmt, 1, key);
    readRows(stmt, n);
}

// One read transaction around a raw screen of more than one statement.
class RawTransaction {
public:
    explicit RawTransaction(sqlite3_stmt *stmt) : db_(sqlite3_db_handle(stmt)) { run("BEGIN"); }
    ~RawTransaction() { run("COMMIT"); }

private:
    void run(const char *sql)
    {
        static std::map<std::pair<sqlite3 *, std::string>, sqlite3_stmt *> kept;
        sqlite3_stmt *&stmt = kept[{db_, sql}];
        if (!stmt)
            sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3 *db_;
};

// What a grid of that many rows reads from a dataset: every field of every buffered row.
class ScreenLink : public TDataLink {
public:
    ScreenLink(TDataSource *source, int rows)
    {
        setDataSource(source);
        setBufferCount(rows);
    }
    void show()
    {
        for (int r = 0; r < recordCount(); ++r)
            for (int f = 0; f < dataSet()->fieldCount(); ++f)
                benchmark::DoNotOptimize(fieldText(r, dataSet()->fields(f)));
    }
};

struct Keys {
    std::uint64_t state = 1;
    std::int64_t next(std::int64_t count)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return 1001 + std::int64_t((state >> 33) % std::uint64_t(count));
    }
};

// Runs f as the benchmark name; then, untimed, after(), which ends what f leaves open.
template <class F, class G>
void add(const String &name, F f, G after)
{
    benchmark::RegisterBenchmark(name.c_str(), [f, after](benchmark::State &state) {
        for (auto _ : state)
            f();
        after();
    })->MinTime(0.2);
}

template <class F>
void add(const String &name, F f)
{
    add(name, f, [] {});
}

TComponent owner(nullptr);

template <class T>
T *component(const String &alias)
{
    auto *c = new T(&owner);
    c->setDatabaseName(alias);
    return c;
}

ScreenLink *screen(TDataSet *dataSet, int rows)
{
    auto *source = new TDataSource(&owner);
    source->setDataSet(dataSet);
    return new ScreenLink(source, rows);
}

// Drops the rows earlier runs inserted, so that the table keeps its size from run to run.
void dropInserted(const String &path, std::int64_t rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, ("DELETE FROM ADDRESS WHERE rowid > " + std::to_string(rows)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void registerAddress(const String &path, const char *alias, std::int64_t rows, const String &size)
{
    dropInserted(path, rows);
    TQuery *grid = component<TQuery>(alias);
    grid->setSql({"SELECT * FROM ADDRESS", ""});
    ScreenLink *link = screen(grid, addressRows);
    TQuery *insert = component<TQuery>(alias);
    insert->setSql({"INSERT INTO ADDRESS (FIRST_NAME, LAST_NAME, MI,", "STREET, CITY, STATE, ZIP, PHONE)",
                    "VALUES (:FIRSTNAME, :LASTNAME, :MI, :STREET, :CITY, ", ":STATE, :ZIP, :PHONE)"});
    // The raw side runs first: once our side has used the file, this process holds its shared
    // locks (an open result, or the read transaction kept until the next query begins), and raw
    // SQLite would then start its read transactions without taking them.
    sqlite3_stmt *all = prepareRaw(path, "SELECT * FROM ADDRESS");
    add("raw/ADDRESS " + size + ": open, first screen", [all] { readRows(all, addressRows); });
    sqlite3_stmt *rawInsert = prepareRaw(path, "INSERT INTO ADDRESS (FIRST_NAME, LAST_NAME, MI, STREET, CITY, STATE,"
                                               " ZIP, PHONE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // The row goes in while the shown result is open (its read transaction too), as it does
    // under ADDRBOOK's grid; then the result is run again.
    add("raw/ADDRESS " + size + ": insert, reopen, first screen", [rawInsert, all] {
        for (int k = 0; k < 8; ++k)
            sqlite3_bind_text(rawInsert, k + 1, k == 2 ? "Q" : k == 5 ? "QQ" : "bench", -1, SQLITE_STATIC);
        sqlite3_step(rawInsert);
        sqlite3_reset(rawInsert);
        readScreen(all, addressRows);
    }, [all] { sqlite3_reset(all); });

    add("ours/ADDRESS " + size + ": open, first screen", [grid, link] {
        grid->Close();
        grid->Open();
        link->show();
    });
    add("ours/ADDRESS " + size + ": insert, reopen, first screen", [grid, link, insert] {
        insert->Close();
        insert->Prepare();
        for (int k = 0; k < 8; ++k)
            insert->params(k)->setAsString(k == 2 ? "Q" : k == 5 ? "QQ" : "bench");
        insert->ExecSQL();
        grid->Close();
        grid->Open();
        link->show();
    });
}

// ADDRBOOK's grid query and one the engine cannot position by rowid (an expression among its
// columns), far from their first rows: Ctrl+End after the first screen, PageUp on and on from
// the end, and the record count of a result just opened. Raw SQLite seeks by rowid where the
// query allows; a typical browser (and raw SQLite for the other query) counts and pages with
// OFFSET.
void registerFarRows(const String &path, const char *alias, std::int64_t rows, const String &size)
{
    struct Query {
        const char *sql, *label, *first, *last, *before;
    } queries[] = {
        {"SELECT * FROM ADDRESS", "SELECT * FROM ADDRESS", "SELECT rowid, * FROM ADDRESS ORDER BY rowid",
         "SELECT rowid, * FROM ADDRESS ORDER BY rowid DESC", "SELECT rowid, * FROM ADDRESS WHERE rowid < ? ORDER BY rowid DESC"},
        {"SELECT FIRST_NAME, LAST_NAME, CITY || ', ' || STATE AS PLACE FROM ADDRESS", "a query with an expression",
         nullptr, nullptr, nullptr},
    };
    for (const Query &q : queries) {
        const String name = String(q.label) + " " + size + ": ";
        const String sql = q.sql;
        auto grid = [&] {
            TQuery *query = component<TQuery>(alias);
            query->setSql({sql});
            return std::make_pair(query, screen(query, addressRows));
        };
        // The browser's statements, also raw SQLite's for a query without a key to seek by.
        sqlite3_stmt *count = prepareRaw(path, ("SELECT count(*) FROM (" + sql + ")").c_str());
        sqlite3_stmt *page = prepareRaw(path, ("SELECT * FROM (" + sql + ") LIMIT ?2 OFFSET ?1").c_str());
        auto countRows = [count] {
            sqlite3_reset(count);
            sqlite3_step(count);
            const std::int64_t n = sqlite3_column_int64(count, 0);
            sqlite3_reset(count);
            return n;
        };
        auto browserPage = [page](std::int64_t offset) {
            sqlite3_bind_int64(page, 2, addressRows);
            readRows(page, addressRows, std::max<std::int64_t>(0, offset));
        };
        const String browser = q.first ? "browser/" : "raw/";

        auto [end, endLink] = grid();
        end->Open();
        add("ours/" + name + "first screen, Ctrl+End, screen", [end = end, endLink = endLink] {
            end->First();
            endLink->show();
            end->Last();
            endLink->show();
        });
        add(browser + name + "first screen, Ctrl+End, screen", [browserPage, countRows] {
            browserPage(0);
            browserPage(countRows() - addressRows);
        });
        auto [back, backLink] = grid();
        back->Open();
        back->Last();
        add("ours/" + name + "PageUp from the end on", [back = back, backLink = backLink] {
            if (back->bof())
                back->Last();
            back->MoveBy(-addressRows);
            backLink->show();
        });
        auto offset = std::make_shared<std::int64_t>(0);
        add(browser + name + "PageUp from the end on", [browserPage, offset, rows] {
            if (*offset <= 0)
                *offset = rows - addressRows;
            *offset -= addressRows;
            browserPage(*offset);
        });
        auto [counted, countedLink] = grid();
        add("ours/" + name + "open, first screen, record count", [counted = counted, countedLink = countedLink] {
            counted->Close();
            counted->Open();
            countedLink->show();
            std::int32_t n = 0;
            Check(engine::getRecordCount(counted->handle(), &n));
            benchmark::DoNotOptimize(n);
        });
        add("raw/" + name + "open, first screen, record count", [browserPage, countRows] {
            browserPage(0);
            benchmark::DoNotOptimize(countRows());
        });
        if (!q.first)
            continue;
        sqlite3_stmt *first = prepareRaw(path, q.first), *last = prepareRaw(path, q.last), *before = prepareRaw(path, q.before);
        add("raw/" + name + "first screen, Ctrl+End, screen", [first, last] {
            readRows(first, addressRows);
            readRows(last, addressRows);
        });
        auto top = std::make_shared<std::int64_t>(0);
        add("raw/" + name + "PageUp from the end on", [before, rows, top] {
            if (*top <= 1)
                *top = rows + 1;
            sqlite3_bind_int64(before, 1, *top);
            sqlite3_reset(before);
            for (int i = 0; i < addressRows && sqlite3_step(before) == SQLITE_ROW; ++i) {
                for (int c = 0; c < sqlite3_column_count(before); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(before, c));
                *top = sqlite3_column_int64(before, 0);
            }
            sqlite3_reset(before);
        });
    }
}

// A grid's window of rows centred on a key: the rows from it on, then those before it.
void rawWindow(sqlite3_stmt *before, sqlite3_stmt *from, std::int64_t key, int rows)
{
    RawTransaction screen(from);
    readRows(from, rows - (rows - 1) / 2, key);
    readRows(before, (rows - 1) / 2, key);
}

void registerCustomer(const String &path)
{
    static Keys ours, theirs;
    TTable *table = component<TTable>("BDCUSTOMER");
    table->setTableName("CUSTOMER.DB");
    ScreenLink *link = screen(table, customerRows);
    table->Open(); // each benchmark may run alone
    add("ours/CUSTOMER 1M: open, first screen", [table, link] {
        table->Close();
        table->Open();
        link->show();
    });
    sqlite3_stmt *first = prepareRaw(path, "SELECT * FROM CUSTOMER ORDER BY CustNo");
    add("raw/CUSTOMER 1M: open, first screen", [first] { readRows(first, customerRows); });

    sqlite3_stmt *before = prepareRaw(path, "SELECT * FROM CUSTOMER WHERE CustNo < ? ORDER BY CustNo DESC");
    sqlite3_stmt *from = prepareRaw(path, "SELECT * FROM CUSTOMER WHERE CustNo >= ? ORDER BY CustNo");
    add("ours/CUSTOMER 1M: FindKey, screen", [table, link] {
        table->FindKey({IntToStr(ours.next(bigRows))});
        link->show();
    });
    add("raw/CUSTOMER 1M: FindKey, screen", [before, from] { rawWindow(before, from, theirs.next(bigRows), customerRows); });
    add("ours/CUSTOMER 1M: FindNearest, screen", [table, link] {
        table->FindNearest({IntToStr(ours.next(bigRows))});
        link->show();
    });
    add("raw/CUSTOMER 1M: FindNearest, screen", [before, from] { rawWindow(before, from, theirs.next(bigRows), customerRows); });

    sqlite3_stmt *range = prepareRaw(path, "SELECT * FROM CUSTOMER WHERE CustNo BETWEEN ?1 AND ?1 + 500 ORDER BY CustNo");
    // The range is cancelled after the runs, so that the seeks of other benchmarks on the
    // table find every key.
    add("ours/CUSTOMER 1M: SetRange, screen", [table, link] {
        std::int64_t low = ours.next(bigRows);
        table->SetRange({IntToStr(low)}, {IntToStr(low + 500)});
        link->show();
    }, [table] { table->CancelRange(); });
    add("raw/CUSTOMER 1M: SetRange, screen", [range] { readRows(range, customerRows, theirs.next(bigRows)); });
    add("ours/CUSTOMER 1M: SetRange, CancelRange, screens", [table, link] {
        std::int64_t low = ours.next(bigRows);
        table->SetRange({IntToStr(low)}, {IntToStr(low + 500)});
        link->show();
        table->CancelRange();
        link->show();
    });
    add("raw/CUSTOMER 1M: SetRange, CancelRange, screens", [range, before, from] {
        std::int64_t low = theirs.next(bigRows);
        RawTransaction screens(range);
        readRows(range, customerRows, low);
        // The record that was current stays current, at its row: the first.
        readRows(from, customerRows, low);
    });
}

void registerAnimals(const String &path)
{
    TTable *table = component<TTable>("BDANIMALS");
    table->setTableName("ANIMALS.DBF");
    ScreenLink *link = screen(table, animalsRows);
    table->Open();
    // Two bookmarks far apart, gone to in turn: neither is among the rows the other read.
    static TBookmark far[2];
    for (int i = 0; i < 2; ++i) {
        table->First();
        table->MoveBy(int(bigRows / 4 * (1 + 2 * i)));
        far[i] = table->GetBookmark();
    }
    // First and Last in turn, for the same reason.
    add("ours/ANIMALS 1M: First / Last in turn, screen", [table, link] {
        static bool last = false;
        if ((last = !last))
            table->Last();
        else
            table->First();
        link->show();
    });
    sqlite3_stmt *first = prepareRaw(path, "SELECT rowid, * FROM ANIMALS ORDER BY rowid");
    sqlite3_stmt *last = prepareRaw(path, "SELECT rowid, * FROM ANIMALS ORDER BY rowid DESC");
    add("raw/ANIMALS 1M: First / Last in turn, screen", [first, last] {
        static bool end = false;
        readRows((end = !end) ? last : first, animalsRows);
    });

    add("ours/ANIMALS 1M: MoveBy(100000), MoveBy(-100000), screens", [table, link] {
        table->MoveBy(100000);
        link->show();
        table->MoveBy(-100000);
        link->show();
    });
    // The screen ending at the record 100000 ahead, and the one starting 100000 back.
    const String offset = std::to_string(100000 - animalsRows);
    sqlite3_stmt *ahead = prepareRaw(path, ("SELECT rowid, * FROM ANIMALS WHERE rowid > ? ORDER BY rowid LIMIT -1 OFFSET " + offset).c_str());
    sqlite3_stmt *back = prepareRaw(path, ("SELECT rowid, * FROM ANIMALS WHERE rowid < ? ORDER BY rowid DESC LIMIT -1 OFFSET " + offset).c_str());
    add("raw/ANIMALS 1M: MoveBy(100000), MoveBy(-100000), screens", [ahead, back] {
        readRows(ahead, animalsRows, 500000);
        readRows(back, animalsRows, 600000);
    });

    add("ours/ANIMALS 1M: GotoBookmark to far records in turn, screen", [table, link] {
        static int turn = 0;
        table->GotoBookmark(far[turn ^= 1]);
        link->show();
    });
    sqlite3_stmt *before = prepareRaw(path, "SELECT rowid, * FROM ANIMALS WHERE rowid < ? ORDER BY rowid DESC");
    sqlite3_stmt *from = prepareRaw(path, "SELECT rowid, * FROM ANIMALS WHERE rowid >= ? ORDER BY rowid");
    add("raw/ANIMALS 1M: GotoBookmark to far records in turn, screen", [before, from] {
        static int turn = 0;
        rawWindow(before, from, bigRows / 4 * (1 + 2 * (turn ^= 1)) + 1, animalsRows);
    });

    add("ours/ANIMALS 1M: record count", [table] {
        std::int32_t count = 0;
        Check(engine::getRecordCount(table->handle(), &count));
        benchmark::DoNotOptimize(count);
    });
    sqlite3_stmt *count = prepareRaw(path, "SELECT count(*) FROM ANIMALS");
    add("raw/ANIMALS 1M: record count", [count] { readRows(count, 1); });
}

void registerOrders(const String &path)
{
    TQuery *customers = component<TQuery>("BDORDERS");
    customers->setSql({"SELECT * FROM CUSTOMER"});
    auto *customerSource = new TDataSource(&owner);
    customerSource->setDataSet(customers);
    new ScreenLink(customerSource, customersRows);
    TQuery *orders = component<TQuery>("BDORDERS");
    orders->setSql({"SELECT * FROM ORDERS WHERE CUSTNO = :CUSTNO"});
    orders->setDataSource(customerSource);
    ScreenLink *ordersLink = screen(orders, ordersRows);
    customers->Open();
    orders->Open();
    add("ours/ORDERVIEW 100k/1M: next customer, orders screen", [customers, ordersLink] {
        customers->Next();
        if (customers->eof())
            customers->First();
        ordersLink->show();
    });
    // The customers' statement stays open, stepped one row on as the master moves.
    sqlite3_stmt *next = prepareRaw(path, "SELECT * FROM CUSTOMER");
    sqlite3_stmt *detail = prepareRaw(path, "SELECT * FROM ORDERS WHERE CUSTNO = ?");
    add("raw/ORDERVIEW 100k/1M: next customer, orders screen", [next, detail] {
        if (sqlite3_step(next) != SQLITE_ROW) {
            sqlite3_reset(next);
            sqlite3_step(next);
        }
        for (int c = 0; c < sqlite3_column_count(next); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(next, c));
        readRows(detail, ordersRows, sqlite3_column_int64(next, 0));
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
    const String addressHuge = benchFile(dir, "address10m.db", {{"ADDRESS", hugeRows}});
    // About 3.9 orders per customer: 260,000 customers' orders make a million rows.
    const String orders = benchFile(dir, "orders.db", {{"CUSTOMER", 100000}, {"ORDERS", 260000}});
    std::ofstream(dir + "/data-aliases.conf")
        << "[BDCUSTOMER]\npath = customer.db\n[BDANIMALS]\npath = animals.db\n[BDADDRESS1K]\npath = address1k.db\n"
           "[BDADDRESS1M]\npath = address1m.db\n[BDADDRESS10M]\npath = address10m.db\n[BDORDERS]\npath = orders.db\n";
    setenv("QUILLMARK_ALIASES", (dir + "/data-aliases.conf").c_str(), 1);
    InitDataAccess();

    registerAddress(addressSmall, "BDADDRESS1K", 1000, "1k");
    registerAddress(addressBig, "BDADDRESS1M", bigRows, "1M");
    registerFarRows(addressBig, "BDADDRESS1M", bigRows, "1M");
    registerFarRows(addressHuge, "BDADDRESS10M", hugeRows, "10M");
    registerCustomer(customer);
    registerAnimals(animals);
    registerOrders(orders);
    return runComparisons(argc, argv);
}
