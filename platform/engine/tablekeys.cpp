// Key operations of table cursors: seeks, ranges and bookmarks.
#include "errors.h"
#include "tablecursor_p.h"

#include <algorithm>

namespace engine::detail {
namespace {

// A key cut before its first null: a null sorts before every value, keys hold none.
Key beforeNull(const Key &key, bool *cut)
{
    auto null = std::find_if(key.begin(), key.end(), [](const Value &v) { return v.isNull(); });
    *cut = null != key.end();
    return Key(key.begin(), null);
}

} // namespace

// Adds the range in force to a statement's conditions.
void TableCursor::addRange(StatementShape *shape) const
{
    if (lowBound_)
        shape->conditions[shape->size++] = {&low_, ">="};
    if (highBound_)
        shape->conditions[shape->size++] = {&high_, highOp_};
}

Status TableCursor::requireIndex(std::size_t keyValues) const
{
    if (info_.keyFields.empty())
        return fail(NoIndex, {Format("Table: %s", {schema_->table})});
    if (keyValues > info_.keyFields.size())
        return fail(InvalidParameter, {"More key values than key fields"});
    return Ok;
}

Status TableCursor::setToKey(SearchMode mode, const std::vector<Value> &key)
{
    if (Status s = requireIndex(key.size()))
        return s;
    if (key.empty())
        return fail(InvalidParameter, {"No key values"});
    bool cut = false;
    Key usable = beforeNull(key, &cut);
    if (mode == SearchMode::Equal && cut)
        return fail(RecordNotFound);
    KeyCondition from;
    if (!usable.empty())
        from = {&usable, ">="};
    std::vector<Row> rows;
    const std::int64_t limit = wanted(true);
    if (Status s = select(from, false, limit, 0, &rows))
        return s;
    if (mode == SearchMode::Equal) {
        auto matches = [&](const Row &row) {
            for (std::size_t i = 0; i < key.size(); ++i)
                if (compareValues(key[i], keyValue(row, i)) != 0)
                    return false;
            return true;
        };
        if (rows.empty() || !matches(rows[0])) {
            // A value of another class (a text for a number) may still match by the column's
            // affinity; only SQL's own comparison can tell.
            std::vector<Row> equal;
            if (Status s = select({&key, "="}, false, 1, 0, &equal))
                return s;
            if (equal.empty())
                return fail(RecordNotFound);
            Key found;
            rowKey(equal[0], &found);
            stand(Pos::Before, std::move(found));
            return Ok;
        }
    }
    if (rows.empty()) {
        stand(Pos::End, {});
        return Ok;
    }
    Key found;
    rowKey(rows[0], &found);
    stand(Pos::Before, std::move(found));
    bufferRows(std::move(rows), !from.values, limit);
    return Ok;
}

Status TableCursor::setRange(const std::vector<Value> &low, const std::vector<Value> &high)
{
    if (Status s = requireIndex(std::max(low.size(), high.size())))
        return s;
    // A null sorts before every value, keys hold none: a bound is cut before its first null,
    // and a high bound so cut becomes strict.
    bool cut = false;
    low_ = beforeNull(low, &cut);
    lowBound_ = !low_.empty();
    high_ = beforeNull(high, &cut);
    highBound_ = !high.empty();
    highOp_ = cut ? "<" : "<=";
    buffer_.clear();
    stand(Pos::Begin, {});
    return Ok;
}

Status TableCursor::resetRange()
{
    low_.clear();
    high_.clear();
    lowBound_ = highBound_ = false;
    // A range is one stretch of the key order: the rows read within it are neighbours in the
    // whole table too, only no longer known to be its first or last.
    bufferFirst_ = bufferLast_ = false;
    stand(pos_, anchor_);
    return Ok;
}

Status TableCursor::bookmark(Bookmark *bookmark)
{
    if (pos_ != Pos::On)
        return fail(RecordNotFound);
    encodeBookmark(bookmarkTag, anchor_, bookmark);
    return Ok;
}

Status TableCursor::setToBookmark(const Bookmark &bookmark)
{
    Key key;
    if (!decodeBookmark(bookmark, bookmarkTag, schema_->keyColumns.size(), &key))
        return fail(InvalidBookmark);
    // A record among the read-ahead rows needs no read when nothing changed the database since.
    if (held(key) >= 0) {
        verify_ = true;
        checkBuffer();
        if (!buffer_.empty()) {
            stand(Pos::On, std::move(key));
            verify_ = false;  // just looked
            return Ok;
        }
    }
    std::vector<Row> rows;
    if (Status s = select({&key, "="}, false, exactBatch, 0, &rows))
        return s;
    if (rows.empty() || compareKey(rows[0], key) != 0)
        return fail(RecordNotFound, {Format("Table: %s", {schema_->table})});
    stand(Pos::On, std::move(key));
    bufferRows(std::move(rows), false, exactBatch);
    return Ok;
}

Status TableCursor::compare(const Bookmark &a, const Bookmark &b, int *result)
{
    Key ka, kb;
    const std::size_t n = schema_->keyColumns.size();
    if (!decodeBookmark(a, bookmarkTag, n, &ka) || !decodeBookmark(b, bookmarkTag, n, &kb))
        return fail(InvalidBookmark);
    *result = compareKeys(ka, kb);
    return Ok;
}

} // namespace engine::detail
