#include "sampledata.h"

#include <sqlite3.h>

namespace sampledata {
namespace {

const char *const firstNames[] = {"Ada", "Boris", "Clara", "Dmitri", "Edna", "Felix", "Greta", "Hugo",
                                  "Ines", "Jonas", "Kira", "Lars", "Mina", "Nils", "Olga", "Pavel"};
const char *const lastNames[] = {"Abbot", "Brandt", "Castell", "Dorn", "Eberly", "Falk", "Gruber", "Holm",
                                 "Ivers", "Jansen", "Kessler", "Lind", "Moser", "Nolte", "Ortmann", "Prell"};
const char *const nameParts[] = {"North", "Blue", "Iron", "Silver", "Harbor", "Summit", "Cedar", "Lantern",
                                 "Granite", "Willow", "Copper", "Falcon", "Meadow", "Anchor", "Beacon", "Prairie"};
const char *const trades[] = {"Diving", "Charters", "Outfitters", "Supply", "Marine", "Traders", "Works", "Sports"};
const char *const streets[] = {"Mill", "Quarry", "Orchard", "Ferry", "Chapel", "Tannery", "Kiln", "Wharf"};
const char *const streetKinds[] = {"Road", "Lane", "Street", "Way", "Court", "Row"};
const char *const cities[] = {"Bramport", "Eastwick", "Fallow", "Glenrock", "Hollis", "Kettering", "Marlow", "Westby"};
const char *const states[] = {"AB", "CD", "EF", "GH", "JK", "LM", "NP", "QR"};
const char *const countries[] = {"Arvania", "Belmora", "Corvell", "Dunmark", "Estria"};
const char *const shipVia[] = {"Courier", "Freight", "Post", "Pickup"};
const char *const terms[] = {"Net 30", "Net 60", "Prepaid", "COD"};
const char *const animals[] = {"Alpaca", "Badger", "Caracal", "Dingo", "Egret", "Ferret", "Gecko", "Heron",
                               "Ibex", "Jackal", "Kiwi", "Lemur", "Marmot", "Newt", "Ocelot", "Puffin",
                               "Quokka", "Raven", "Stoat", "Tapir"};
const char *const areas[] = {"Grassland", "Woodland", "Wetland", "Desert", "Mountains", "Coast", "Tundra"};

// N is deduced from the array, so n may be any number and wraps: with 16 first names, 18 picks
// index 2, Clara. Adding or removing a word changes the modulus and with it the generated rows.
template <std::size_t N>
const char *pick(const char *const (&words)[N], std::uint64_t n)
{
    return words[n % N];
}

// A fixed pseudo-random sequence, so that every run generates the same rows.
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        // Unsigned arithmetic wraps modulo 2^64, and that wrapping is part of the sequence.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat with short periods, so only the upper 31 are
        // returned. Results stay below 2^31, which still leaves bits to choose from after the
        // shifts of up to 23 used below.
        return state_ >> 33;
    }

private:
    // Carries over between calls, so one next() more or less shifts the values of the rows that
    // follow.
    std::uint64_t state_;
};

// Has to run before another SQLite call on db replaces the message. The constant false lets
// callers use it as their own return value.
bool fail(sqlite3 *db, String *error)
{
    *error = sqlite3_errmsg(db);
    return false;
}

// sql may hold several statements separated by semicolons, as for the ORDERS table and its index;
// SQLite stops at the first that fails.
bool exec(sqlite3 *db, const char *sql, String *error)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(db, error);
}

// Runs the insert once per row; fill binds the row's values.
template <class Fill>
bool insertRows(sqlite3 *db, const char *sql, std::int64_t rows, Fill fill, String *error)
{
    sqlite3_stmt *stmt = nullptr;
    // Prepared only once the table exists, since SQLite resolves the table name here.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return fail(db, error);
    bool ok = true;
    for (std::int64_t i = 0; ok && i < rows; ++i) {
        // A reset keeps the old bindings, so fill must bind each parameter; one left out would
        // repeat the previous row's value.
        fill(stmt, i);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    // The message is taken before sqlite3_finalize, because sqlite3_errmsg describes the most
    // recent call.
    if (!ok)
        fail(db, error);
    sqlite3_finalize(stmt);
    return ok;
}

void bindText(sqlite3_stmt *stmt, int i, const String &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries that are gone
    // before the statement is stepped.
    sqlite3_bind_text(stmt, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

String phone(std::uint64_t n)
{
    // Zero padding keeps the length at 12: n = 7919 gives 419-131-0609.
    return Format("%.3d-%.3d-%.4d", {int(200 + n % 700), int(n / 7 % 1000), int(n / 13 % 10000)});
}

String isoDate(std::int64_t day)
{
    // Days from 2001-01-01, by a simple month walk (our sample dates need no more).
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Each year counts 365 days, so 29 February never comes out. Day 400 leaves rest 35 in 2002;
    // taking off January's 31 gives 2002-02-05. day must not be negative.
    int year = 2001 + int(day / 365), rest = int(day % 365), month = 0;
    while (rest >= monthDays[month])
        rest -= monthDays[month++];
    return Format("%.4d-%.2d-%.2d", {year, month + 1, rest + 1});
}

} // namespace

// ADDRESS: eight text columns whose widths the table itself enforces (counted in characters). The
// columns that ADDRBOOK's statements compare with its texts (the names and initial that Delete
// Record matches, the phone that UpdateRecord matches) hold no NULL, which no text equals: a row
// another program inserts without them holds empty texts, and an explicit NULL is refused.
bool createAddress(sqlite3 *db, std::int64_t rows, String *error)
{
    if (!exec(db,
              "CREATE TABLE ADDRESS ("
              " FIRST_NAME VARCHAR(20) NOT NULL DEFAULT '' CHECK (length(FIRST_NAME) <= 20),"
              " LAST_NAME VARCHAR(20) NOT NULL DEFAULT '' CHECK (length(LAST_NAME) <= 20),"
              " MI CHAR(1) NOT NULL DEFAULT '' CHECK (length(MI) <= 1),"
              " STREET VARCHAR(30) CHECK (length(STREET) <= 30),"
              " CITY VARCHAR(20) CHECK (length(CITY) <= 20),"
              " STATE CHAR(2) CHECK (length(STATE) <= 2),"
              " ZIP VARCHAR(10) CHECK (length(ZIP) <= 10),"
              " PHONE VARCHAR(20) NOT NULL DEFAULT '' CHECK (length(PHONE) <= 20))",
              error))
        return false;
    Sequence seq(11);
    return insertRows(
        db, "INSERT INTO ADDRESS VALUES (?, ?, ?, ?, ?, ?, ?, ?)", rows,
        [&](sqlite3_stmt *st, std::int64_t i) {
            std::uint64_t r = seq.next();
            bindText(st, 1, pick(firstNames, r));
            bindText(st, 2, pick(lastNames, r >> 4));
            bindText(st, 3, String(1, char('A' + r % 26)));
            bindText(st, 4, Format("%d %s %s", {int(1 + r % 999), pick(streets, r >> 8), pick(streetKinds, r >> 11)}));
            bindText(st, 5, pick(cities, r >> 14));
            bindText(st, 6, pick(states, r >> 17));
            bindText(st, 7, Format("%.5d", {int(r % 100000)}));
            bindText(st, 8, phone(std::uint64_t(i) * 7919 + r % 7));
        },
        error);
}

// CUSTOMER: numbered from 1001 by CustNo, the primary key.
bool createCustomer(sqlite3 *db, std::int64_t rows, String *error)
{
    // SQLite does not enforce VARCHAR widths and this table has no checks, so the word lists must
    // keep values short. The longest company, such as Granite Lantern Outfitters, takes 26 of 30
    // characters.
    if (!exec(db,
              "CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30) NOT NULL,"
              " Addr1 VARCHAR(30), City VARCHAR(20), State VARCHAR(20), Zip VARCHAR(10), Country VARCHAR(20),"
              " Phone VARCHAR(15), Contact VARCHAR(20), TaxRate FLOAT)",
              error))
        return false;
    Sequence seq(23);
    return insertRows(
        db, "INSERT INTO CUSTOMER VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows,
        [&](sqlite3_stmt *st, std::int64_t i) {
            std::uint64_t r = seq.next();
            // createOrders counts from the same 1001, so the two must change together. 300 rows
            // give 1001 to 1300.
            sqlite3_bind_int64(st, 1, 1001 + i);
            bindText(st, 2, Format("%s %s %s", {pick(nameParts, r), pick(nameParts, r >> 4), pick(trades, r >> 8)}));
            bindText(st, 3, Format("%d %s %s", {int(1 + r % 999), pick(streets, r >> 11), pick(streetKinds, r >> 14)}));
            bindText(st, 4, pick(cities, r >> 17));
            bindText(st, 5, pick(states, r >> 20));
            bindText(st, 6, Format("%.5d", {int(r % 100000)}));
            bindText(st, 7, pick(countries, r >> 23));
            bindText(st, 8, phone(std::uint64_t(i) * 104729 + r % 11));
            bindText(st, 9, Format("%s %s", {pick(firstNames, r >> 3), pick(lastNames, r >> 7)}));
            // Rates run from 0 to 10 in steps of 1.25.
            sqlite3_bind_double(st, 10, double(r % 9) * 1.25);
        },
        error);
}

// ORDERS: up to eight orders for each of the customers 1001.., none for every seventh one.
bool createOrders(sqlite3 *db, std::int64_t customers, String *error)
{
    if (!exec(db,
              "CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CUSTNO INTEGER NOT NULL, SaleDate DATE,"
              " ShipDate DATE, ShipVia VARCHAR(10), Terms VARCHAR(10), ItemsTotal MONEY, AmountPaid MONEY);"
              "CREATE INDEX ORDERS_CUSTNO ON ORDERS (CUSTNO)",
              error))
        return false;
    Sequence seq(37);
    std::int64_t orderNo = 5001;
    sqlite3_stmt *stmt = nullptr;
    // insertRows makes one row per index, but here the number of rows varies by customer, so the
    // loop is written out.
    if (sqlite3_prepare_v2(db, "INSERT INTO ORDERS VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &stmt, nullptr) != SQLITE_OK)
        return fail(db, error);
    bool ok = true;
    for (std::int64_t c = 0; ok && c < customers; ++c) {
        // Indexes 6, 13, 20 and so on get no orders and draw no number. setUpTable in main.cpp
        // works out the highest expected CUSTNO from this rule, so both must change together: with
        // 7 customers it is 1006.
        std::uint64_t orders = c % 7 == 6 ? 0 : 1 + seq.next() % 8;
        for (std::uint64_t k = 0; ok && k < orders; ++k) {
            std::uint64_t r = seq.next();
            // Ten years of 365 days; the last sale date is 2010-12-31.
            std::int64_t day = std::int64_t(r % 3650);
            double total = double(r % 500000) / 100.0;
            // Runs on across customers, which keeps the primary key unique.
            sqlite3_bind_int64(stmt, 1, orderNo++);
            sqlite3_bind_int64(stmt, 2, 1001 + c);
            bindText(stmt, 3, isoDate(day));
            // Shipped 0 to 19 days after the sale, never before it.
            bindText(stmt, 4, isoDate(day + std::int64_t(r >> 9) % 20));
            bindText(stmt, 5, pick(shipVia, r >> 12));
            bindText(stmt, 6, pick(terms, r >> 14));
            sqlite3_bind_double(stmt, 7, total);
            // An order is either paid in full or not at all.
            sqlite3_bind_double(stmt, 8, (r >> 16) % 3 ? total : 0.0);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_reset(stmt);
        }
    }
    if (!ok)
        fail(db, error);
    sqlite3_finalize(stmt);
    return ok;
}

// ANIMALS: no primary key; rows in the order they are generated.
bool createAnimals(sqlite3 *db, std::int64_t rows, String *error)
{
    if (!exec(db, "CREATE TABLE ANIMALS (NAME VARCHAR(10), SIZE SMALLINT, WEIGHT SMALLINT, AREA VARCHAR(20))", error))
        return false;
    Sequence seq(41);
    return insertRows(
        db, "INSERT INTO ANIMALS VALUES (?, ?, ?, ?)", rows,
        [&](sqlite3_stmt *st, std::int64_t i) {
            std::uint64_t r = seq.next();
            // Names follow the word list with a skip of 0 to 2, so they repeat: rows 0 and 20 can
            // both be Alpaca.
            bindText(st, 1, pick(animals, std::uint64_t(i) + r % 3));
            sqlite3_bind_int(st, 2, int(1 + r % 200));
            sqlite3_bind_int(st, 3, int(1 + (r >> 8) % 900));
            bindText(st, 4, pick(areas, r >> 16));
        },
        error);
}

// Matching ignores case, while the error shows the name as it was given.
bool createTable(sqlite3 *db, const String &table, std::int64_t rows, String *error)
{
    const String name = AnsiUpperCase(table);
    if (name == "ADDRESS")
        return createAddress(db, rows, error);
    if (name == "CUSTOMER")
        return createCustomer(db, rows, error);
    if (name == "ORDERS")
        return createOrders(db, rows, error);
    if (name == "ANIMALS")
        return createAnimals(db, rows, error);
    *error = "unknown table " + table;
    return false;
}

// NOCASE finds animals as well as ANIMALS. Views and indexes do not count, and any step result
// other than a row reads as absent.
bool hasTable(sqlite3 *db, const String &table)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1, &stmt, nullptr);
    bindText(stmt, 1, table);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

} // namespace sampledata
