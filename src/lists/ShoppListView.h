#pragma once

#include "lists/ItemRow.h"
#include "lists/ItemTableView.h"
#include "shell/AttachedWindow.h"
#include "shell/HeaderTile.h"
#include "shell/PendingDeletion.h"
#include "shell/RowBulletDelegate.h"
#include "shell/Screen.h"

#include <QPointer>

#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace mvt {

class AppDelegate;
class BGImageTextField;
class BottomBar;
class EditingView;
class HeaderView;
class Item;
class ListTableModel;
class Recipe;
class ShoppingList;

// The list detail screen (view tag 10): one shopping list with its name, its items (done mark, name
// and quantity, edit bullet) and its comments. A click on a row ticks or unticks the item; the tiles
// add items, enter delete mode (delete and drag items), clear the list, pick from the history or
// the suggestions and print. Names, quantities and comments change through popovers. Reached from a
// recipe, its Back returns to that recipe; otherwise to the lists screen.
class ShoppListView : public Screen, private ItemTableView::DragDataSource
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 10;

    enum Column
    {
        CheckColumn = 0,
        ItemColumn = 1,
        EditColumn = 2
    };

    // The list of shoppingLists at listIndex, which the caller has checked.
    ShoppListView(AppDelegate &app, int listIndex, QWidget *parent = nullptr);
    // Reached from the recipe at recipeIndex of recipes; an index outside it means no recipe.
    ShoppListView(AppDelegate &app, int recipeIndex, int listIndex, QWidget *parent = nullptr);
    ~ShoppListView() override;

    const std::shared_ptr<ShoppingList> &shoppingList() const { return m_shoppingList; }
    bool isEditing() const { return m_isEditing; }
    bool fromRecipe() const { return m_originRecipe != nullptr; }
    const QList<ItemRow> &itemsList() const { return m_itemsList; }
    const PendingDeletion &pendingDeletion() const { return m_itemState; }
    AttachedWindow *attachedWindow() const { return m_attachedWindow; }
    EditingView *viewAttached() const { return m_viewAttached; }

    HeaderView *headerView() const { return m_headerView; }
    HeaderView *editingHeaderView() const { return m_editingHeaderView; }
    QPushButton *backToShoppingListButton() const { return m_backToShoppingListButton; }
    HeaderTile *addTile() const { return m_addTile.get(); }
    HeaderTile *editTile() const { return m_editTile.get(); }
    HeaderTile *clearTile() const { return m_clearTile.get(); }
    HeaderTile *historyTile() const { return m_historyTile.get(); }
    HeaderTile *suggestionsTile() const { return m_suggestionsTile.get(); }
    HeaderTile *printTile() const { return m_printTile.get(); }
    // Null outside delete mode.
    HeaderTile *doneTile() const { return m_doneTile.get(); }
    QFrame *shoppListViewBox() const { return m_shoppListViewBox; }
    BGImageTextField *inputShoppListName() const { return m_inputShoppListName; }
    ItemTableView *itemsTableView() const { return m_itemsTableView; }
    ListTableModel *itemsModel() const { return m_model; }
    QPlainTextEdit *commentsTextView() const { return m_commentsTextView; }
    QToolButton *goButton() const { return m_goButton; }
    BottomBar *bottomBarView() const { return m_bottomBarView; }

    // The bullets of the two bullet columns, by mode.
    RowBullet checkColumnBullet(int row) const;
    RowBullet editColumnBullet(int row) const;

    // Rebuilds the rows from the store, in the store's order.
    void loadItems();
    QString textComments() const;
    QString getHTMLforPrint();
    // Moves the rows (one, as the table selects) above row, stores every row's new position and reads
    // the rows again; answers the rows' new places.
    QList<int> moveObjectsInArrangedObjectsFromIndexes(const QList<int> &indexes, int row);

    void closeAttachedWindow() override;
    bool canPrint() const override { return true; }
    void print(QPrinter &printer) override;

    bool writeRowsWithIndexes(const QList<int> &rows, QMimeData &pasteboard) override;
    Qt::DropAction validateDrop(const QObject *source, int proposedRow) override;
    bool acceptDrop(const QMimeData &pasteboard, const QObject *source, int row) override;

public slots:
    void backButtonActionSelector();
    void addItemActionSelector();
    void editButtonActionSelector();
    void clearButtonActionSelector();
    void historyButtonActionSelector();
    void suggestionsButtonActionSelector();
    void printButtonActionSelector();
    void doneActionSelector();
    void deleteFirstActionSelector(int row);
    void cancelDeleteActionSelector();
    void deleteConfirmActionSelector(int row);
    // A row's edit bullet edits that item; the comments' edit bullet the comments.
    void editBulletActionSelector(int row);
    void editBulletActionSelector();
    void editShoppListNameAction();

protected:
    void layoutFrames() override;

private:
    void build();
    void createHeaderButtons();
    void createBullets();
    void drawLabels();
    void drawBoxes();
    void createTableView();
    void createEditingHeader();
    void tableViewSelectionDidChange(int row);
    void onBullet(RowBullet bullet, int row);
    void reloadTable();
    void showListTexts();
    void layoutTiles();
    void layoutBox();
    void openEditingView(const QString &mode, double height, const QPointF &anchor, int side, double distance,
                         const std::shared_ptr<Item> &item = nullptr);
    void openPopover(QWidget *content, const QPointF &anchor, int side, double distance);
    // A point of the box (lower-left), and the centre of a widget in it, as the popover takes points.
    QPointF popoverPoint(const QPointF &boxPoint) const;
    QPointF centreOf(const QWidget *boxChild) const;
    static ItemRow makeRow(const std::shared_ptr<Item> &item);
    // The same items in the same rows.
    static bool sameItems(const QList<ItemRow> &rows, const QList<ItemRow> &others);

    AppDelegate &m_app;
    std::shared_ptr<ShoppingList> m_shoppingList;
    HeaderView *m_headerView = nullptr;
    HeaderView *m_editingHeaderView = nullptr;
    QPushButton *m_backToShoppingListButton = nullptr;
    std::unique_ptr<HeaderTile> m_addTile;
    std::unique_ptr<HeaderTile> m_editTile;
    std::unique_ptr<HeaderTile> m_clearTile;
    std::unique_ptr<HeaderTile> m_historyTile;
    std::unique_ptr<HeaderTile> m_suggestionsTile;
    std::unique_ptr<HeaderTile> m_printTile;
    std::unique_ptr<HeaderTile> m_doneTile;
    QToolButton *m_goButton = nullptr;
    QFrame *m_shoppListViewBox = nullptr;
    QLabel *m_shoppListNameLabel = nullptr;
    BGImageTextField *m_inputShoppListName = nullptr;
    QLabel *m_itemsListLabel = nullptr;
    ItemTableView *m_itemsTableView = nullptr;
    ListTableModel *m_model = nullptr;
    QLabel *m_shoppListCommentsLabel = nullptr;
    QPlainTextEdit *m_commentsTextView = nullptr;
    bool m_isEditing = false;
    QList<ItemRow> m_itemsList;
    PendingDeletion m_itemState;
    QPointer<AttachedWindow> m_attachedWindow;
    EditingView *m_viewAttached = nullptr;
    std::shared_ptr<Recipe> m_originRecipe;
    BottomBar *m_bottomBarView = nullptr;
};

} // namespace mvt
