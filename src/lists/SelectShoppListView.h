#pragma once

#include "shell/ListTableView.h"
#include "shell/PlateButton.h"
#include "store/LocalStore.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace mvt {

class AppDelegate;
class ListTableModel;
class Recipe;
class ShoppingList;

// One row of the target-list picker: the name shown and whether it is the ticked one.
struct TargetRow
{
    QString name;
    bool selected = false;
};

// The target-list picker the recipe screen's List tile opens (300 x 280): a new-list choice and
// every shopping list, exactly one of them ticked (the new list at first). Send merges the recipe's
// ingredients into the ticked list, making it first for the new-list choice, and the main window
// then shows that list with the recipe as its origin; Cancel only closes the popover.
class SelectShoppListView : public QWidget
{
    Q_OBJECT

public:
    enum Column
    {
        CheckColumn = 0,
        NameColumn = 1
    };

    SelectShoppListView(AppDelegate &app, std::shared_ptr<Recipe> recipe, QWidget *parent = nullptr);

    const std::shared_ptr<Recipe> &currentRecipe() const { return m_currentRecipe; }
    const QList<TargetRow> &shoppingListsArray() const { return m_shoppingListsArray; }
    ListTableView *shoppListTableView() const { return m_shoppListTableView; }
    ListTableModel *model() const { return m_model; }
    PlateButton &sendButton() { return m_sendButton; }
    PlateButton &cancelButton() { return m_cancelButton; }

    void getShoppLists();

public slots:
    void sendButtonAction();
    void cancelButtonAction();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tableViewSelectionDidChange(int row);
    int tickedRow() const;

    AppDelegate &m_app;
    std::shared_ptr<Recipe> m_currentRecipe;
    QList<TargetRow> m_shoppingListsArray;
    // The lists as read when the rows were built; row k >= 1 stands for element k - 1.
    RecordList<ShoppingList> m_getList;
    ListTableModel *m_model;
    ListTableView *m_shoppListTableView;
    PlateButton m_sendButton;
    PlateButton m_cancelButton;
};

} // namespace mvt
