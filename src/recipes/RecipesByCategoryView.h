#pragma once

#include "shell/ListScreen.h"

class QPushButton;

namespace mvt {

class AppDelegate;

// The recipes of one category (view tag 8, with the category's index in the list the categories
// screen showed). A row opens its recipe, whose walk stays within the category; Back returns to
// the categories screen.
class RecipesByCategoryView : public ListScreen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 8;

    RecipesByCategoryView(AppDelegate &app, int categoryIndex, QWidget *parent = nullptr);

    QPushButton *backToRecListButton() const { return m_backToRecListButton; }

public slots:
    void backButtonActionSelector();

protected:
    void tableViewSelectionDidChange(int row) override;
    void layoutTiles() override;

private:
    AppDelegate &m_app;
    QPushButton *m_backToRecListButton;
    bool m_hasCategory = false;
};

} // namespace mvt
