#pragma once
// What every cursor behind a cursor handle does; table cursors and query snapshots derive.
#include "engine.h"

#include <memory>

namespace engine::detail {

class Cursor {
public:
    virtual ~Cursor() = default;
    const CursorInfo &info() const { return info_; }
    [[nodiscard]] virtual Status setToBegin() = 0;
    [[nodiscard]] virtual Status setToEnd() = 0;
    [[nodiscard]] virtual Status next(Record *record) = 0;
    [[nodiscard]] virtual Status prior(Record *record) = 0;
    [[nodiscard]] virtual Status current(Record *record) = 0;
    [[nodiscard]] virtual Status skip(std::int32_t n, std::int32_t *moved, Record *record) = 0;
    [[nodiscard]] virtual Status setToKey(SearchMode mode, const std::vector<Value> &key);
    [[nodiscard]] virtual Status setRange(const std::vector<Value> &low, const std::vector<Value> &high);
    [[nodiscard]] virtual Status resetRange();
    [[nodiscard]] virtual Status bookmark(Bookmark *bookmark) = 0;
    [[nodiscard]] virtual Status recordBookmark(const Record &record, Bookmark *bookmark);
    [[nodiscard]] virtual Status setToBookmark(const Bookmark &bookmark) = 0;
    [[nodiscard]] virtual Status compare(const Bookmark &a, const Bookmark &b, int *result) = 0;
    [[nodiscard]] virtual Status count(std::int32_t *count) = 0;
    [[nodiscard]] virtual Status checkChanges();
    [[nodiscard]] virtual Status insert(const std::vector<Value> &values, Bookmark *bookmark);
    [[nodiscard]] virtual Status modify(const Record &old, const std::vector<Value> &values, Bookmark *bookmark);
    [[nodiscard]] virtual Status remove(const Record &old);

protected:
    // For the derived cursor to fill in, since callers only get it read-only through info().
    CursorInfo info_;
};

CursorHandle addCursor(std::unique_ptr<Cursor> cursor);

} // namespace engine::detail
