#pragma once

#include "shell/RowBulletDelegate.h"

#include <QList>

#include <functional>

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
    // In delete mode the marking column shows the cancel bullet on the pending row and the round delete
    // bullet on the others; the confirming column the Delete button on the pending row, other elsewhere.
    RowBullet markBullet(int row) const { return isPending(row) ? RowBullet::CancelDelete : RowBullet::RoundDelete; }
    RowBullet confirmBullet(int row, RowBullet other) const
    {
        return isPending(row) ? RowBullet::DeleteConfirm : other;
    }

    // What a click on each of the three deletion bullets does.
    struct Steps
    {
        std::function<void(int row)> pend;
        std::function<void()> cancel;
        std::function<void(int row)> confirm;
    };
    // Runs the step of a deletion bullet; false for any other bullet.
    static bool runStep(RowBullet bullet, int row, const Steps &steps);
    int pendingRow() const { return m_itemState.indexOf(true); }
    const QList<bool> &itemState() const { return m_itemState; }

private:
    QList<bool> m_itemState;
};

} // namespace mvt
