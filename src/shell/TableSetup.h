#pragma once

#include "shell/ListTableModel.h"

#include <functional>

class QObject;
class QTableView;

namespace mvt {

// The tables of the list screens, the list detail screen and the pickers: rows of the given height, no grid,
// alternating rows, one row selected at a time, fixed columns fixed and the others stretched over
// what they leave, no horizontal scroller. The model's columns give widths and headers; the table
// takes the model as its own.
void setUpTable(QTableView *table, ListTableModel *model, int rowHeight);

// Calls selected(row) each time a row becomes selected, never when the selection empties; the call
// goes with context.
void connectRowSelection(QTableView *table, QObject *context, const std::function<void(int row)> &selected);

} // namespace mvt
