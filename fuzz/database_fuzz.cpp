// Fuzz target: what another program may leave in a database, read the way the programs read it.
// The input gives a column's declared type, the value stored in it (as text, blob, integer or
// real), a text typed into its field and a bookmark's bytes. The engine describes the column
// and reads the value, the field class converts both ways, and the bookmark is decoded by the
// engine's reader and by a table cursor. Only the platform's own exceptions may come out.
#include "../platform/engine/fieldtypes.h"
#include "../platform/engine/values.h"
#include "dbcheck.h"
#include "field.h"
#include "session.h"
#include "table.h"

#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A database file of its own behind the alias FUZZ, and a raw connection to it.
sqlite3 *setUp()
{
    static char dir[] = "/tmp/qmk_fuzz_db_XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    const String path = String(dir) + "/fuzz.db";
    std::ofstream(String(dir) + "/aliases.conf") << "[FUZZ]\npath = fuzz.db\n";
    setenv("QUILLMARK_ALIASES", (String(dir) + "/aliases.conf").c_str(), 1);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr))
        std::abort();
    InitDataAccess();
    return db;
}

// The next line of the input (without its newline), consumed.
String takeLine(String &rest)
{
    std::size_t end = rest.find('\n');
    String line = rest.substr(0, end);
    rest = end == String::npos ? String() : rest.substr(end + 1);
    return line;
}

// Stores the value in a fresh table T (K, C declaredType); false when SQLite refuses the type.
bool store(sqlite3 *db, const String &declaredType, char kind, const String &value)
{
    sqlite3_exec(db, "DROP TABLE IF EXISTS T", nullptr, nullptr, nullptr);
    const String create = "CREATE TABLE T (K INTEGER PRIMARY KEY, C " + declaredType + ")";
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, create.c_str(), int(create.size()), &stmt, &tail) != SQLITE_OK || *tail) {
        sqlite3_finalize(stmt);
        return false;
    }
    bool created = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!created || sqlite3_prepare_v2(db, "INSERT INTO T VALUES (1, ?)", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    switch (kind % 4) {
    case 0: sqlite3_bind_text(stmt, 1, value.data(), int(value.size()), SQLITE_TRANSIENT); break;
    case 1: sqlite3_bind_blob(stmt, 1, value.data(), int(value.size()), SQLITE_TRANSIENT); break;
    case 2: sqlite3_bind_int64(stmt, 1, std::strtoll(value.c_str(), nullptr, 0)); break;
    default: sqlite3_bind_double(stmt, 1, std::strtod(value.c_str(), nullptr)); break;
    }
    bool stored = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return stored;
}

// Every reading of the field; conversions that do not apply raise the platform's exceptions.
void readField(TField *field)
{
    const auto tries = {+[](TField *f) { (void)f->asString(); }, +[](TField *f) { (void)f->asInteger(); },
                        +[](TField *f) { (void)f->asFloat(); }, +[](TField *f) { (void)f->asBoolean(); }};
    for (auto read : tries) {
        try {
            read(field);
        } catch (const Exception &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static sqlite3 *db = setUp();
    if (size < 2)
        return 0;
    String rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const char kind = char(data[0]);
    const String declaredType = takeLine(rest), stored = takeLine(rest), typed = takeLine(rest);
    const engine::Bookmark bookmark(rest.begin(), rest.end());

    // The column as the engine describes it from its declared type.
    engine::FieldDesc desc = engine::detail::describeColumn("C", declaredType, false);
    if (desc.size < 0)
        std::abort(); // a size is never negative, whatever the type says
    engine::detail::Key key;
    for (char tag : {'T', 'Q'})
        for (std::size_t count : {0, 1, 2})
            engine::detail::decodeBookmark(bookmark, tag, count, &key);

    if (declaredType.find('\0') != String::npos || !store(db, declaredType, kind, stored))
        return 0;
    TTable table(nullptr);
    table.setDatabaseName("FUZZ");
    table.setTableName("T");
    try {
        table.Open();
        readField(table.fields(1));
        table.Edit();
        try {
            table.fields(1)->setAsString(typed);
            readField(table.fields(1));
        } catch (const Exception &) {
        }
        table.Cancel();
        engine::Bookmark copy = bookmark;
        table.GotoBookmark(&copy);
    } catch (const Exception &) {
    }
    table.Close();
    return 0;
}
