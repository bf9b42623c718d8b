#include "tempaliases.h"

#include "engine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

// The engine may still run on an earlier test's configuration, so it is stopped first.
TempAliases::TempAliases(const String &text, const String &prefix)
{
    String pattern = "/tmp/" + prefix + "_XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a directory from " + pattern);
    dir_ = pattern;
    aliasFile_ = path("aliases.conf");
    write(text);
    setenv("QUILLMARK_ALIASES", aliasFile_.c_str(), 1);
    engine::shutdown();
}

TempAliases::~TempAliases()
{
    engine::shutdown();
    unsetenv("QUILLMARK_ALIASES");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void TempAliases::write(const String &text) const
{
    std::ofstream(aliasFile_, std::ios::binary | std::ios::trunc) << text;
}

RawConnection::RawConnection(const String &file, bool create)
{
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << file << ": " << sqlite3_errstr(rc);
}

RawConnection::~RawConnection()
{
    sqlite3_close(db_);
}

void RawConnection::exec(const String &sql, int expected) const
{
    char *error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc & 0xff, expected) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

std::vector<RawRow> RawConnection::rows(const String &query, const String &nullText) const
{
    std::vector<RawRow> out;
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << query << ": " << sqlite3_errmsg(db_);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        RawRow row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, i));
            row.push_back(sqlite3_column_type(stmt, i) == SQLITE_NULL
                              ? nullText
                              : String(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(stmt, i))));
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
}

String RawConnection::scalar(const String &query) const
{
    std::vector<RawRow> result = rows(query, "");
    return result.empty() || result[0].empty() ? String() : result[0][0];
}

void rawExec(const String &file, const String &sql)
{
    RawConnection(file).exec(sql);
}

std::vector<RawRow> rawRows(const String &file, const String &query, const String &nullText)
{
    return RawConnection(file, false).rows(query, nullText);
}

String rawScalar(const String &file, const String &query)
{
    return RawConnection(file, false).scalar(query);
}

String rawDump(const String &file, const String &query, const String &nullText)
{
    String out;
    for (const RawRow &row : rawRows(file, query, nullText)) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c ? "|" : "") + row[c];
        out += "\n";
    }
    return out;
}
