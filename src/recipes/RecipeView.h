#pragma once

#include "recipes/CategoryChecklist.h"
#include "recipes/RecipePhoto.h"
#include "shell/AttachedWindow.h"
#include "shell/HeaderTile.h"
#include "shell/Screen.h"

#include <QPointer>

#include <memory>
#include <optional>

// Declared outside mvt, where Qt's classes live; inside the namespace these lines would introduce
// different types.
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace mvt {

class AppDelegate;
class BottomBar;
class Category;
class CategoriesControlView;
class HeaderView;
class IngredientCellDelegate;
class IngredientTableModel;
class Recipe;
class RecipeTextView;
class SegmentedControl;

// The recipe screen (view tag 9): one recipe with its ingredients, texts, estimates, categories,
// language and photo, the previous/next walk through the list it was opened from, Back to that list,
// and in place the recipe's editor (Edit, then Save or Cancel). It prints the recipe, and its List tile
// opens the target-list picker of the shopping lists.
class RecipeView : public Screen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 9;
    // The lists a recipe is opened from: all recipes, the filtered ones, one category's.
    enum Origin
    {
        // Origins reach withOrigin as plain integers, so callers that pass numbers depend on these
        // values.
        FromRecipesList = 0,
        FromFilter = 1,
        FromCategories = 2
    };

    // Opened from a list (the walk goes through it); null when the index is not in that list.
    static RecipeView *withOrigin(AppDelegate &app, int viewOrigin, int index);
    // Opened by the recipe list's New tile: Back goes to the recipe list and there is no walk.
    static RecipeView *newRecipe(AppDelegate &app, int index);
    ~RecipeView() override;

    // Refers to the member, which the walk replaces; copy the pointer to hold on to one recipe.
    const std::shared_ptr<Recipe> &recipe() const { return m_recipe; }
    // Empty for a screen made by newRecipe.
    const QList<std::shared_ptr<Recipe>> &recipesList() const { return m_recipesList; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    bool fromRecipesList() const { return m_fromRecipesList; }
    bool fromFilter() const { return m_fromFilter; }
    bool fromCategories() const { return m_fromCategories; }
    bool isEditing() const { return m_isEditing; }
    const std::shared_ptr<CategoryChecks> &categoriesList() const { return m_categoriesList; }
    const QString &recipeCats() const { return m_recipeCats; }
    const RecipePhoto &photo() const { return m_photo; }
    // Null while no popover is open.
    AttachedWindow *attachedWindow() const { return m_attachedWindow; }

    HeaderView *headerView() const { return m_headerView; }
    // Still null when the constructor is done, as are the save and cancel tiles; check before use.
    HeaderView *editingHeaderView() const { return m_editingHeaderView; }
    QPushButton *backToRecListButton() const { return m_backToRecListButton; }
    HeaderTile *editTile() const { return m_editTile.get(); }
    HeaderTile *listTile() const { return m_listTile.get(); }
    HeaderTile *shareTile() const { return m_shareTile.get(); }
    HeaderTile *mailTile() const { return m_mailTile.get(); }
    HeaderTile *printTile() const { return m_printTile.get(); }
    HeaderTile *saveTile() const { return m_saveTile.get(); }
    HeaderTile *cancelTile() const { return m_cancelTile.get(); }
    SegmentedControl *navOptions() const { return m_navOptions; }
    QFrame *recipeViewBox() const { return m_recipeViewBox; }
    QFrame *secundaryViewBox() const { return m_secundaryViewBox; }
    QLineEdit *inputRecipeName() const { return m_inputRecipeName; }
    QLineEdit *inputEstServings() const { return m_inputEstServings; }
    QLineEdit *inputEstPrepTime() const { return m_inputEstPrepTime; }
    QLineEdit *inputEstCalServing() const { return m_inputEstCalServing; }
    QLineEdit *inputCategory() const { return m_inputCategory; }
    QLineEdit *languageTextField() const { return m_languageTextField; }
    QComboBox *languageButton() const { return m_languageButton; }
    QLineEdit *imagePathField() const { return m_imagePathField; }
    QTableView *ingredientsTableView() const { return m_ingredientsTableView; }
    IngredientTableModel *ingredients() const { return m_ingredients; }
    IngredientCellDelegate *ingredientCells() const { return m_cellDelegate; }
    RecipeTextView *prepTextView() const { return m_prepTextView; }
    RecipeTextView *commentsTextView() const { return m_commentsTextView; }
    QLabel *recImageView() const { return m_recImageView; }
    QPushButton *chooseFileButton() const { return m_chooseFileButton; }
    QPushButton *removeImageButton() const { return m_removeImageButton; }
    QToolButton *addIngredientButton() const { return m_addIngredientButton; }
    QToolButton *toggleWindowButton() const { return m_toggleWindowButton; }
    QToolButton *addNewCatButton() const { return m_addNewCatButton; }
    BottomBar *bottomBarView() const { return m_bottomBarView; }

    // Closes the popover and ends the sending to a shopping list; removeSecundaryWindow leaves
    // that flag alone.
    void closeAttachedWindow() override;
    void userAction(int buttonTag) override;
    void cancelSync() override;
    bool canPrint() const override { return true; }
    void print(QPrinter &printer) override;
    // Has to run while the store still exists, because it gives up the unsaved photo through it.
    void discard() override;

    QString getHTMLforPrint() const;

public slots:
    void backButtonActionSelector();
    void segmentAction(int segment);
    void sendToSLButtonActionSelector();
    void shareButtonActionSelector();
    void mailButtonActionSelector();
    void printButtonActionSelector();
    void editButtonActionSelector();
    void saveActionSelector();
    void cancelActionSelector();
    void chooseFileActionSelector();
    void removeImageActionSelector();
    void addIngredientActionSelector();
    void deleteIngActionSelector(int row);
    void addNewCatSelector();
    void toggleWindow();
    // Closes an open popover and enables the category toggle button again. It also runs when the
    // app signals secundaryWindow, unless a target list is being picked.
    void removeSecundaryWindow();

protected:
    void layoutFrames() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Private so that the factories' index checks cannot be bypassed: the recipe has to be there,
    // and the origin flags are set only after construction.
    RecipeView(AppDelegate &app, std::shared_ptr<Recipe> recipe);

    void createHeaderButtons();
    void drawLabels();
    void drawBoxes();
    void createTableView();
    void createLanguageButton();
    void connectActions();
    void createEditingHeader();
    void leaveEditingHeader();
    void layoutContent(double w, double h);
    void layoutModeFrames(double w, double h);
    void updateNavigation(int index);

    void selectCategories();
    void loadCategories();
    void drawImage();
    void showRecipeValues();
    void reloadRecipeData();
    void showStoredRecipe();
    void finishEditing();
    void setFieldsEditable(bool editable);
    bool checkEstimates();
    bool checkEstimate(QLineEdit *field);
    void estimateEditingEnded(QObject *field);
    void saveIngredients();
    void saveRecord();
    void saveCategories();
    void removeStoredIngredient(const std::shared_ptr<class Ingredient> &ingredient);
    void openPopover(QWidget *content, const QPointF &point, int side, double distance);
    void closePopover();
    void moveFocusOnTab(QObject *from);

    // Held by reference, so the AppDelegate has to outlive the screen.
    AppDelegate &m_app;
    std::shared_ptr<Recipe> m_recipe;
    // A copy of the list that shares its Recipe objects: later additions and removals in the store
    // do not show here, while changes to a record do.
    QList<std::shared_ptr<Recipe>> m_recipesList;
    // The row the screen was opened at; empty when there is no walk.
    std::optional<int> m_selectedIndex;
    // The position in m_recipesList; starts at the selected index and moves by one with each step.
    int m_currIndex = 0;
    // Each factory sets one of these three flags, and Back chooses its target by them.
    bool m_fromRecipesList = false;
    bool m_fromFilter = false;
    bool m_fromCategories = false;

    // The widgets held by plain pointer are Qt children of the screen or of its boxes, which
    // delete them.
    HeaderView *m_headerView = nullptr;
    HeaderView *m_editingHeaderView = nullptr;
    QPushButton *m_backToRecListButton = nullptr;
    // The tiles are owned here and not by Qt. As members they are destroyed before the base class
    // deletes the child widgets, so their header still exists at that point.
    std::unique_ptr<HeaderTile> m_editTile;
    std::unique_ptr<HeaderTile> m_listTile;
    std::unique_ptr<HeaderTile> m_shareTile;
    std::unique_ptr<HeaderTile> m_mailTile;
    std::unique_ptr<HeaderTile> m_printTile;
    std::unique_ptr<HeaderTile> m_saveTile;
    std::unique_ptr<HeaderTile> m_cancelTile;
    SegmentedControl *m_navOptions = nullptr;

    QFrame *m_recipeViewBox = nullptr;
    QFrame *m_secundaryViewBox = nullptr;
    QLabel *m_recipeNameLabel = nullptr;
    QLabel *m_ingredientsLabel = nullptr;
    QLabel *m_preparationLabel = nullptr;
    QLabel *m_commentsLabel = nullptr;
    QLabel *m_categoriesLabel = nullptr;
    QLabel *m_languageLabel = nullptr;
    QLabel *m_estServingLabel = nullptr;
    QLabel *m_estPrepTimeLabel = nullptr;
    QLabel *m_estCalServigLabel = nullptr;
    QLabel *m_minLabel = nullptr;
    QLineEdit *m_inputRecipeName = nullptr;
    QLineEdit *m_inputEstServings = nullptr;
    QLineEdit *m_inputEstPrepTime = nullptr;
    QLineEdit *m_inputEstCalServing = nullptr;
    QLineEdit *m_inputCategory = nullptr;
    QLineEdit *m_languageTextField = nullptr;
    QComboBox *m_languageButton = nullptr;
    QLineEdit *m_imagePathField = nullptr;
    QTableView *m_ingredientsTableView = nullptr;
    IngredientTableModel *m_ingredients = nullptr;
    IngredientCellDelegate *m_cellDelegate = nullptr;
    RecipeTextView *m_prepTextView = nullptr;
    RecipeTextView *m_commentsTextView = nullptr;
    QLabel *m_recImageView = nullptr;
    QPushButton *m_chooseFileButton = nullptr;
    QPushButton *m_removeImageButton = nullptr;
    QToolButton *m_addIngredientButton = nullptr;
    QToolButton *m_toggleWindowButton = nullptr;
    QToolButton *m_addNewCatButton = nullptr;
    BottomBar *m_bottomBarView = nullptr;

    // Stops the walk, shows the delete bullets and lets drawImage prefer the chosen or removed
    // photo.
    bool m_isEditing = false;
    // Shared with the category picker, so it is filled in place and not exchanged.
    std::shared_ptr<CategoryChecks> m_categoriesList;
    // Filled by the observer of the store's inserted signal.
    QList<std::shared_ptr<Category>> m_newCategoriesList;
    // The category names as one text, for the field and for printing.
    QString m_recipeCats;
    // Tracks a photo chosen or removed but not yet saved.
    RecipePhoto m_photo;

    // Turns null by itself when the popover is deleted elsewhere; the tests for an open popover
    // rely on that.
    QPointer<AttachedWindow> m_attachedWindow;
    QPointer<CategoriesControlView> m_viewAttached;
    // Keeps the target-list picker open when the app signals secundaryWindow; closeAttachedWindow
    // clears it.
    bool m_sendingToSL = false;
    // Tells the destructor that the photo has been dealt with, so that it does not reach for the
    // store.
    bool m_discarded = false;
};

} // namespace mvt
