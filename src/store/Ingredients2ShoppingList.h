#pragma once

namespace mvt {

class Database;
class Recipe;
class ShoppingList;

// One transfer of a recipe's ingredients into a shopping list. An ingredient whose name matches an
// item of the list (ASCII letters compared without regard to case) adds its quantity to that item;
// any other becomes a new item. Every name gets a purchase-history row when it has none, and the
// list is marked modified. The whole transfer is one transaction.
class Ingredients2ShoppingList
{
public:
    // today: the calendar day (yyyymmdd) that new history rows are stamped with.
    Ingredients2ShoppingList(Database &db, int today);

    void sendList(const ShoppingList &list, const Recipe &recipe);

private:
    Database &m_db;
    int m_today;
};

} // namespace mvt
