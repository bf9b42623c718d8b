/*
 * Turns row and column numbers into real mouse and key events on the grid's view, and reads texts
 * back from the view's model. Keys go through keyTarget, which is asked again on each call because
 * the editor may have opened or closed since.
 */
#include "gridtesting.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

void ClickCell(TDBGrid *grid, int row, int column)
{
    QTableView *view = grid->tableView();
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the view.
    QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

namespace {

QWidget *keyTarget(TDBGrid *grid)
{
    // The cast gives both branches the common type QWidget.
    return grid->editorMode() ? static_cast<QWidget *>(grid->inplaceEditor()) : grid->tableView();
}

} // namespace

void TypeIntoGrid(TDBGrid *grid, const String &text)
{
    // Latin-1 makes one typed character of each byte.
    QTest::keyClicks(keyTarget(grid), QString::fromLatin1(text.data(), qsizetype(text.size())));
}

void PressGridKey(TDBGrid *grid, int key)
{
    QTest::keyClick(keyTarget(grid), Qt::Key(key));
}

String GridCell(TDBGrid *grid, int row, int column)
{
    return grid->tableView()->model()->index(row, column).data().toString().toStdString();
}

std::vector<String> GridColumn(TDBGrid *grid, int column)
{
    std::vector<String> texts;
    for (int row = 0; row < grid->tableView()->model()->rowCount(); ++row)
        texts.push_back(GridCell(grid, row, column));
    return texts;
}
