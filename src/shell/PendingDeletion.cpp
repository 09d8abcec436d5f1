#include "shell/PendingDeletion.h"

namespace mvt {

void PendingDeletion::pend(int row, int rowCount)
{
    clear(rowCount);
    if (row >= 0 && row < rowCount)
        m_itemState[row] = true;
}

void PendingDeletion::clear(int rowCount)
{
    m_itemState = QList<bool>(qMax(rowCount, 0), false);
}

} // namespace mvt
