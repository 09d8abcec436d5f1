#pragma once

#include "recipes/CategoryChecklist.h"
#include "shell/PlateButton.h"

#include <QStringList>
#include <QWidget>

namespace mvt {

class AppDelegate;

// The filter popover's content (300 x 280): every category name with the names of the stored
// filter ticked. Filter stores the ticked names as the new filter and shows a fresh filtered
// recipes screen; Cancel closes the popover and changes nothing.
class FilterModalView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{300, 280};

    explicit FilterModalView(AppDelegate &app, QWidget *parent = nullptr);

    const std::shared_ptr<CategoryChecks> &categoriesList() const { return m_categoriesList; }
    const QStringList &selectedCategoriesList() const { return m_selectedCategoriesList; }
    CategoryChecklist *filterTableView() const { return m_filterTableView; }
    PlateButton &filterButton() { return m_filterButton; }
    PlateButton &cancelButton() { return m_cancelButton; }

public slots:
    void filterButtonAction();
    void cancelButtonAction();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectCategories();

    AppDelegate &m_app;
    std::shared_ptr<CategoryChecks> m_categoriesList;
    QStringList m_selectedCategoriesList;
    CategoryChecklist *m_filterTableView;
    PlateButton m_filterButton;
    PlateButton m_cancelButton;
};

} // namespace mvt
