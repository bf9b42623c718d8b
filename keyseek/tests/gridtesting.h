#pragma once
// Driving a program's data grid as the user does, for the programs' tests.
#include "dbgrids.h"

#include <vector>

// A left click in the middle of a cell (rows and columns of the records shown, from 0).
void ClickCell(TDBGrid *grid, int row, int column);
// Types text where the grid takes keys: its in-place editor while open, else the grid.
void TypeIntoGrid(TDBGrid *grid, const String &text);
// The text of one cell as shown.
String GridCell(TDBGrid *grid, int row, int column);
// The texts of one column in every row shown.
std::vector<String> GridColumn(TDBGrid *grid, int column);
// Presses one key (a Qt::Key) where the grid takes keys.
void PressGridKey(TDBGrid *grid, int key);
