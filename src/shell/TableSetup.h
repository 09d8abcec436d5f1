#pragma once

#include "shell/ListTableModel.h"

class QTableView;

namespace mvt {

// The tables of the list screens, the list detail screen and the pickers: rows of the given height, no grid,
// alternating rows, one row selected at a time, fixed columns fixed and the others stretched over
// what they leave, no horizontal scroller. The model's columns give widths and headers; the table
// takes the model as its own.
void setUpTable(QTableView *table, ListTableModel *model, int rowHeight);

} // namespace mvt
