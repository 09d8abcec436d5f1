#pragma once

#include "shell/DeleteModeListScreen.h"

#include <memory>

namespace mvt {

class AppDelegate;
class Recipe;

// The recipe list screen (view tag 1): every recipe by name with the day it was last shared. A row
// opens its recipe, New adds one and opens it, delete mode deletes a recipe with its ingredients,
// categories and photo; the view switch leads to the filtered and categories screens.
class RecipeListView : public DeleteModeListScreen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 1;

    explicit RecipeListView(AppDelegate &app, QWidget *parent = nullptr);

protected:
    int recordCount() const override;
    void addRecord() override;
    void deleteRecord(int row) override;
    void openRecord(int row) override;

private:
    void deleteRecipeRows(const std::shared_ptr<Recipe> &recipe);

    AppDelegate &m_app;
};

} // namespace mvt
