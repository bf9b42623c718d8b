// Key operations of table cursors: seeks, ranges and bookmarks.
#include "errors.h"
#include "tablecursor_p.h"

#include <algorithm>
#include <cassert>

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
    assert(compareKey(buffer_.front(), anchor_) == 0);  // the seek stands just before its first row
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

// A fingerprint of a record's values (FNV-1a over their kinds and bytes).
std::int64_t TableCursor::fingerprint(const std::vector<Value> &values)
{
    std::uint64_t h = 14695981039346656037ULL;
    auto mix = [&h](const void *data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ static_cast<const unsigned char *>(data)[i]) * 1099511628211ULL;
    };
    for (const Value &v : values) {
        const auto kind = std::uint8_t(v.kind());
        mix(&kind, 1);
        if (v.kind() == Value::Kind::Integer) {
            const std::int64_t n = v.asInteger();
            mix(&n, sizeof n);
        } else if (v.kind() == Value::Kind::Float) {
            const double d = v.asFloat();
            mix(&d, sizeof d);
        } else {
            const std::uint64_t size = v.bytes().size();
            mix(&size, sizeof size);
            mix(v.bytes().data(), v.bytes().size());
        }
    }
    return std::int64_t(h);
}

// Whether a row of a table without index is the record whose fingerprint a bookmark holds: its
// values are the bookmarked ones, or this cursor's edits led from those to its values.
bool TableCursor::isBookmarked(const Row &row, const Value &print) const
{
    std::int64_t now = fingerprint(row.values);
    const std::int64_t rowid = row.rowid.asInteger();
    for (std::size_t steps = 0; now != print.asInteger() && steps < editedFrom_.size(); ++steps) {
        auto it = editedFrom_.find({rowid, now});
        if (it == editedFrom_.end())
            return false;
        now = it->second;
    }
    return now == print.asInteger();
}

// The key of a bookmark: a record's own, or one that a program holds, which on a table
// without index ends in the fingerprint of the record's values (*print, else left null).
bool TableCursor::decodeKey(const Bookmark &bookmark, Key *key, Value *print) const
{
    const std::size_t n = schema_->keyColumns.size();
    if (decodeBookmark(bookmark, bookmarkTag, n, key))
        return true;
    if (!info_.keyFields.empty() || !decodeBookmark(bookmark, bookmarkTag, n + 1, key) ||
        key->back().kind() != Value::Kind::Integer)
        return false;
    if (print)
        *print = key->back();
    key->pop_back();
    return true;
}

// On a table without index, a rowid alone may later name another record: the bookmark a
// program holds also carries the fingerprint of the record's values.
Status TableCursor::recordBookmark(const Record &record, Bookmark *bookmark)
{
    Key key;
    if (!decodeKey(record.bookmark, &key))
        return fail(InvalidBookmark);
    if (!info_.keyFields.empty()) {
        *bookmark = record.bookmark;
        return Ok;
    }
    key.push_back(Value::integer(fingerprint(record.values)));
    encodeBookmark(bookmarkTag, key, bookmark);
    return Ok;
}

Status TableCursor::setToBookmark(const Bookmark &bookmark)
{
    Key key;
    Value print;  // null: a record's own bookmark, which names its row by the rowid alone
    if (!decodeKey(bookmark, &key, &print))
        return fail(InvalidBookmark);
    auto other = [&](const Row &row) { return !print.isNull() && !isBookmarked(row, print); };
    auto notFound = [&] { return fail(RecordNotFound, {Format("Table: %s", {schema_->table})}); };
    // A record among the read-ahead rows needs no read when nothing changed the database since.
    if (held(key) >= 0) {
        verify_ = true;
        checkBuffer();
        if (int i = held(key); i >= 0) {
            if (other(buffer_[std::size_t(i)]))
                return notFound();
            stand(Pos::On, std::move(key));
            verify_ = false;  // just looked
            return Ok;
        }
    }
    // The record and those after it, as a seek reads them.
    std::vector<Row> rows;
    const std::int64_t limit = wanted(true);
    if (Status s = select({&key, ">="}, false, limit, 0, &rows))
        return s;
    if (rows.empty() || compareKey(rows[0], key) != 0 || other(rows[0]))
        return notFound();
    stand(Pos::On, std::move(key));
    bufferRows(std::move(rows), false, limit);
    assert(held(anchor_) == 0);  // the buffer starts at the bookmarked record
    return Ok;
}

Status TableCursor::compare(const Bookmark &a, const Bookmark &b, int *result)
{
    Key ka, kb;
    if (!decodeKey(a, &ka) || !decodeKey(b, &kb))
        return fail(InvalidBookmark);
    *result = compareKeys(ka, kb);
    return Ok;
}

} // namespace engine::detail
