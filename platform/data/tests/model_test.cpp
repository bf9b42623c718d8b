/*
 * Runs 600 pseudo-random operations on a dataset and mirrors each one in a plain list of keys and
 * an index, cur. After a step it compares the current record and the rows held by a data link with
 * the list, so a wrong position shows at the step that caused it. The same test runs on a keyed
 * table, a table without an index and a query. Operations that the kind cannot do, or that the
 * model cannot predict, are skipped.
 */
#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "query.h"
#include "table.h"

#include <algorithm>
#include <random>

namespace {

// The kind decides the order of the keys, whether key searches are possible, and whether the
// dataset is edited: Query is only moved through.
enum class Kind { Keyed, Natural, Query };

class ModelTest : public DataTest, public ::testing::WithParamInterface<Kind> {};

// Random moves, searches, bookmarks and edits, checked after each step against a list of the
// keys in the dataset's order: the current record and the link's whole window of rows. On a
// keyed table, a table without index (natural order) and a read-only query.
TEST_P(ModelTest, WindowAndCurrentRecordFollowAModel)
{
    const Kind kind = GetParam();
    rawSql(kind == Kind::Keyed ? "CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT);" : "CREATE TABLE T (K INTEGER, V TEXT);");
    std::vector<int> keys;
    // Forty keys go in from 400 down to 10, so natural order is descending while the keyed table
    // sorts them ascending; mixing up the two orders would show at once.
    for (int k = 400; k >= 10; k -= 10) {
        keys.push_back(k);
        rawSql("INSERT INTO T VALUES (" + IntToStr(k) + ", 'v');");
    }
    if (kind == Kind::Keyed)
        std::sort(keys.begin(), keys.end());
    TDataSet *table = nullptr;
    if (kind == Kind::Query) {
        auto *query = new TQuery(owner());
        query->setDatabaseName("TEST");
        query->setSql({"SELECT * FROM T"});
        table = query;
    } else {
        auto *t = new TTable(owner());
        t->setDatabaseName("TEST");
        t->setTableName("T");
        table = t;
    }
    const bool live = kind != Kind::Query;
    auto *source = new TDataSource(owner());
    source->setDataSet(table);
    TDataLink link;
    link.setDataSource(source);
    link.setBufferCount(4);
    table->Open();
    int cur = 0;
    // The fixed seed gives the same operations on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    TBookmark saved = nullptr;
    // The key under the bookmark, or 0 when the dataset was empty. Keys start at 1, so 0 is never
    // found in the list and such a bookmark is not used.
    int savedKey = 0;
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 600; ++step) {
        int n = int(keys.size());
        String op;
        switch (pick(11)) {
        case 0:
            op = "First";
            table->First();
            cur = 0;
            break;
        case 1:
            op = "Last";
            table->Last();
            cur = n - 1;
            break;
        case 2:
        case 3: {
            // Half the moves are short, -3 to 3, and mostly stay near the window; the others reach
            // from -30 to 29. Moves past an end stop there: with 5 records, cur 2 and d 10 give 4.
            int d = pick(2) ? pick(7) - 3 : pick(60) - 30;
            op = "MoveBy " + IntToStr(d);
            table->MoveBy(d);
            cur = n ? std::clamp(cur + d, 0, n - 1) : 0;
            break;
        }
        case 4:
            op = "Get bookmark";
            table->FreeBookmark(saved);
            saved = table->GetBookmark();
            savedKey = n ? keys[std::size_t(cur)] : 0;
            break;
        case 5:
            // A bookmark is followed only while its key is still in the list; going to a deleted
            // record is not part of the model.
            if (saved && std::find(keys.begin(), keys.end(), savedKey) != keys.end()) {
                op = "Go to " + IntToStr(savedKey);
                table->GotoBookmark(saved);
                cur = int(std::find(keys.begin(), keys.end(), savedKey) - keys.begin());
            }
            break;
        case 6: {
            if (kind != Kind::Keyed)
                break;
            int k = 1 + pick(450);
            op = "FindNearest " + IntToStr(k);
            static_cast<TTable *>(table)->FindNearest({IntToStr(k)});
            // The nearest record is the first with a key not below k, or the last if there is
            // none. With the initial keys, 15 finds 20 at index 1 and 450 finds 400 at index 39.
            cur = n ? std::min(int(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin()), n - 1) : 0;
            break;
        }
        case 7:
            if (live && n > 0) {
                op = "Delete " + IntToStr(keys[std::size_t(cur)]);
                table->Delete();
                keys.erase(keys.begin() + cur);
                // The record after the deleted one takes over its index. When the last one was
                // deleted, the new last becomes current, and an empty list leaves 0.
                cur = std::min(cur, std::max(0, int(keys.size()) - 1));
            }
            break;
        case 8:
        case 9: {
            int k = 1 + pick(450);
            // Keys must stay unique: the keyed table would refuse a duplicate, and the model looks
            // records up by key.
            if (!live || std::find(keys.begin(), keys.end(), k) != keys.end())
                break;
            op = "Insert " + IntToStr(k);
            // Both calls must end at the same place, as the position of the posted record follows
            // from the dataset's order and not from where the insertion began.
            pick(2) ? table->Insert() : table->Append();
            table->fields(0)->setAsInteger(k);
            table->fields(1)->setAsString("new");
            table->Post();
            // Natural order: a new record comes after all others.
            keys.insert(kind == Kind::Keyed ? std::lower_bound(keys.begin(), keys.end(), k) : keys.end(), k);
            cur = int(std::find(keys.begin(), keys.end(), k) - keys.begin());
            break;
        }
        default:
            if (live && n > 0) {
                op = "Edit";
                table->Edit();
                table->fields(1)->setAsString("edited " + IntToStr(step));
                // Posted or cancelled, the edit touches only the text, so neither the list nor cur
                // changes.
                pick(2) ? table->Post() : table->Cancel();
            }
            break;
        }
        SCOPED_TRACE("step " + IntToStr(step) + ": " + op);
        ASSERT_EQ(table->isEmpty(), keys.empty());
        if (keys.empty())
            continue;
        ASSERT_EQ(table->fields(0)->asInteger(), keys[std::size_t(cur)]);
        // The window has to be filled as far as the records allow, also near the end and after
        // deletions.
        ASSERT_EQ(link.recordCount(), std::min(4, int(keys.size())));
        for (int r = 0; r < link.recordCount(); ++r) {
            // Row 0 lies activeRecord() places before the current record: with cur 10 and active
            // row 2, the window starts at index 8 and its rows must be 8, 9, 10 and 11.
            int index = cur - link.activeRecord() + r;
            ASSERT_TRUE(index >= 0 && index < int(keys.size())) << "row " << r;
            ASSERT_EQ(link.fieldText(r, table->fields(0)), IntToStr(keys[std::size_t(index)])) << "row " << r;
        }
    }
    table->FreeBookmark(saved);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelTest, ::testing::Values(Kind::Keyed, Kind::Natural, Kind::Query));

} // namespace
