#pragma once
// Driving a data grid as the user does, for the grid's tests and the programs'.
#include "dbgrids.h"

#include <Qt>
#include <vector>

// A left click in the middle of a cell (rows and columns of the records shown, from 0).
void ClickCell(TDBGrid *grid, int row, int column);
// Where the grid takes keys: its in-place editor while open, else the grid.
QWidget *GridKeyTarget(TDBGrid *grid);
// Types text where the grid takes keys.
void TypeIntoGrid(TDBGrid *grid, const String &text);
// The text of one cell as shown.
String GridCell(TDBGrid *grid, int row, int column);
// The texts of one column in every row shown.
std::vector<String> GridColumn(TDBGrid *grid, int column);
// Presses one key (a Qt::Key) where the grid takes keys.
void PressGridKey(TDBGrid *grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
