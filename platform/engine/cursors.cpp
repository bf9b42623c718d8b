// The cursor operations of the engine's interface: handle checks, fault sites and dispatch to
// the table cursor or query snapshot behind the handle.
#include "cursor.h"

#include "errors.h"
#include "handles.h"
#include "session.h"

namespace engine {
namespace detail {
namespace {

// Owns the open cursors. addCursor fills it, and closeCursor and closeAllCursors empty it.
HandleTable<Cursor> cursors;

// The cursor behind a handle; InvalidHandle for anything else.
Status lookupCursor(CursorHandle handle, Cursor **cursor)
{
    // Checked first, so that a call without an initialised engine reports that and not a bad
    // handle. A Status tests true when it is a failure.
    if (Status s = requireInit())
        return s;
    *cursor = cursors.find(handle);
    // On a bad handle *cursor has already been set to null, so callers may use it only after Ok.
    return *cursor ? Ok : fail(InvalidHandle, {Format("Cursor handle %d", {unsigned(handle)})});
}

// The cursor behind a handle, after the fault of the site (if armed) had its chance.
Status findCursor(CursorHandle handle, Cursor **cursor, FaultSite site)
{
    // The handle is checked before the fault, so a call with a bad handle returns InvalidHandle
    // without consulting the site.
    Status s = lookupCursor(handle, cursor);
    return s ? s : checkFault(site);
}

// Runs op on the cursor behind a handle, unless the handle is invalid or the site's fault fires.
template <class Op>
Status dispatch(CursorHandle handle, FaultSite site, Op op)
{
    // When the fault fires, op never runs and the cursor is left untouched. The table tests rely
    // on this to see an old range survive a failed setRange.
    Cursor *c = nullptr;
    Status s = findCursor(handle, &c, site);
    return s ? s : op(*c);
}

// The common answer of the default insert, modify and remove.
Status readOnly()
{
    return fail(ReadOnlyCursor);
}

// The common answer of the default key and range operations, worded for query results because
// those have no index.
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

// Even with no range to drop this is a failure and not a silent success.
Status Cursor::resetRange()
{
    return noKeys();
}

Status Cursor::checkChanges()
{
    return Ok;
}

// A record's own bookmark identifies it where positions are not given again.
Status Cursor::recordBookmark(const Record &record, Bookmark *bookmark)
{
    *bookmark = record.bookmark;
    return Ok;
}

// The bookmark is not written, so the caller must not read it after this failure.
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

// The table becomes the owner, so the cursor lives until its handle is closed or all cursors are.
CursorHandle addCursor(std::unique_ptr<Cursor> cursor)
{
    return cursors.add(std::move(cursor));
}

// Destroys the cursors whatever handles are still held outside, and does not ask whether the
// engine is initialised.
void closeAllCursors()
{
    cursors.clear();
}

} // namespace detail

using namespace detail;

// Has no fault site, so closing cannot be made to fail by an armed fault. A handle not in the
// table gives the same error as in lookupCursor.
Status closeCursor(CursorHandle cursor)
{
    if (Status s = requireInit())
        return s;
    return cursors.remove(cursor) ? Ok : fail(InvalidHandle, {Format("Cursor handle %d", {unsigned(cursor)})});
}

// Uses lookupCursor directly, so no armed fault fires here. On failure *info keeps its old
// content.
Status getCursorInfo(CursorHandle cursor, CursorInfo *info)
{
    Cursor *c = nullptr;
    if (Status s = lookupCursor(cursor, &c))
        return s;
    *info = c->info();
    return Ok;
}

// Shares the Seek site with setToEnd and setToKey, so a fault armed there can hit any of the
// three.
Status setToBegin(CursorHandle cursor)
{
    return dispatch(cursor, FaultSite::Seek, [&](Cursor &c) { return c.setToBegin(); });
}

Status setToEnd(CursorHandle cursor)
{
    return dispatch(cursor, FaultSite::Seek, [&](Cursor &c) { return c.setToEnd(); });
}

// The Read site also covers getPriorRecord and getRecord.
Status getNextRecord(CursorHandle cursor, Record *record)
{
    return dispatch(cursor, FaultSite::Read, [&](Cursor &c) { return c.next(record); });
}

Status getPriorRecord(CursorHandle cursor, Record *record)
{
    return dispatch(cursor, FaultSite::Read, [&](Cursor &c) { return c.prior(record); });
}

Status checkChanges(CursorHandle cursor)
{
    Cursor *c = nullptr;
    Status s = lookupCursor(cursor, &c);
    return s ? s : c->checkChanges();
}

Status getRecord(CursorHandle cursor, Record *record)
{
    return dispatch(cursor, FaultSite::Read, [&](Cursor &c) { return c.current(record); });
}

// Has a site of its own, so a test can make a skip fail while single reads still work.
Status skipRecords(CursorHandle cursor, std::int32_t n, std::int32_t *moved, Record *record)
{
    return dispatch(cursor, FaultSite::Skip, [&](Cursor &c) { return c.skip(n, moved, record); });
}

// On a cursor without an index the base class answers NotSupported, but an armed Seek fault is
// reported before that.
Status setToKey(CursorHandle cursor, SearchMode mode, const std::vector<Value> &key)
{
    return dispatch(cursor, FaultSite::Seek, [&](Cursor &c) { return c.setToKey(mode, key); });
}

// Shares the Range site with resetRange, so a fault can hit setting as well as dropping a range.
Status setRange(CursorHandle cursor, const std::vector<Value> &low, const std::vector<Value> &high)
{
    return dispatch(cursor, FaultSite::Range, [&](Cursor &c) { return c.setRange(low, high); });
}

Status resetRange(CursorHandle cursor)
{
    return dispatch(cursor, FaultSite::Range, [&](Cursor &c) { return c.resetRange(); });
}

// The three bookmark calls share one site, so a fault meant for one of them may be met first by
// another.
Status getBookmark(CursorHandle cursor, Bookmark *bookmark)
{
    return dispatch(cursor, FaultSite::Bookmark, [&](Cursor &c) { return c.bookmark(bookmark); });
}

Status getRecordBookmark(CursorHandle cursor, const Record &record, Bookmark *bookmark)
{
    return dispatch(cursor, FaultSite::Bookmark, [&](Cursor &c) { return c.recordBookmark(record, bookmark); });
}

Status setToBookmark(CursorHandle cursor, const Bookmark &bookmark)
{
    return dispatch(cursor, FaultSite::Bookmark, [&](Cursor &c) { return c.setToBookmark(bookmark); });
}

Status compareBookmarks(CursorHandle cursor, const Bookmark &a, const Bookmark &b, int *result)
{
    return dispatch(cursor, FaultSite::Bookmark, [&](Cursor &c) { return c.compare(a, b, result); });
}

Status getRecordCount(CursorHandle cursor, std::int32_t *count)
{
    return dispatch(cursor, FaultSite::Count, [&](Cursor &c) { return c.count(count); });
}

// An armed fault comes before the ReadOnlyCursor answer of a cursor that cannot insert.
Status insertRecord(CursorHandle cursor, const std::vector<Value> &values, Bookmark *bookmark)
{
    return dispatch(cursor, FaultSite::Insert, [&](Cursor &c) { return c.insert(values, bookmark); });
}

// Passes the record as the caller last read it along with the new values, which lets a cursor
// detect that the row was changed meanwhile.
Status modifyRecord(CursorHandle cursor, const Record &old, const std::vector<Value> &values,
                    Bookmark *bookmark)
{
    return dispatch(cursor, FaultSite::Modify, [&](Cursor &c) { return c.modify(old, values, bookmark); });
}

// Takes the old record, like modifyRecord, and not just the cursor's position.
Status deleteRecord(CursorHandle cursor, const Record &old)
{
    return dispatch(cursor, FaultSite::Delete, [&](Cursor &c) { return c.remove(old); });
}

} // namespace engine
