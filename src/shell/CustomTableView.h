#pragma once

#include "shell/ListTableView.h"

namespace mvt {

// A table that knows which row is under the mouse, so its cells can lay the hover strip behind
// that row. Tracking runs only while the table's item delegate is a CustomCell, the delegate
// that draws the strip; a table without one keeps mouseOverRow at -1.
//
// The list screens' table also walks with the keyboard: Up, Down, Home, End, Page Up and Page Down
// move a current row, framed in the highlight colour and kept in view, without selecting it, so
// they open nothing; Return and Enter select the current row as a press on it does. No row is
// current until a key or a press makes one.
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
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The row a key that walks the list makes current; -1 for any other key, or with no rows.
    int rowForKey(int key) const;
    void selectCurrentRow();
    QRect rowFrame(int row) const;
    bool tracksHover() const;
    void repaintRow(int row);
    void mouseMoved(const QPoint &position);
    void mouseExited();

    bool m_mouseOverView = false;
    int m_mouseOverRow = -1;
    int m_lastOverRow = -1;
};

} // namespace mvt
