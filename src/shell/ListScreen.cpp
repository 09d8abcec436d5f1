/*
 * Assembles a list screen from header, table and footer and places them in window coordinates. The
 * model pulls row counts and texts through the callbacks given to createTableView, and selections
 * come back through tableViewSelectionDidChange. Layout does nothing until the table exists.
 */
#include "shell/ListScreen.h"

#include "shell/BottomBar.h"
#include "shell/CustomCell.h"
#include "shell/CustomTableView.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/RowBulletDelegate.h"
#include "shell/TableSetup.h"

#include <QItemSelectionModel>

namespace mvt {

namespace {
constexpr double kHeaderHeight = 106;
} // namespace

ListScreen::ListScreen(int viewTag, QWidget *parent) : Screen(viewTag, parent)
{}

void ListScreen::setHeaderView(HeaderView *header)
{
    m_headerView = header;
    header->setParent(this);
}

void ListScreen::addViewSwitch(ViewSwitch::Segment own)
{
    // The switch becomes a child of the header, so setHeaderView must have run before.
    m_listViewOptions = new ViewSwitch(own, m_headerView);
}

void ListScreen::createTableView(QList<ListColumn> columns, ListTableModel::RowCount rowCount,
                                 ListTableModel::CellText text)
{
    m_tableView = new CustomTableView(this);
    m_model = new ListTableModel(std::move(columns), std::move(rowCount), std::move(text), m_tableView);
    setUpTable(m_tableView, m_model, kRowHeight);
    m_tableView->setItemDelegate(new CustomCell(m_tableView));
    connectRowSelection(m_tableView, this, [this](int row) { tableViewSelectionDidChange(row); });
    m_bottomBarView = new BottomBar(QStringLiteral("333333"), QStringLiteral("FFFFFF"), this);
}

void ListScreen::createGoBullets(int column)
{
    // A column delegate takes precedence over the CustomCell set for the whole table, so
    // createTableView must come first.
    m_tableView->setItemDelegateForColumn(column,
                                          new RowBulletDelegate([](int) { return RowBullet::Go; }, m_tableView));
}

// Asks the table for its present selection, whereas indexOfSelectedRow returns the value last
// stored by setIndexOfSelectedRow.
int ListScreen::selectedRow() const
{
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListScreen::deselectAll()
{
    m_tableView->clearSelection();
}

void ListScreen::reloadData()
{
    m_model->reloadData();
}

double ListScreen::frameHeight() const
{
    return height() + kTitleBarHeight;
}

QRect ListScreen::frameToQt(double x, double y, double w, double h) const
{
    // Flips against the content height, without the title bar. With content 578 high, H is 600:
    // the header runs from -22 to 84, its top 22 pixels out of sight, the table from 84 to 555 and
    // the footer from 556 to 578.
    return flipToQt(x, y, w, h, height());
}

void ListScreen::layoutFrames()
{
    if (!m_tableView)
        return;
    const double w = frameWidth();
    const double h = frameHeight();
    for (QWidget *header : findChildren<HeaderView *>(Qt::FindDirectChildrenOnly))
        header->setGeometry(frameToQt(0, h - kHeaderHeight, w, kHeaderHeight));
    m_tableView->setGeometry(frameToQt(0, 22.8, w, h - 128.5));
    // Placed inside the header, hence the header's height instead of frameToQt; at width 800 it
    // starts at 337.
    if (m_listViewOptions)
        m_listViewOptions->setGeometry(flipToQt(w / 2 - 63, 10, 126, 24, kHeaderHeight));
    m_bottomBarView->setGeometry(frameToQt(0, 0, w, 22));
    layoutTiles();
    // The table takes the keyboard and the mouse moves, so its hover strip follows the mouse.
    m_tableView->setFocus(Qt::OtherFocusReason);
}

} // namespace mvt
