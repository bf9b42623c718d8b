#pragma once
// Our own generated sample tables, written straight into an SQLite database.
#include "sysutils.h"

#include <cstdint>

struct sqlite3;

namespace sampledata {

// The tables dbsetup knows; each create* makes the table and fills it with rows generated
// from small word lists (the same rows on every run). They fail (false, *error set) when
// SQLite refuses; the caller's transaction is then to be rolled back.
bool createAddress(sqlite3 *db, std::int64_t rows, String *error);
bool createCustomer(sqlite3 *db, std::int64_t rows, String *error);
bool createOrders(sqlite3 *db, std::int64_t customers, String *error);
bool createAnimals(sqlite3 *db, std::int64_t rows, String *error);

// Creates table (ADDRESS, CUSTOMER, ORDERS or ANIMALS) with rows rows; for ORDERS rows is the
// number of customers whose orders are made. False for an unknown table name.
bool createTable(sqlite3 *db, const String &table, std::int64_t rows, String *error);

// Whether the database has a table of that name.
bool hasTable(sqlite3 *db, const String &table);

} // namespace sampledata
