#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QTableView>

#include <memory>

namespace mvt {

// One row of a category checklist: a category name and its tick.
struct CategoryCheck
{
    QString cat;
    bool selected = false;
};
// The rows are shared: the recipe screen hands its own to the category picker and reads the ticks
// back from them.
using CategoryChecks = QList<CategoryCheck>;

// A table of category names with a check picture per row; a click anywhere in a row flips its tick
// at once and leaves no row selected, so the next click on it flips it back.
class CategoryChecklist : public QTableView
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

private:
    class Model;

    void tableViewSelectionDidChange();

    std::shared_ptr<CategoryChecks> m_rows;
    Model *m_model;
};

} // namespace mvt
