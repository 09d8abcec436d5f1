#pragma once

#include "StoreFixture.h"
#include "store/LocalStore.h"

#include <QTest>

#include <sqlite3.h>

namespace mvt::test {

// A fresh seeded database in its own data folder, with a store whose clock the test sets.
struct StoreFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    QDateTime moment = QDateTime(QDate(2024, 5, 15), QTime(10, 0));
    std::unique_ptr<LocalStore> store;

    StoreFixture()
    {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        db = seededDatabase(dir);
        db->setDeviceIdentifier(QStringLiteral("A1B2C3D4E5F6"));
        store = std::make_unique<LocalStore>(*db, [this] { return moment; });
    }

    // Runs setup SQL; a failure fails the test at once through the returned flag.
    [[nodiscard]] bool exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db->handle(), sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        qWarning("setup SQL failed: %s", message);
        sqlite3_free(message);
        return false;
    }

    int count(const char *sql) { return queryInt(*db, sql); }

    QString text(const char *sql)
    {
        Statement statement(db->handle(), sql);
        return statement.next() ? statement.columnText(0) : QStringLiteral("<no row>");
    }

    // A dump of every table, to show that a failed operation left the database as it was.
    QString snapshot()
    {
        QString dump;
        for (const char *table : {"Recipes", "RecipeIngredients", "RecipeCategories", "ShoppingLists",
                                  "ShoppingListItems", "ShoppingListItemHistory", "DeletedRecipes",
                                  "DeletedShoppingLists", "DeletedHistoryItems", "Filters", "TableIds"}) {
            const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
            Statement statement(db->handle(), sql.constData());
            dump += QLatin1String(table) + QLatin1Char(':');
            while (statement.next()) {
                for (int column = 0; column < sqlite3_column_count(statement.handle()); ++column)
                    dump += QLatin1Char('|') + statement.columnText(column);
                dump += QLatin1Char(';');
            }
            dump += QLatin1Char('\n');
        }
        return dump;
    }
};

} // namespace mvt::test
