#pragma once

#include "shell/ListTableView.h"

namespace mvt {

// A table that knows which row is under the mouse, so its cells can lay the hover strip behind
// that row. Tracking runs only while the table's item delegate is a CustomCell, the delegate
// that draws the strip; a table without one keeps mouseOverRow at -1.
class CustomTableView : public ListTableView
{
    Q_OBJECT

public:
    explicit CustomTableView(QWidget *parent = nullptr);

    int mouseOverRow() const { return m_mouseOverRow; }
    bool mouseOverView() const { return m_mouseOverView; }

signals:
    void mouseOverRowChanged(int row);

protected:
    bool viewportEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool tracksHover() const;
    void repaintRow(int row);
    void mouseMoved(const QPoint &position);
    void mouseExited();

    bool m_mouseOverView = false;
    int m_mouseOverRow = -1;
    int m_lastOverRow = -1;
};

} // namespace mvt
