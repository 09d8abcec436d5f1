/*
 * Keeps the per-row flags by rebuilding the whole list on each change, and maps a clicked bullet
 * to its step.
 */
#include "shell/PendingDeletion.h"

namespace mvt {

void PendingDeletion::pend(int row, int rowCount)
{
    clear(rowCount);
    // pend(2, 4) sets only the third flag, while pend(4, 4) leaves all four cleared.
    if (row >= 0 && row < rowCount)
        m_itemState[row] = true;
}

void PendingDeletion::clear(int rowCount)
{
    m_itemState = QList<bool>(qMax(rowCount, 0), false);
}

bool PendingDeletion::runStep(RowBullet bullet, int row, const Steps &steps)
{
    switch (bullet) {
    case RowBullet::RoundDelete:
        steps.pend(row);
        return true;
    case RowBullet::CancelDelete:
        steps.cancel();
        return true;
    case RowBullet::DeleteConfirm:
        steps.confirm(row);
        return true;
    default:
        return false;
    }
}

} // namespace mvt
