// The cursor operations of the engine's interface: handle checks, fault sites and dispatch to
// the table cursor or query snapshot behind the handle.
#include "cursor.h"

#include "errors.h"
#include "handles.h"
#include "session.h"

namespace engine {
namespace detail {
namespace {

HandleTable<Cursor> cursors;

// The cursor behind a handle; InvalidHandle for anything else.
Status lookupCursor(CursorHandle handle, Cursor **cursor)
{
    if (Status s = requireInit())
        return s;
    *cursor = cursors.find(handle);
    return *cursor ? Ok : fail(InvalidHandle, {Format("Cursor handle %d", {unsigned(handle)})});
}

// The cursor behind a handle, after the fault of the site (if armed) had its chance.
Status findCursor(CursorHandle handle, Cursor **cursor, FaultSite site)
{
    Status s = lookupCursor(handle, cursor);
    return s ? s : checkFault(site);
}

Status readOnly()
{
    return fail(ReadOnlyCursor);
}

Status noKeys()
{
    return fail(NotSupported, {"A query result has no index"});
}

} // namespace

Status Cursor::setToKey(SearchMode, const std::vector<Value> &)
{
    return noKeys();
}

Status Cursor::setRange(const std::vector<Value> &, const std::vector<Value> &)
{
    return noKeys();
}

Status Cursor::resetRange()
{
    return noKeys();
}

Status Cursor::insert(const std::vector<Value> &, Bookmark *)
{
    return readOnly();
}

Status Cursor::modify(const Record &, const std::vector<Value> &, Bookmark *)
{
    return readOnly();
}

Status Cursor::remove(const Record &)
{
    return readOnly();
}

CursorHandle addCursor(std::unique_ptr<Cursor> cursor)
{
    return cursors.add(std::move(cursor));
}

void closeAllCursors()
{
    cursors.clear();
}

} // namespace detail

using namespace detail;

Status closeCursor(CursorHandle cursor)
{
    if (Status s = requireInit())
        return s;
    return cursors.remove(cursor) ? Ok : fail(InvalidHandle, {Format("Cursor handle %d", {unsigned(cursor)})});
}

Status getCursorInfo(CursorHandle cursor, CursorInfo *info)
{
    Cursor *c = nullptr;
    if (Status s = lookupCursor(cursor, &c))
        return s;
    *info = c->info();
    return Ok;
}

Status setToBegin(CursorHandle cursor)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Seek);
    return s ? s : c->setToBegin();
}

Status setToEnd(CursorHandle cursor)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Seek);
    return s ? s : c->setToEnd();
}

Status getNextRecord(CursorHandle cursor, Record *record)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Read);
    return s ? s : c->next(record);
}

Status getPriorRecord(CursorHandle cursor, Record *record)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Read);
    return s ? s : c->prior(record);
}

Status getRecord(CursorHandle cursor, Record *record)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Read);
    return s ? s : c->current(record);
}

Status skipRecords(CursorHandle cursor, std::int32_t n, std::int32_t *moved, Record *record)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Skip);
    return s ? s : c->skip(n, moved, record);
}

Status setToKey(CursorHandle cursor, SearchMode mode, const std::vector<Value> &key)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Seek);
    return s ? s : c->setToKey(mode, key);
}

Status setRange(CursorHandle cursor, const std::vector<Value> &low, const std::vector<Value> &high)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Range);
    return s ? s : c->setRange(low, high);
}

Status resetRange(CursorHandle cursor)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Range);
    return s ? s : c->resetRange();
}

Status getBookmark(CursorHandle cursor, Bookmark *bookmark)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Bookmark);
    return s ? s : c->bookmark(bookmark);
}

Status setToBookmark(CursorHandle cursor, const Bookmark &bookmark)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Bookmark);
    return s ? s : c->setToBookmark(bookmark);
}

Status compareBookmarks(CursorHandle cursor, const Bookmark &a, const Bookmark &b, int *result)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Bookmark);
    return s ? s : c->compare(a, b, result);
}

Status getRecordCount(CursorHandle cursor, std::int32_t *count)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Count);
    return s ? s : c->count(count);
}

Status insertRecord(CursorHandle cursor, const std::vector<Value> &values, Bookmark *bookmark)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Insert);
    return s ? s : c->insert(values, bookmark);
}

Status modifyRecord(CursorHandle cursor, const Record &old, const std::vector<Value> &values,
                    Bookmark *bookmark)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Modify);
    return s ? s : c->modify(old, values, bookmark);
}

Status deleteRecord(CursorHandle cursor, const Record &old)
{
    Cursor *c = nullptr;
    Status s = findCursor(cursor, &c, FaultSite::Delete);
    return s ? s : c->remove(old);
}

} // namespace engine
