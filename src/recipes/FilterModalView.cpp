/*
 * Edits the stored category filter in a small form. The ticks live in a list shared with the
 * checklist: selectCategories() fills it from the store, clicks change it, and
 * filterButtonAction() collects the ticked names and writes them back. Cancel leaves the store
 * alone, since the ticks exist only in this form's list until then.
 */
#include "recipes/FilterModalView.h"

#include "app/AppDelegate.h"
#include "shell/Frame.h"
#include "store/Category.h"
#include "store/LocalStore.h"
#include "texts/Resource.h"

#include <QPushButton>

namespace mvt {

namespace {
constexpr int kFilterTag = 6;
}

FilterModalView::FilterModalView(AppDelegate &app, QWidget *parent)
    : QWidget(parent), m_app(app), m_categoriesList(std::make_shared<CategoryChecks>()),
      m_filterTableView(new CategoryChecklist(m_categoriesList, {}, this)),
      m_filterButton(this, QRectF(10, 227, 80, 30), kSize.height(), Resource::Form_Filter()),
      m_cancelButton(this, QRectF(210, 227, 80, 30), kSize.height(), Resource::Form_Cancel())
{
    resize(kSize);
    connect(m_filterButton.button(), &QPushButton::clicked, this, &FilterModalView::filterButtonAction);
    connect(m_cancelButton.button(), &QPushButton::clicked, this, &FilterModalView::cancelButtonAction);
    selectCategories();
}

void FilterModalView::selectCategories()
{
    LocalStore &store = m_app.store();
    bool filterRead = false;
    fillCategoryChecks(*m_categoriesList, store, [&](const QString &name) {
        // exchange() returns false for the first name alone, so the stored filter is read once,
        // and not at all when there are no categories.
        if (!std::exchange(filterRead, true))
            store.inspectFilter();
        return store.filterCategories()->contains(name);
    });
    m_filterTableView->reloadData();
}

void FilterModalView::filterButtonAction()
{
    // The list is a member and may hold the names of an earlier press.
    m_selectedCategoriesList.clear();
    for (const CategoryCheck &row : std::as_const(*m_categoriesList)) {
        if (row.selected)
            m_selectedCategoriesList.append(row.cat);
    }
    LocalStore &store = m_app.store();
    store.filterByCategories(m_selectedCategoriesList);
    store.updateFilterCategories(m_selectedCategoriesList);
    // The stored filter is read back before the signal goes out, because FilterView answers
    // categoriesChanged by filtering with store.filterCategories().
    store.inspectFilter();
    emit m_app.categoriesChanged();
    m_app.closeChild(0);
    m_app.changeViewWithTag(kFilterTag);
}

void FilterModalView::cancelButtonAction()
{
    m_app.closeChild(0);
}

void FilterModalView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_filterTableView->setGeometry(flipToQt(0, 0, width(), height() - 50, height()));
}

} // namespace mvt
