#pragma once
// Driving a data grid as the user does, for the grid's tests and the programs'.
#include "dbgrids.h"
#include "dbtypes.h"

#include <Qt>
#include <functional>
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

// One step of a user at a window with a grid: a click on a grid cell, a key or a text typed
// into the focused widget, or an action of the test's own (a button, another program's SQL).
struct UserStep {
    enum Kind { Click, Key, Text, Action } kind = Click;
    int key = 0, row = 0, column = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    String text;
    std::function<void()> action;
};
UserStep ClickStep(int row, int column);
UserStep KeyStep(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
UserStep TextStep(const String &text);
UserStep ActionStep(std::function<void()> action);
// Where a grid and its dataset stand after a user's steps: the current record's first field,
// the current column, the dataset's state and whether the cell editor is open.
struct GridPlace {
    String current;
    int column = 0;
    TDataSetState state = dsBrowse;
    bool editor = false;
    bool operator==(const GridPlace &) const = default;
};
GridPlace PlaceOf(TDBGrid *grid);
std::ostream &operator<<(std::ostream &out, const GridPlace &place);

// One case of a table of grid cases: the user's steps, then the rows stored (as the test's own
// query shows them), where the grid stands, the boxes shown and the grid's first column.
struct GridCase {
    const char *name;
    std::vector<UserStep> steps;
    String stored;
    GridPlace place;
    std::vector<String> boxes;
    std::vector<String> shown;
};
// Runs the case's steps in grid's window (RunUserSteps), then checks what they left, with
// stored() reading the rows on the test's own connection.
void RunGridCase(TDBGrid *grid, const GridCase &c, const std::function<String()> &stored);

// Runs the steps in the grid's window, the grid focused first and its model under Qt's model
// tester, and returns the texts of the message boxes they showed, each answered with "&OK".
std::vector<String> RunUserSteps(TDBGrid *grid, const std::vector<UserStep> &steps);
