#pragma once
// The table cursor class, shared by its navigation unit and its editing unit.
#include "cursor.h"
#include "tableschema.h"

#include <array>
#include <deque>
#include <map>
#include <memory>

namespace engine::detail {

// Every move is an index seek from the key of the current record ("WHERE key > ? ORDER BY key
// LIMIT n"); rows are read ahead in batches into a buffer of neighbouring rows. The buffer is
// dropped when this process changed the database, and when another program did so before a
// jump (begin, end, seek, skip, bookmark), a re-read, or a step after checkChanges(); other
// steps may return rows read ahead before such a change, as a reader's own record window
// would. The position is an anchor key: on a record, just before one (after a seek), or in
// the gap a deleted record left.
class TableCursor : public Cursor {
public:
    TableCursor(Database *db, std::shared_ptr<TableSchema> schema);
    ~TableCursor() override;
    void readFirstRows(bool ownTransaction);
    [[nodiscard]] Status setToBegin() override;
    [[nodiscard]] Status setToEnd() override;
    [[nodiscard]] Status next(Record *record) override;
    [[nodiscard]] Status prior(Record *record) override;
    [[nodiscard]] Status current(Record *record) override;
    [[nodiscard]] Status skip(std::int32_t n, std::int32_t *moved, Record *record) override;
    [[nodiscard]] Status setToKey(SearchMode mode, const std::vector<Value> &key) override;
    [[nodiscard]] Status setRange(const std::vector<Value> &low, const std::vector<Value> &high) override;
    [[nodiscard]] Status resetRange() override;
    [[nodiscard]] Status bookmark(Bookmark *bookmark) override;
    [[nodiscard]] Status recordBookmark(const Record &record, Bookmark *bookmark) override;
    [[nodiscard]] Status setToBookmark(const Bookmark &bookmark) override;
    [[nodiscard]] Status compare(const Bookmark &a, const Bookmark &b, int *result) override;
    [[nodiscard]] Status count(std::int32_t *count) override;
    [[nodiscard]] Status checkChanges() override;
    [[nodiscard]] Status insert(const std::vector<Value> &values, Bookmark *bookmark) override;
    [[nodiscard]] Status modify(const Record &old, const std::vector<Value> &values, Bookmark *bookmark) override;
    [[nodiscard]] Status remove(const Record &old) override;

    // Rows read per seek: right after positioning, in each direction, as many as the table's
    // cursors read that way after each of their last few positionings, less the steps already
    // taken (a screenful at first); doubling while the reads go on in one direction. A
    // bookmark reads from its record on as a seek does.
    static constexpr char bookmarkTag = 'K';

private:
    enum class Pos { Begin, End, On, Before, Gap };
    // A row read: its values, and the rowid that is the key of a table without index (a
    // keyed table's key is among the values). Its bookmark is made when it is handed out.
    struct Row {
        std::vector<Value> values;
        Value rowid;
    };
    const Value &keyValue(const Row &row, std::size_t i) const;
    bool decodeKey(const Bookmark &bookmark, Key *key, Value *print = nullptr) const;
    static std::int64_t fingerprint(const std::vector<Value> &values);
    bool isBookmarked(const Row &row, const Value &print) const;
    void noteEdit(const Key &key, const std::vector<Value> &before);
    int compareKey(const Row &row, const Key &key) const;
    void rowKey(const Row &row, Key *key) const;
    void deliver(const Row &row, Record *record);
    [[nodiscard]] Status select(KeyCondition from, bool descending, std::int64_t limit, std::int64_t offset,
                  std::vector<Row> *rows, bool ranged = true);
    [[nodiscard]] Status countRows(KeyCondition from, std::int64_t limit, std::int64_t *rows);
    [[nodiscard]] Status prepareShape(const StatementShape &shape, sqlite3_stmt **stmt);
    void addRange(StatementShape *shape) const;
    KeyCondition fromPosition(bool forward) const;
    bool checkBuffer(bool versionNow = true);
    bool bufferSound() const;
    void filled();
    int held(const Key &key) const;
    int findForward() const;
    int findBackward() const;
    int mergeForward(std::vector<Row> rows, std::int64_t limit);
    int mergeBackward(std::vector<Row> rows, std::int64_t limit);
    void bufferRows(std::vector<Row> rows, bool first, std::int64_t limit);
    [[nodiscard]] Status step(bool forward, Record *record);
    [[nodiscard]] Status jump(bool forward, std::int32_t n, std::int32_t *moved, Record *record);
    [[nodiscard]] Status requireIndex(std::size_t keyValues) const;
    [[nodiscard]] Status checkUnchanged(const Record &old, Key *key);
    [[nodiscard]] Status finishEdit(Status status);
    void stand(Pos pos, Key anchor);
    void noteRun();
    std::int64_t wanted(bool forward) const;
    std::int64_t nextBatch(bool forward);
    Database *db_;
    std::shared_ptr<TableSchema> schema_;  // shared by the cursors on the table
    Pos pos_ = Pos::Begin;
    Key anchor_;
    Key low_, high_;            // the range's bounds, each cut before its first null
    bool lowBound_ = false, highBound_ = false;
    const char *highOp_ = "<=";  // "<" when the high bound was cut
    std::deque<Row> buffer_;
    bool bufferFirst_ = false;  // no row of the range before buffer_.front()
    bool bufferLast_ = false;   // no row of the range after buffer_.back()
    std::int64_t filledChanges_ = 0;   // this connection's change count when the rows were read
    std::uint32_t filledVersion_ = 0;  // the database's data version then
    bool verify_ = true;               // check other connections' changes before trusting them
    bool filledInTransaction_ = false; // the rows were read within a transaction of this connection
    std::uint64_t filledRead_ = 0;     // the command read transaction they were read in (0: none)
    std::array<std::int64_t, 2> batch_{};  // rows the last read forward / backward asked for (0: none yet)
    std::array<std::int64_t, 2> run_{};    // steps forward / backward since the last positioning
    // Without an index: the fingerprint each record edited through this cursor had before, by
    // its rowid and fingerprint after, so that bookmarks taken before still find it.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> editedFrom_;
};

} // namespace engine::detail
