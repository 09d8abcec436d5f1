/*
 * Fits a category checklist into a popover, placing the table again at each resize and each show.
 */
#include "recipes/CategoriesControlView.h"

#include "shell/AttachedWindow.h"
#include "shell/Frame.h"

namespace mvt {

CategoriesControlView::CategoriesControlView(const QSize &size, std::shared_ptr<CategoryChecks> categories,
                                             QWidget *parent)
    : QWidget(parent),
      m_categoriesTableView(new CategoryChecklist(std::move(categories), {400, true, false, false}, this))
{
    m_categoriesTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoriesTableView->setFrameShape(QFrame::NoFrame);
    resize(size);
}

void CategoriesControlView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTable();
}

void CategoriesControlView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The table's size depends on the parent, which can change without a resize of this view, so
    // it is measured again here.
    layoutTable();
}

// The table's frame is measured from the popover window's frame, margins included.
void CategoriesControlView::layoutTable()
{
    // Without a popover as parent the view's own size counts. A frame of 300 x 200 gives a table
    // of 275 x 175.
    QSizeF frame = size();
    if (const auto *popover = qobject_cast<const AttachedWindow *>(parentWidget()))
        frame = popover->frame().size();
    m_categoriesTableView->setGeometry(flipToQt(0, 0, frame.width() - 25, frame.height() - 25, height()));
}

} // namespace mvt
