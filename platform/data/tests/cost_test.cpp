// What each user command asks of SQLite on a table of 100,000 rows: the statements run and the
// rows they produce stay within the screen and its read-ahead, wherever the command goes.
#include "datafixture.h"
#include "datalink.h"
#include "datasource.h"
#include "enginetesting.h"
#include "query.h"
#include "table.h"

#include <functional>

namespace {

constexpr int screenRows = 20;

class ScreenLink : public TDataLink {
public:
    // Reads every row of the window, as a grid painting it does.
    void show()
    {
        for (int r = 0; r < recordCount(); ++r)
            fieldText(r, dataSet()->fields(0));
    }
};

struct Case {
    const char *command;
    std::function<void()> run;
    std::uint64_t statements, rows;  // at most
    std::uint64_t transactions = 1;  // at most
};

// Runs each case in turn, on from where the one before left its dataset.
void expectCosts(ScreenLink &link, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const engine::WorkCounts before = engine::workCounts();
        c.run();
        link.show();
        const engine::WorkCounts after = engine::workCounts();
        EXPECT_LE(after.statements - before.statements, c.statements);
        EXPECT_LE(after.rows - before.rows, c.rows);
        EXPECT_LE(after.transactions - before.transactions, c.transactions);
        EXPECT_EQ(link.recordCount(), screenRows);
    }
}

class CostTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        createNumbers(100000);
        rawSql("CREATE TABLE PLAIN (NAME TEXT); INSERT INTO PLAIN SELECT NAME FROM NUMBERS");
    }
    template <class T>
    T *dataSet(ScreenLink *link)
    {
        auto *set = new T(owner());
        set->setDatabaseName("TEST");
        auto *source = new TDataSource(owner());
        source->setDataSet(set);
        link->setDataSource(source);
        link->setBufferCount(screenRows);
        return set;
    }
};

} // namespace

// A table's read-ahead reads about a screenful on each way (more once a run of reads goes on
// the same way), so a command reads at most about three screens; the table is never read
// through, and each command runs in one read transaction. The statements include that
// transaction's BEGIN and COMMIT and the checks for other programs' changes.
TEST_F(CostTest, TableCommandsReadTheScreenAndItsReadAhead)
{
    ScreenLink link;
    TTable *table = dataSet<TTable>(&link);
    table->setTableName("NUMBERS.DB");
    TBookmark far[2];
    const int ahead = 3 * screenRows;
    expectCosts(link, {
        {"open", [&] { table->Open(); }, 8, ahead},
        {"Next", [&] { table->Next(); }, 1, ahead},
        {"MoveBy 50000", [&] { table->MoveBy(50000); far[0] = table->GetBookmark(); }, 8, ahead},
        {"Last", [&] { table->Last(); far[1] = table->GetBookmark(); }, 4, ahead},
        {"FindKey", [&] { table->FindKey({"25000"}); }, 4, ahead},
        {"FindNearest", [&] { table->FindNearest({"75000"}); }, 4, ahead},
        {"GotoBookmark", [&] { table->GotoBookmark(far[0]); }, 4, ahead},
        {"GotoBookmark again", [&] { table->GotoBookmark(far[1]); }, 4, ahead},
        {"SetRange", [&] { table->SetRange({"40000"}, {"60000"}); }, 4, ahead},
        {"Next in range", [&] { table->MoveBy(screenRows); }, 3, ahead},
        {"CancelRange", [&] { table->CancelRange(); }, 4, ahead},
        {"First", [&] { table->First(); }, 4, ahead},
    });
    for (TBookmark bookmark : far)
        table->FreeBookmark(bookmark);
}

// ADDRBOOK's and STEPPER's kinds of table: a query of a whole table, positioned by rowid, reads
// the rows it shows; a table without a key reads as a keyed one does.
TEST_F(CostTest, QueryAndKeylessTableCommandsReadTheScreenAndItsReadAhead)
{
    ScreenLink queryLink, plainLink;
    TQuery *query = dataSet<TQuery>(&queryLink);
    query->setSql({"SELECT * FROM NUMBERS", ""});
    TBookmark mark;
    const int screen = screenRows + 2;
    expectCosts(queryLink, {
        {"open", [&] { query->Open(); }, 3, screen},
        {"Next", [&] { query->Next(); }, 0, 1},
        {"Last", [&] { query->Last(); }, 3, screen},
        {"PageUp", [&] { query->MoveBy(-screenRows); mark = query->GetBookmark(); }, 1, screen},
        {"PageUp again", [&] { query->MoveBy(-screenRows); }, 1, screen},
        {"First", [&] { query->First(); }, 2, screen},
        {"GotoBookmark", [&] { query->GotoBookmark(mark); }, 3, screen},
        {"MoveBy 30000", [&] { query->MoveBy(30000); }, 3, screen},
        {"record count", [&] {
             std::int32_t count = 0;
             EXPECT_EQ(engine::getRecordCount(query->handle(), &count), engine::Ok);
             EXPECT_EQ(count, 100000);
         }, 1, 1},
    });
    query->FreeBookmark(mark);
    TTable *plain = dataSet<TTable>(&plainLink);
    plain->setTableName("PLAIN");
    const int ahead = 3 * screenRows;
    expectCosts(plainLink, {
        {"open", [&] { plain->Open(); }, 8, ahead},
        {"Last", [&] { plain->Last(); }, 8, ahead},
        {"MoveBy -50000", [&] { plain->MoveBy(-50000); mark = plain->GetBookmark(); }, 4, ahead},
        {"First", [&] { plain->First(); }, 4, ahead},
        {"GotoBookmark", [&] { plain->GotoBookmark(mark); }, 4, ahead},
    });
    plain->FreeBookmark(mark);
}
