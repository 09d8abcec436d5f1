#pragma once

#include "shell/ListScreen.h"

namespace mvt {

class AppDelegate;

// The categories screen (view tag 7): every category name some recipe carries; a row opens the
// recipes of that category.
class CategoriesView : public ListScreen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 7;

    explicit CategoriesView(AppDelegate &app, QWidget *parent = nullptr);

protected:
    void tableViewSelectionDidChange(int row) override;

private:
    AppDelegate &m_app;
};

} // namespace mvt
