#include "gridtesting.h"

#include "datasource.h"
#include "dataset.h"
#include "formstesting.h"
#include "qtstring.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

void ClickCell(TDBGrid *grid, int row, int column)
{
    QTableView *view = grid->tableView();
    QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

QWidget *GridKeyTarget(TDBGrid *grid)
{
    return grid->editorMode() ? static_cast<QWidget *>(grid->inplaceEditor()) : grid->tableView();
}

// Key by key, each to the part of the grid that takes it then: the first opens the editor.
void TypeIntoGrid(TDBGrid *grid, const String &text)
{
    const QString keys = toQt(text);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        qsizetype n = keys[i].isHighSurrogate() ? 2 : 1;
        TypeKeys(GridKeyTarget(grid), keys.mid(i, n));
        i += n - 1;
    }
}

void PressGridKey(TDBGrid *grid, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(GridKeyTarget(grid), Qt::Key(key), modifiers);
}

String GridCell(TDBGrid *grid, int row, int column)
{
    return fromQt(grid->tableView()->model()->index(row, column).data().toString());
}

std::vector<String> GridColumn(TDBGrid *grid, int column)
{
    std::vector<String> texts;
    for (int row = 0; row < grid->tableView()->model()->rowCount(); ++row)
        texts.push_back(GridCell(grid, row, column));
    return texts;
}

UserStep ClickStep(int row, int column)
{
    UserStep step;
    step.kind = UserStep::Click;
    step.row = row;
    step.column = column;
    return step;
}

UserStep KeyStep(int key, Qt::KeyboardModifiers modifiers)
{
    UserStep step;
    step.kind = UserStep::Key;
    step.key = key;
    step.modifiers = modifiers;
    return step;
}

UserStep TextStep(const String &text)
{
    UserStep step;
    step.kind = UserStep::Text;
    step.text = text;
    return step;
}

UserStep ActionStep(std::function<void()> action)
{
    UserStep step;
    step.kind = UserStep::Action;
    step.action = std::move(action);
    return step;
}

std::vector<String> RunUserSteps(TDBGrid *grid, const std::vector<UserStep> &steps)
{
    QWidget *window = grid->widget()->window();
    // Qt's checks of the model's contract on every change the steps make; a breach ends the run.
    new QAbstractItemModelTester(grid->tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 grid->tableView());
    QApplication::setActiveWindow(window);
    grid->SetFocus();
    std::vector<String> boxes;
    for (const UserStep &step : steps) {
        // Two answers, so that a second box of one step is seen too instead of waiting.
        auto first = AnswerNextBox("&OK"), second = AnswerNextBox("&OK");
        QWidget *focused = QApplication::focusWidget();
        switch (step.kind) {
        case UserStep::Click: ClickCell(grid, step.row, step.column); break;
        case UserStep::Key: QTest::keyClick(focused, Qt::Key(step.key), step.modifiers); break;
        case UserStep::Text: QTest::keyClicks(focused, toQt(step.text)); break;
        case UserStep::Action: step.action(); break;
        }
        for (const auto &seen : {first, second})
            if (seen->shown)
                boxes.push_back(seen->text);
        // The offscreen platform gives no window back its activation when a box closes.
        QApplication::setActiveWindow(window);
    }
    return boxes;
}

GridPlace PlaceOf(TDBGrid *grid)
{
    TDataSet *ds = grid->dataSource()->dataSet();
    return {ds->isEmpty() ? String() : ds->fields(0)->asString(), grid->selectedIndex(), ds->state(),
            grid->editorMode()};
}

std::ostream &operator<<(std::ostream &out, const GridPlace &place)
{
    static const char *const states[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey"};
    return out << "{" << place.current << ", column " << place.column << ", " << states[place.state]
               << (place.editor ? ", editor open}" : "}");
}

void RunGridCase(TDBGrid *grid, const GridCase &c, const std::function<String()> &stored)
{
    std::vector<String> boxes = RunUserSteps(grid, c.steps);
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(PlaceOf(grid), c.place);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(GridColumn(grid, 0), c.shown);
}
