// The record window over a cursor of our own: what it holds, where its current row is and which
// ends it flags after each move, and what each move reads.
#include "recordwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// A cursor over records holding one integer key each, in key order; a bookmark is the key.
// Positions as the engine's: before the first (-1), on a record, after the last (size).
class FakeCursor : public WindowCursor {
public:
    explicit FakeCursor(int count)
    {
        for (int k = 0; k < count; ++k)
            keys.push_back(k);
    }

    engine::Status toBegin() override
    {
        pos = -1;
        return engine::Ok;
    }
    engine::Status toEnd() override
    {
        pos = int(keys.size());
        return engine::Ok;
    }
    engine::Status step(Direction direction, engine::Record *record) override
    {
        if (direction == Direction::Forward) {
            pos = std::min(pos + 1, int(keys.size()));
            if (pos == int(keys.size()))
                return engine::AtEnd;
        } else {
            pos = std::max(pos - 1, -1);
            if (pos == -1)
                return engine::AtBeginning;
        }
        return produce(record);
    }
    engine::Status skip(std::int32_t n, std::int32_t *moved, engine::Record *record) override
    {
        ++skips;
        *moved = 0;
        if (n == 0)
            return reread(record);
        const int way = n > 0 ? 1 : -1;
        for (; *moved != n; *moved += way) {
            const int next = pos + way;
            if (next < 0 || next >= int(keys.size())) {
                if (*moved != 0)
                    produce(record);
                return way > 0 ? engine::AtEnd : engine::AtBeginning;
            }
            pos = next;
        }
        return produce(record);
    }
    engine::Status reread(engine::Record *record) override
    {
        if (pos < 0)
            return engine::AtBeginning;
        if (pos >= int(keys.size()))
            return engine::AtEnd;
        return produce(record);
    }
    engine::Status seek(const engine::Bookmark &bookmark) override
    {
        ++seeks;
        auto it = std::find(keys.begin(), keys.end(), int(bookmark.at(0)));
        if (it == keys.end())
            return engine::RecordNotFound;
        pos = int(it - keys.begin());
        return engine::Ok;
    }
    engine::Status compare(const engine::Bookmark &a, const engine::Bookmark &b, int *order) override
    {
        *order = int(a.at(0)) - int(b.at(0));
        return engine::Ok;
    }

    std::vector<int> keys;
    int pos = -1;
    int reads = 0; // records handed out
    int seeks = 0;
    int skips = 0;

private:
    engine::Status produce(engine::Record *record)
    {
        ++reads;
        const int key = keys[std::size_t(pos)];
        record->values = {engine::Value::integer(key)};
        record->bookmark = {std::uint8_t(key)};
        return engine::Ok;
    }
};

std::vector<int> keysOf(const RecordWindow &window)
{
    std::vector<int> keys;
    for (int r = 0; r < window.size(); ++r)
        keys.push_back(int(window.row(r).values.at(0).asInteger()));
    return keys;
}

struct Step {
    const char *move;
    std::function<void(RecordWindow &, FakeCursor &, int &shift)> run;
    std::vector<int> rows;
    int current;
    bool bof, eof;
    int shift; // rows the window moved by
    int reads; // records read from the cursor
};

// Runs each step in turn, on from where the one before left the window.
void expectSteps(RecordWindow &window, FakeCursor &cursor, const std::vector<Step> &steps)
{
    for (const Step &s : steps) {
        SCOPED_TRACE(s.move);
        int shift = 0;
        const int reads = cursor.reads;
        s.run(window, cursor, shift);
        EXPECT_TRUE(window.consistent());
        EXPECT_EQ(keysOf(window), s.rows);
        EXPECT_EQ(window.current(), s.current);
        EXPECT_EQ(window.bof(), s.bof);
        EXPECT_EQ(window.eof(), s.eof);
        EXPECT_EQ(shift, s.shift);
        EXPECT_EQ(cursor.reads - reads, s.reads);
    }
}

// A window of rows rows over a fake cursor of records records, from its first records.
struct Window {
    Window(int records, int rows) : cursor(records)
    {
        window.setCapacity(rows, false);
        window.readFirst();
    }
    void moveBy(int distance)
    {
        int shift = 0;
        ASSERT_TRUE(window.startMove(distance));
        window.moveBy(distance, shift);
    }
    FakeCursor cursor;
    RecordWindow window{&cursor};
};

auto first = [](RecordWindow &w, FakeCursor &, int &) { w.readFirst(); };
auto last = [](RecordWindow &w, FakeCursor &, int &) { w.readLast(); };
auto by(int distance)
{
    return [distance](RecordWindow &w, FakeCursor &, int &shift) {
        if (w.startMove(distance))
            w.moveBy(distance, shift);
    };
}
auto capacity(int rows)
{
    return [rows](RecordWindow &w, FakeCursor &, int &) { w.setCapacity(rows, true); };
}

TEST(RecordWindow, MovesThroughTenRecordsThreeAtATime)
{
    FakeCursor cursor(10);
    RecordWindow window(&cursor);
    window.setCapacity(3, false);
    expectSteps(window, cursor, {
        {"First", first, {0, 1, 2}, 0, true, false, 0, 3},
        {"Next, within", by(1), {0, 1, 2}, 1, false, false, 0, 0},
        {"two on, one past the window", by(2), {1, 2, 3}, 2, false, false, 1, 1},
        {"back two, within", by(-2), {1, 2, 3}, 0, false, false, 0, 0},
        {"Prior, past the window: back over it, then one", by(-1), {0, 1, 2}, 0, false, false, -1, 2},
        {"Prior at the first", by(-1), {0, 1, 2}, 0, true, false, 0, 0},
        {"Prior with BOF set", by(-1), {0, 1, 2}, 0, true, false, 0, 0},
        // Long moves skip once to the record reached and read the window around it.
        {"far on, meeting the end", by(100), {7, 8, 9}, 2, false, true, 3, 3},
        {"Next with EOF set", by(1), {7, 8, 9}, 2, false, true, 0, 0},
        {"Prior, within", by(-1), {7, 8, 9}, 1, false, false, 0, 0},
        {"far back, meeting the beginning", by(-100), {0, 1, 2}, 0, true, false, -3, 3},
        {"long move inside the records", by(5), {3, 4, 5}, 2, false, false, 3, 3},
        {"Last", last, {7, 8, 9}, 2, false, true, 0, 3},
        {"back four: two within, two one by one", by(-4), {5, 6, 7}, 0, false, false, -2, 2},
        {"five rows: the missing ones read after", capacity(5), {5, 6, 7, 8, 9}, 0, false, false, 0, 2},
        {"two rows: those after the current go", capacity(2), {5, 6}, 0, false, false, 0, 0},
        {"six rows: after, then before", capacity(6), {4, 5, 6, 7, 8, 9}, 1, false, false, 0, 4},
        {"First again", first, {0, 1, 2, 3, 4, 5}, 0, true, false, 0, 6},
    });
}

TEST(RecordWindow, FewerRecordsThanRows)
{
    FakeCursor cursor(3);
    RecordWindow window(&cursor);
    window.setCapacity(5, false);
    expectSteps(window, cursor, {
        {"First", first, {0, 1, 2}, 0, true, false, 0, 3},
        {"far on", by(10), {0, 1, 2}, 2, false, true, 0, 0},
        {"Last", last, {0, 1, 2}, 2, false, true, 0, 3},
        {"far back", by(-10), {0, 1, 2}, 0, true, false, 0, 0},
    });
    cursor.keys.clear();
    expectSteps(window, cursor, {
        {"First of none", first, {}, 0, true, true, 0, 0},
        {"Last of none", last, {}, 0, true, true, 0, 0},
    });
    window.setEnds(false, false);
    expectSteps(window, cursor, {
        {"Next over none", by(1), {}, 0, false, true, 0, 0},
    });
}

// A record the cursor was just sought to becomes current at the middle (centre) or at the row
// the current record had, read once; a record just read is placed the same way.
TEST(RecordWindow, ResyncsAroundARecord)
{
    FakeCursor cursor(10);
    RecordWindow window(&cursor);
    window.setCapacity(5, false);
    auto sought = [](int key, bool centre) {
        return [key, centre](RecordWindow &w, FakeCursor &c, int &) {
            ASSERT_EQ(c.seek({std::uint8_t(key)}), engine::Ok);
            w.resyncAtSought(centre);
        };
    };
    auto around = [](int key, bool centre) {
        return [key, centre](RecordWindow &w, FakeCursor &c, int &) {
            engine::Record record;
            ASSERT_EQ(c.seek({std::uint8_t(key)}), engine::Ok);
            ASSERT_EQ(c.reread(&record), engine::Ok);
            w.resyncAround(std::move(record), centre);
        };
    };
    expectSteps(window, cursor, {
        {"First", first, {0, 1, 2, 3, 4}, 0, true, false, 0, 5},
        {"sought 6, centred", sought(6, true), {4, 5, 6, 7, 8}, 2, true, false, 0, 5},
        {"sought 1, centred: fewer before", sought(1, true), {0, 1, 2, 3, 4}, 1, true, false, 0, 5},
        {"Next ×2", by(2), {0, 1, 2, 3, 4}, 3, false, false, 0, 0},
        {"sought 8 at the current row: fewer after", sought(8, false), {5, 6, 7, 8, 9}, 3, false, false, 0, 5},
        {"read 2, centred", around(2, true), {0, 1, 2, 3, 4}, 2, false, false, 0, 6},
        {"read 9 at the current row", around(9, false), {5, 6, 7, 8, 9}, 4, false, false, 0, 5},
    });
}

// Stepping to another row of the window checks the record reached instead of seeking it.
TEST(RecordWindow, ReachesARowByStepping)
{
    Window w(10, 4);
    auto &[cursor, window] = w;
    window.seekRow(1);
    EXPECT_EQ(cursor.pos, 1);
    EXPECT_EQ(cursor.seeks, 0);
    // Another program's delete moved the records under the window: the step reaches another
    // record, and the row's bookmark is sought instead.
    cursor.keys.erase(cursor.keys.begin());
    window.seekRow(3);
    EXPECT_EQ(cursor.seeks, 1);
    EXPECT_EQ(cursor.keys[std::size_t(cursor.pos)], 3);
    window.cursorMoved();
    window.seekRow(2);
    EXPECT_EQ(cursor.seeks, 2);
    EXPECT_TRUE(window.consistent());
}

// The current record gone: the nearest row still there takes its place, those after first.
TEST(RecordWindow, FindsTheNearestRecordLeft)
{
    Window w(10, 5);
    auto &[cursor, window] = w;
    w.moveBy(2);
    cursor.keys.erase(cursor.keys.begin() + 2, cursor.keys.begin() + 4); // 2 and 3
    engine::Record record;
    EXPECT_EQ(window.seekNearest(&record), engine::Ok);
    EXPECT_EQ(record.values.at(0).asInteger(), 1);
    EXPECT_EQ(window.current(), 1);
    cursor.keys = {7};
    EXPECT_EQ(window.seekNearest(&record), engine::Ok);
    EXPECT_EQ(record.values.at(0).asInteger(), 7);
    EXPECT_EQ(window.current(), 0);
    cursor.keys.clear();
    EXPECT_EQ(window.seekNearest(&record), engine::AtEnd);
}

// A reader of one row gives the row read before back, also when its read raises.
TEST(RecordWindow, ReadingARowEndsWithTheReader)
{
    Window w(5, 3);
    RecordWindow &window = w.window;
    EXPECT_EQ(window.readingRecord(), nullptr);
    {
        RecordWindow::ReadingRow outer(window, 2);
        EXPECT_EQ(window.readingRecord(), &window.row(2));
        EXPECT_THROW(
            {
                RecordWindow::ReadingRow inner(window, 1);
                EXPECT_EQ(window.readingRecord(), &window.row(1));
                throw std::runtime_error("conversion failed");
            },
            std::runtime_error);
        EXPECT_EQ(window.readingRecord(), &window.row(2));
    }
    EXPECT_EQ(window.readingRecord(), nullptr);
}

// Inserted and appended records take the current row; the window keeps its size.
TEST(RecordWindow, TakesANewRecordInItsRows)
{
    Window w(10, 3);
    auto &[cursor, window] = w;
    w.moveBy(1);
    engine::Record blank;
    blank.values = {engine::Value::integer(-1)};
    window.insertAtCurrent(blank);
    EXPECT_EQ(keysOf(window), (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(window.current(), 1);
    window.eraseCurrent();
    window.resyncAtSought(false); // the cursor stands on record 1 after the reads
    window.appendLast(blank);
    EXPECT_EQ(window.current(), 2);
    EXPECT_EQ(keysOf(window).back(), -1);
    EXPECT_EQ(window.size(), 3);
    EXPECT_TRUE(window.consistent());
}

} // namespace
