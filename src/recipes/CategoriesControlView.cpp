#include "recipes/CategoriesControlView.h"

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
    m_categoriesTableView->setGeometry(flipToQt(0, 0, width() - 25, height() - 25, height()));
}

} // namespace mvt
