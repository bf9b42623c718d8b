#include "gridtesting.h"

#include "formstesting.h"
#include "qtstring.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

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
