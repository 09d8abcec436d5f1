#pragma once

#include "shell/ListTableModel.h"

#include <functional>

class QObject;

namespace mvt {

class ListTableView;

// The tables of the list screens, the list detail screen and the pickers: rows of the given height, no grid,
// alternating rows, one row selected at a time, fixed columns fixed and the others stretched over
// what they leave, no horizontal scroller. The model's columns give widths and headers; the table
// takes the model as its own. Only a press selects a row in such a table (ListTableView).
void setUpTable(ListTableView *table, ListTableModel *model, int rowHeight);

// Calls selected(row) each time a row becomes selected, so once for each press on a row (and, on a list
// screen, for Return on its current row), never when the selection empties; the call goes with context.
void connectRowSelection(ListTableView *table, QObject *context, const std::function<void(int row)> &selected);

} // namespace mvt
