#pragma once

#include "shell/ListTableModel.h"
#include "shell/Screen.h"
#include "shell/ViewSwitch.h"

namespace mvt {

class BottomBar;
class CustomTableView;
class HeaderView;

// The layout every list screen shares: a header (0, H - 106, W, 106), the table in its scroll view
// (0, 22.8, W, H - 128.5), on the recipe list screens the view switch in the header
// (W/2 - 63, 10, 126, 24), and the footer (0, 0, W, 22); W and H are the window's frame, title bar
// included. The table rows are indexes into one shared list; a selected row reaches
// tableViewSelectionDidChange, a change that leaves no row selected reaches nothing.
//
// A screen builds, in its own order: its header (setHeaderView), the header's tiles and the view
// switch (addViewSwitch), then the table (createTableView), which also adds the footer.
class ListScreen : public Screen
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 25;

    HeaderView *headerView() const { return m_headerView; }
    CustomTableView *tableView() const { return m_tableView; }
    ListTableModel *model() const { return m_model; }
    ViewSwitch *listViewOptions() const { return m_listViewOptions; }
    BottomBar *bottomBarView() const { return m_bottomBarView; }
    // The row selected last, -1 before any.
    int indexOfSelectedRow() const { return m_indexOfSelectedRow; }

    // Reads every row again from the shared list.
    void reloadData();

protected:
    ListScreen(int viewTag, QWidget *parent);

    void setHeaderView(HeaderView *header);
    void addViewSwitch(ViewSwitch::Segment own);
    void createTableView(QList<ListColumn> columns, ListTableModel::RowCount rowCount, ListTableModel::CellText text);
    // The go bullet in every row of the column: the row opens on a click anywhere in it.
    void createGoBullets(int column);
    void setIndexOfSelectedRow(int row) { m_indexOfSelectedRow = row; }
    int selectedRow() const;
    void deselectAll();

    // The frames of the window's content, in the lower-left coordinates the frames are written in.
    double frameWidth() const { return width(); }
    double frameHeight() const;
    QRect frameToQt(double x, double y, double w, double h) const;

    void layoutFrames() override;
    // The header tiles' buttons, for the screen's mode; the header frames are already set.
    virtual void layoutTiles() {}
    // A row became selected (row >= 0).
    virtual void tableViewSelectionDidChange(int row) = 0;

private:
    HeaderView *m_headerView = nullptr;
    CustomTableView *m_tableView = nullptr;
    ListTableModel *m_model = nullptr;
    ViewSwitch *m_listViewOptions = nullptr;
    BottomBar *m_bottomBarView = nullptr;
    int m_indexOfSelectedRow = -1;
};

} // namespace mvt
