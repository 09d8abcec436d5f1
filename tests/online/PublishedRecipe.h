#pragma once

#include "StoreFixture.h"
#include "service/SyncCalls.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/RecipeData.h"
#include "store/Statement.h"
#include "sync/MorvanteloWebServices.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/ResponseParser.h"
#include "sync/SyncDataBuilderV2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace mvt::test {

// The estimates of the published recipe as the program stores them; 0 is what the recipe screen
// keeps for an estimate never entered.
struct PublishedEstimates
{
    int servings = 4;
    int minutes = 30;
    int calories = 250;
};

// A recipe of a sharer's computer (its own local store) put on the service as the program puts it
// there: the synchronization announces it in phase 1 and uploads its complete record in phase 2,
// and, for a recipe whose links are mailed, the share message publishes it.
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

    // Writes the recipe into a fresh store in dir, uploads it and shares it, as the E-mail tile does;
    // false when the service refused either.
    static bool publish(const SyncCalls &calls, const QTemporaryDir &dir, const PublishedEstimates &estimates = {})
    {
        return put(calls, dir, estimates, true);
    }

    // Only uploads it, as a synchronization does: no link is answered for it.
    static bool synchronize(const SyncCalls &calls, const QTemporaryDir &dir)
    {
        return put(calls, dir, PublishedEstimates(), false);
    }

private:
    static bool put(const SyncCalls &calls, const QTemporaryDir &dir, const PublishedEstimates &estimates, bool share)
    {
        auto db = seededDatabase(dir);
        if (!db || !writeRecipe(*db, estimates))
            return false;
        // The builders read the photo from the data folder of the environment at this moment.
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
        const bool shared =
            !share ||
            calls.call(MorvanteloWebServices::shareService, RecipeXmlDataBuilder(*db).buildData(id, device)).success();
        file.remove();
        return stored && shared;
    }

    static bool writeRecipe(Database &db, const PublishedEstimates &estimates)
    {
        Statement recipe(db.handle(), "INSERT INTO Recipes VALUES (42, '5ace0ff1ce42', 'Soup & <co> \"%1\"', "
                                      "'Hot' || char(10) || 'or cold', 'Boil' || char(10) || 'then stir', 'es', "
                                      "?, ?, ?, 0, 0, 1)");
        recipe.bind(1, estimates.servings);
        recipe.bind(2, estimates.minutes);
        recipe.bind(3, estimates.calories);
        if (!recipe.run())
            return false;
        const char *rows[] = {"INSERT INTO RecipeIngredients VALUES (43, 42, '5ace0ff1ce42', 'Leek', '2')",
                              "INSERT INTO RecipeIngredients VALUES (44, 42, '5ace0ff1ce42', 'Salt & pepper', NULL)",
                              "INSERT INTO RecipeCategories VALUES (45, 42, '5ace0ff1ce42', 'Soups')"};
        for (const char *row : rows)
            if (sqlite3_exec(db.handle(), row, nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
        return true;
    }
};

} // namespace mvt::test
