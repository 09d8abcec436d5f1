#pragma once

#include "StoreFixture.h"
#include "service/SyncCalls.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/RecipeData.h"
#include "sync/ResponseParser.h"
#include "sync/SyncDataBuilderV2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace mvt::test {

// A recipe of a sharer's computer (its own local store) put on the service as the program's
// synchronization puts it there: phase 1 announces it, phase 2 uploads its complete record.
struct PublishedRecipe
{
    static constexpr int id = 42;
    static inline const QString device = QStringLiteral("5ace0ff1ce42");
    static inline const QString name = QStringLiteral("Soup & <co> \"%1\"");
    // A 48 x 48 PNG of one warm colour.
    static inline const QByteArray photo = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000030000000300802000000d8606ed00000003a4944415478daedce410d0000080"
        "4a0cb6555e359c416ce071b01c874bd1221212121212121212121212121212121212121212121212121a13b0b9f6778e21985"
        "ff110000000049454e44ae426082");

    // Writes the recipe into a fresh store in dir and uploads it; false when the service refused.
    static bool publish(const SyncCalls &calls, const QTemporaryDir &dir)
    {
        auto db = seededDatabase(dir);
        if (!db)
            return false;
        const char *rows[] = {
            "INSERT INTO Recipes VALUES (42, '5ace0ff1ce42', 'Soup & <co> \"%1\"', 'Hot' || char(10) || 'or cold', "
            "'Boil' || char(10) || 'then stir', 'es', 4, 30, 250, 0, 0, 1)",
            "INSERT INTO RecipeIngredients VALUES (43, 42, '5ace0ff1ce42', 'Leek', '2')",
            "INSERT INTO RecipeIngredients VALUES (44, 42, '5ace0ff1ce42', 'Salt & pepper', NULL)",
            "INSERT INTO RecipeCategories VALUES (45, 42, '5ace0ff1ce42', 'Soups')"};
        for (const char *row : rows)
            if (sqlite3_exec(db->handle(), row, nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
        // The builder reads the photo from the data folder of the environment at this moment.
        QDir().mkpath(DatabaseFile::dataFolder());
        QFile file(DatabaseFile::dataFolder() + QLatin1Char('/') + *LocalStore::photoFileName(id, device));
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
            return false;
        file.close();

        ResponseParser parser;
        const QString announce = SyncDataBuilderV2::basicNode(id, device, 0, 1, QStringLiteral("Recipe"));
        if (!calls.phase(1, QStringLiteral("<Recipes>") + announce + QStringLiteral("</Recipes>"), parser).success())
            return false;
        SyncDataBuilderV2 builder(*db, [] { return QStringLiteral("es"); });
        const QString full = builder.buildCompleteRecipeData(RecipeData(id, device, 0, QStringLiteral("M")));
        const bool stored =
            calls.phase(2, QStringLiteral("<Recipes>") + full + QStringLiteral("</Recipes>"), parser).success();
        calls.endSession(parser);
        file.remove();
        return stored;
    }
};

} // namespace mvt::test
