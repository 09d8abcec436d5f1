/*
 * Counts with two binary searches, so the list must be sorted: {1, 3, 5} with location 2, length 4
 * gives 2.
 */
#include "lists/CountOfIndexesInRange.h"

#include <algorithm>

namespace mvt {

int countOfIndexesInRange(const QList<int> &indexes, int location, int length)
{
    if (length <= 0)
        return 0;
    const auto first = std::lower_bound(indexes.cbegin(), indexes.cend(), location);
    const auto end = std::lower_bound(first, indexes.cend(), location + length);
    return static_cast<int>(end - first);
}

} // namespace mvt
