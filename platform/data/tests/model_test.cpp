#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "table.h"

#include <algorithm>
#include <random>

namespace {

class ModelTest : public DataTest {};

// Random moves, searches, bookmarks and edits on a keyed table, checked after each step
// against a sorted list of keys: the current record and the link's whole window of rows.
TEST_F(ModelTest, WindowAndCurrentRecordFollowAModel)
{
    rawSql("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT);");
    std::vector<int> keys;
    for (int k = 10; k <= 400; k += 10) {
        keys.push_back(k);
        rawSql("INSERT INTO T VALUES (" + IntToStr(k) + ", 'v');");
    }
    auto *table = new TTable(owner());
    table->setDatabaseName("TEST");
    table->setTableName("T");
    auto *source = new TDataSource(owner());
    source->setDataSet(table);
    TDataLink link;
    link.setDataSource(source);
    link.setBufferCount(4);
    table->Open();
    int cur = 0;
    std::mt19937 random(7);
    TBookmark saved = nullptr;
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
            if (saved && std::find(keys.begin(), keys.end(), savedKey) != keys.end()) {
                op = "Go to " + IntToStr(savedKey);
                table->GotoBookmark(saved);
                cur = int(std::find(keys.begin(), keys.end(), savedKey) - keys.begin());
            }
            break;
        case 6: {
            int k = 1 + pick(450);
            op = "FindNearest " + IntToStr(k);
            table->FindNearest({IntToStr(k)});
            cur = n ? std::min(int(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin()), n - 1) : 0;
            break;
        }
        case 7:
            if (n > 0) {
                op = "Delete " + IntToStr(keys[std::size_t(cur)]);
                table->Delete();
                keys.erase(keys.begin() + cur);
                cur = std::min(cur, std::max(0, int(keys.size()) - 1));
            }
            break;
        case 8:
        case 9: {
            int k = 1 + pick(450);
            if (std::find(keys.begin(), keys.end(), k) != keys.end())
                break;
            op = "Insert " + IntToStr(k);
            pick(2) ? table->Insert() : table->Append();
            table->fields(0)->setAsInteger(k);
            table->fields(1)->setAsString("new");
            table->Post();
            keys.insert(std::lower_bound(keys.begin(), keys.end(), k), k);
            cur = int(std::find(keys.begin(), keys.end(), k) - keys.begin());
            break;
        }
        default:
            if (n > 0) {
                op = "Edit";
                table->Edit();
                table->fields(1)->setAsString("edited " + IntToStr(step));
                pick(2) ? table->Post() : table->Cancel();
            }
            break;
        }
        SCOPED_TRACE("step " + IntToStr(step) + ": " + op);
        ASSERT_EQ(table->isEmpty(), keys.empty());
        if (keys.empty())
            continue;
        ASSERT_EQ(table->fields(0)->asInteger(), keys[std::size_t(cur)]);
        ASSERT_EQ(link.recordCount(), std::min(4, int(keys.size())));
        for (int r = 0; r < link.recordCount(); ++r) {
            int index = cur - link.activeRecord() + r;
            ASSERT_TRUE(index >= 0 && index < int(keys.size())) << "row " << r;
            ASSERT_EQ(link.fieldText(r, table->fields(0)), IntToStr(keys[std::size_t(index)])) << "row " << r;
        }
    }
    table->FreeBookmark(saved);
}

} // namespace
