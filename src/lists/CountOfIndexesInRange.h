#pragma once

#include <QList>

namespace mvt {

// How many indexes of an index set (ascending, no repeats) lie in [location, location + length);
// 0 for a range of length 0.
int countOfIndexesInRange(const QList<int> &indexes, int location, int length);

} // namespace mvt
