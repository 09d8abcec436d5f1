#pragma once

#include "shell/ListTableView.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace mvt {

class LocalStore;

// One row of a category checklist: a category name and its tick.
struct CategoryCheck
{
    QString cat;
    bool selected = false;
};
// The rows are shared: the recipe screen hands its own to the category picker and reads the ticks
// back from them.
using CategoryChecks = QList<CategoryCheck>;

// Fills the rows in place from the store's refreshed list of category names, one per name in its
// order, ticked where ticked(name) says; the rows stay empty when there are no names, and then
// ticked is never asked (so what it reads need not be read).
void fillCategoryChecks(CategoryChecks &rows, LocalStore &store, const std::function<bool(const QString &)> &ticked);

// A table of category names with a check picture per row; a click anywhere in a row flips its tick
// at once and leaves no row selected, so the next click on it flips it back.
class CategoryChecklist : public ListTableView
{
    Q_OBJECT

public:
    struct Look
    {
        int nameWidth = 255;
        bool fixedNameWidth = false;
        bool headers = true;
        bool alternatingRows = true;
    };

    CategoryChecklist(std::shared_ptr<CategoryChecks> rows, const Look &look, QWidget *parent = nullptr);

    const std::shared_ptr<CategoryChecks> &categoriesList() const { return m_rows; }
    void reloadData();

protected:
    void updateGeometries() override;

private:
    class Model;

    void tableViewSelectionDidChange();

    std::shared_ptr<CategoryChecks> m_rows;
    Model *m_model;
};

} // namespace mvt
