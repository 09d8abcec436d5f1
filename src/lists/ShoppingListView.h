#pragma once

#include "shell/DeleteModeListScreen.h"

namespace mvt {

class AppDelegate;

// The lists screen (view tag 2): every shopping list by name. A row opens its list on the list
// detail screen, New adds a list and opens it, delete mode deletes a list with all its items.
class ShoppingListView : public DeleteModeListScreen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 2;

    enum Column
    {
        EditColumn = 0,
        ListNameColumn = 1,
        ActionListColumn = 2
    };

    explicit ShoppingListView(AppDelegate &app, QWidget *parent = nullptr);

protected:
    int recordCount() const override;
    void addRecord() override;
    void deleteRecord(int row) override;
    void openRecord(int row) override;

private:
    AppDelegate &m_app;
};

} // namespace mvt
