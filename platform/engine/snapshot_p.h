#pragma once
// What the two kinds of query result share: the reader connection whose read transaction is
// the result's snapshot, the window of rows kept, and the description of the fields.
#include "cursor.h"
#include "database.h"
#include "values.h"

#include <deque>

namespace engine::detail {

class QueryResult : public Cursor {
public:
    QueryResult(Database *db, Reader *reader, const std::vector<Value> &params, char tag)
        : db_(db), reader_(reader), params_(params), tag_(tag) {}
    ~QueryResult() override;
    void detachReader();
    [[nodiscard]] Status setToBegin() override;
    [[nodiscard]] Status setToEnd() override;
    [[nodiscard]] Status compare(const Bookmark &a, const Bookmark &b, int *result) override;

protected:
    enum class Pos { Begin, End, On };
    static constexpr std::int64_t windowLimit = 4096;  // rows kept
    static std::int32_t clampedCount(std::int64_t rows);
    bool decodePosition(const Bookmark &bookmark, std::int64_t *position) const;
    void encodePosition(std::int64_t position, Bookmark *bookmark);
    [[nodiscard]] Status statement(const String &sql, sqlite3_stmt **stmt);
    [[nodiscard]] Status step(sqlite3_stmt *stmt, bool *row);
    void readRow(sqlite3_stmt *stmt, int firstColumn, Record *record);
    void describe(sqlite3_stmt *stmt, int firstColumn, const Record *first);
    [[nodiscard]] Status keepSnapshot();
    void releaseSnapshot();
    Record spareRecord();
    void recycle(Record record);
    void clearWindow();
    Database *db_;
    Reader *reader_;
    std::vector<Value> params_;
    const char tag_;  // of the bookmarks
    std::deque<Record> window_;
    Pos pos_ = Pos::Begin;
    bool released_ = false;  // every row is in the window: the read transaction has ended

private:
    Key position_{Value()};  // kept to encode each row's bookmark
};

String planOf(sqlite3 *conn, const String &sql);
[[nodiscard]] Status readerStatement(Reader *reader, const String &sql, const std::vector<Value> &params, sqlite3_stmt **stmt);
[[nodiscard]] Status openKeyedResult(Database *db, Reader *reader, const String &sql, const std::vector<Value> &params,
                       std::unique_ptr<Cursor> *result);

} // namespace engine::detail
