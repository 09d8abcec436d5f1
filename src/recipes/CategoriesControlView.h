#pragma once

#include "recipes/CategoryChecklist.h"

#include <QWidget>

namespace mvt {

// The recipe screen's category picker: the checklist over the screen's own rows, which it flips
// in place and never copies.
class CategoriesControlView : public QWidget
{
    Q_OBJECT

public:
    CategoriesControlView(const QSize &size, std::shared_ptr<CategoryChecks> categories, QWidget *parent = nullptr);

    const std::shared_ptr<CategoryChecks> &categoriesList() const { return m_categoriesTableView->categoriesList(); }
    CategoryChecklist *categoriesTableView() const { return m_categoriesTableView; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutTable();

    CategoryChecklist *m_categoriesTableView;
};

} // namespace mvt
