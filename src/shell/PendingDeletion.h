#pragma once

#include <QList>

namespace mvt {

// Which row of a list in delete mode waits for its Delete confirmation: one flag per row, at most one
// set. Empty (as when a screen is built) counts as no row pending; leaving delete mode keeps it.
class PendingDeletion
{
public:
    // One flag per row, set for row alone.
    void pend(int row, int rowCount);
    // One cleared flag per row.
    void clear(int rowCount);

    bool isPending(int row) const { return row >= 0 && row < m_itemState.size() && m_itemState[row]; }
    int pendingRow() const { return m_itemState.indexOf(true); }
    const QList<bool> &itemState() const { return m_itemState; }

private:
    QList<bool> m_itemState;
};

} // namespace mvt
