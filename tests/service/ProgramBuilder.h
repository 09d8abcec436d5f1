#pragma once

#include "StoreFixture.h"

#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "store/Statement.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/SyncDataBuilderV2.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace mvt::test {

// The program's own message builder over a local store of its own: a record is written into the
// store as the program keeps it, and the builder makes its node from there. Calls from several
// threads take turns, since the builder shares one connection.
class ProgramBuilder
{
public:
    static ProgramBuilder &instance()
    {
        static ProgramBuilder builder;
        return builder;
    }

    // The complete node of a recipe with one ingredient, two categories and, when given, a photo.
    QString recipe(int id, const QString &device, int version, const QString &name, const QString &ingredient,
                   const QByteArray &photo)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        remove(id, device);
        run("INSERT INTO Recipes (RecipeId, DeviceId, RecipeName, Comments, Preparation, Language, EstimatedServing, "
            "EstimatedPreparationTime, EstimatedCaloriesServing, SharedDate, SyncVersion, ModifiedSinceSync) "
            "VALUES (?1, ?2, ?3, '', 'Mix & bake', 'en', 4, 30, NULL, 0, ?4, 1)",
            id, device, name, version);
        run("INSERT INTO RecipeIngredients (IngredientId, RecipeId, DeviceId, IngredientName, Quantity) "
            "VALUES (1, ?1, ?2, ?3, '200 g')",
            id, device, ingredient);
        run("INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES (2, ?1, ?2, 'Bread')",
            id, device);
        run("INSERT INTO RecipeCategories (CategoryId, RecipeId, DeviceId, CategoryName) VALUES (3, ?1, ?2, 'Easy')",
            id, device);
        QDir().mkpath(DatabaseFile::dataFolder());
        QFile file(DatabaseFile::dataFolder() + QLatin1Char('/') + LocalStore::photoFileName(id, device).value());
        if (photo.isEmpty()) {
            file.remove();
        } else if (file.open(QIODevice::WriteOnly)) {
            file.write(photo);
            file.close();
        }
        return m_builder->buildCompleteRecipeData(RecipeData(id, device, version, QStringLiteral("M")));
    }

    // The share message the recipe screen sends for the recipe written last under this key.
    QString shareMessage(int id, const QString &device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return RecipeXmlDataBuilder(*m_db).buildData(id, device);
    }

    // The complete node of a list with a done item "Milk" (1 l) and an open item "Eggs".
    QString shopList(int id, const QString &device, int version, const QString &name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        run("DELETE FROM ShoppingLists WHERE ShoppingListId = ?1 AND DeviceId = ?2", id, device);
        run("DELETE FROM ShoppingListItems WHERE ShoppingListId = ?1 AND DeviceId = ?2", id, device);
        run("INSERT INTO ShoppingLists (ShoppingListId, DeviceId, ShoppingListName, Comments, SyncVersion, "
            "ModifiedSinceSync) VALUES (?1, ?2, ?3, '', ?4, 1)",
            id, device, name, version);
        run("INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, Completed, Ordering) "
            "VALUES (4, ?1, ?2, 'Eggs', NULL, 0, 2)",
            id, device);
        run("INSERT INTO ShoppingListItems (ItemId, ShoppingListId, DeviceId, ItemName, Quantity, Completed, Ordering) "
            "VALUES (5, ?1, ?2, 'Milk', '1 l', 1, 1)",
            id, device);
        return m_builder->buildCompleteShopListData(ShopListData(id, device, version, QStringLiteral("M")));
    }

private:
    ProgramBuilder()
    {
        m_db = databaseFromSchema(m_dir, QStringLiteral("resources/seed/schema.sql"));
        if (!m_db)
            qFatal("the local store for the program's builder could not be made");
        m_builder = std::make_unique<SyncDataBuilderV2>(*m_db, [] { return QStringLiteral("en"); });
    }

    void remove(int id, const QString &device)
    {
        for (const char *sql : {"DELETE FROM Recipes WHERE RecipeId = ?1 AND DeviceId = ?2",
                                "DELETE FROM RecipeIngredients WHERE RecipeId = ?1 AND DeviceId = ?2",
                                "DELETE FROM RecipeCategories WHERE RecipeId = ?1 AND DeviceId = ?2"})
            run(sql, id, device);
    }

    template <class... Values> void run(const char *sql, Values... values)
    {
        Statement statement(m_db->handle(), sql);
        int index = 0;
        (statement.bind(++index, values), ...);
        if (!statement.run())
            qFatal("%s: %s", sql, qPrintable(statement.errorMessage().text));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<SyncDataBuilderV2> m_builder;
    std::mutex m_mutex;
};

} // namespace mvt::test
