#include "sync/SyncDataBuilderV2.h"

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/NSDataBase64.h"
#include "store/Recipe.h"
#include "store/RecipeData.h"
#include "store/RowRead.h"
#include "store/ShopListData.h"
#include "store/Statement.h"
#include "sync/Formatters.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace mvt {

namespace {

// Row order is the stored order (rowid), so equal local states give equal messages.
const char *const recipeRows = "SELECT RecipeId, DeviceId, SyncVersion, ModifiedSinceSync FROM Recipes ORDER BY rowid";
// Tombstones have no status column here; buildBasicData passes 2 for them, which basicNode writes
// as "D".
const char *const recipeTombstones = "SELECT RecipeId, DeviceId, SyncVersion FROM DeletedRecipes ORDER BY rowid";
const char *const listRows =
    "SELECT ShoppingListId, DeviceId, SyncVersion, ModifiedSinceSync FROM ShoppingLists ORDER BY rowid";
const char *const listTombstones =
    "SELECT ShoppingListId, DeviceId, SyncVersion FROM DeletedShoppingLists ORDER BY rowid";

// attributes, when given, begin with their blank: " Name='value'".
QString wrapped(const QString &element, const QString &content, const QString &attributes = QString())
{
    if (content.isEmpty())
        return QLatin1Char('<') + element + attributes + QLatin1String("/>");
    return QLatin1Char('<') + element + attributes + QLatin1Char('>') + content + QLatin1String("</") + element +
           QLatin1Char('>');
}

} // namespace

SyncDataBuilderV2::SyncDataBuilderV2(Database &db, LanguageProvider language)
    : m_db(db), m_language(std::move(language))
{}

// Leaves the Status quote and the tag open, so that a caller can add "'/>" for a node without
// content or "'>" before the content. Id 12 of device ab3 at version 4 with status M gives <Recipe
// Id='12,ab3' Version='4' Status='M. The status is not escaped and has to be one of the plain
// codes.
QString SyncDataBuilderV2::node(int id, const QString &devId, int syncVer, const QString &status,
                                const QString &nodeName)
{
    // Device ids are letters and digits; escaping keeps a stray quote from breaking the message.
    // Built by concatenation so that no "%" in a value is taken for a placeholder.
    return QLatin1Char('<') + nodeName + QLatin1String(" Id='") + QString::number(id) + QLatin1Char(',') +
           Formatters::formatStringForXmlAttribute(devId) + QLatin1String("' Version='") + QString::number(syncVer) +
           QLatin1String("' Status='") + status;
}

// Maps the stored number to its code: 1 is "M", 2 is "D", and 0 or any other number is "U".
QString SyncDataBuilderV2::basicNode(int id, const QString &devId, int syncVer, int modified, const QString &nodeName)
{
    const QString status = modified == 1   ? QStringLiteral("M")
                           : modified == 2 ? QStringLiteral("D")
                                           : QStringLiteral("U");
    return node(id, devId, syncVer, status, nodeName) + QLatin1String("'/>");
}

QStringList SyncDataBuilderV2::buildBasicData(const QString &element)
{
    // The caller's word and the message's word differ for lists: "ShoppingList" is accepted here,
    // but the nodes are named ShopList. An unknown element gives an empty list without touching
    // the database.
    const bool recipes = element == QLatin1String("Recipe");
    if (!recipes && element != QLatin1String("ShoppingList"))
        return QStringList();
    const QString nodeName = recipes ? QStringLiteral("Recipe") : QStringLiteral("ShopList");
    QStringList nodes;
    Statement rows(m_db.handle(), recipes ? recipeRows : listRows);
    while (readRow(rows))
        nodes << basicNode(rows.columnInt(0), rows.columnText(1), rows.columnInt(2), rows.columnInt(3), nodeName);
    // Deleted records follow the live ones in the same list, and their stored version is sent
    // along.
    Statement tombstones(m_db.handle(), recipes ? recipeTombstones : listTombstones);
    while (readRow(tombstones))
        nodes << basicNode(tombstones.columnInt(0), tombstones.columnText(1), tombstones.columnInt(2), 2, nodeName);
    return nodes;
}

// An absent version or status counts as 0, giving Version='0' and Status='U'. The recipe must
// therefore be loaded first, as SynchronizerV2::collectRecipeData does.
QStringList SyncDataBuilderV2::buildBasicRecipeData(const Recipe &recipe)
{
    return {basicNode(recipe.primaryKey(), recipe.deviceId(), recipe.syncVersion().value_or(0),
                      recipe.modifiedSinceSync().value_or(0), QStringLiteral("Recipe"))};
}

// Unlike wrapped, this escapes the content, so it takes plain text; passing it finished markup
// would escape the tags as well.
QString SyncDataBuilderV2::formatField(const QString &name, const QString &content)
{
    if (content.isEmpty())
        return QLatin1Char('<') + name + QLatin1String("/>");
    return QLatin1Char('<') + name + QLatin1Char('>') + Formatters::formatStringForXmlTagContent(content) +
           QLatin1String("</") + name + QLatin1Char('>');
}

// The steps are: check the status, write the opening, read the row, gather ingredients and
// categories, then join them all. An empty result adds nothing to the text that phase2Body
// concatenates, so the other records still go out.
QString SyncDataBuilderV2::buildCompleteRecipeData(const RecipeData &recipe)
{
    // A record without a status is treated like one with an unknown status and is left out.
    const QString status = recipe.modifiedSinceSync().value_or(QString());
    if (status != QLatin1String("D") && status != QLatin1String("M"))
        return QString();
    const QString opening =
        node(recipe.primaryKey(), recipe.deviceId(), recipe.syncVersion(), status, QStringLiteral("Recipe"));
    // A deletion needs no more than key, version and status, so it is written without looking for
    // a row that may be gone.
    if (status == QLatin1String("D"))
        return opening + QLatin1String("'/>");

    // A read that fails leaves the record out rather than sending it with parts missing.
    try {
        auto row = m_db.cached("SELECT RecipeName, Preparation, Comments, EstimatedServing, EstimatedPreparationTime, "
                               "EstimatedCaloriesServing, Language, SharedDate FROM Recipes "
                               "WHERE RecipeId = ? AND DeviceId = ? ORDER BY rowid LIMIT 1");
        row->bind(1, recipe.primaryKey());
        row->bind(2, recipe.deviceId());
        // The name is column 0. This test comes before the ingredient and category queries, so a
        // record that is left out costs one read.
        if (!readRow(*row) || row->columnText(0).isEmpty())
            return QString();

        QString ingredients;
        // Ingredients belong to a recipe by both id and device id, since the same number may exist
        // for another device. The rowid order keeps them as stored.
        auto ingredientRows = m_db.cached("SELECT IngredientName, Quantity FROM RecipeIngredients "
                                          "WHERE RecipeId = ? AND DeviceId = ? ORDER BY rowid");
        ingredientRows->bind(1, recipe.primaryKey());
        ingredientRows->bind(2, recipe.deviceId());
        while (readRow(*ingredientRows)) {
            // Both values are passed to one arg call, which replaces the markers in a single pass;
            // a "%2" inside an ingredient name stays as text. The quantity is already a finished
            // element, so it is not escaped again.
            ingredients += QStringLiteral("<Ing><Name>%1</Name>%2</Ing>")
                               .arg(Formatters::formatStringForXmlTagContent(ingredientRows->columnText(0)),
                                    formatField(QStringLiteral("Qty"), ingredientRows->columnText(1)));
        }

        // Collected apart from the ingredients because they go inside the Info element near the
        // end of the node.
        QString categories;
        auto categoryRows = m_db.cached("SELECT CategoryName FROM RecipeCategories "
                                        "WHERE RecipeId = ? AND DeviceId = ? ORDER BY rowid");
        categoryRows->bind(1, recipe.primaryKey());
        categoryRows->bind(2, recipe.deviceId());
        while (readRow(*categoryRows))
            categories += QStringLiteral("<Cat>%1</Cat>")
                              .arg(Formatters::formatStringForXmlTagContent(categoryRows->columnText(0)));

        QString language = row->columnText(6);
        // The provider may be an empty function, and calling that would throw, so it is tested
        // first. Without one the language element is sent empty.
        if (language.isEmpty() && m_language)
            language = m_language();
        // Zero stands for no date and is written below as <SharedDate/>, not as the number 0.
        const int sharedDate = row->columnInt(7);

        // The leading "'>" closes the Status value and the tag that node left open. Names, texts
        // and estimates are escaped by formatField, while the ingredients, the categories and the
        // image are finished markup and are joined as they are. A photo that cannot be read gives
        // <Img/> and does not hold the recipe back.
        return opening + QLatin1String("'>") + formatField(QStringLiteral("Name"), row->columnText(0)) +
               wrapped(QStringLiteral("IngList"), ingredients) +
               formatField(QStringLiteral("Prep"), row->columnText(1)) +
               formatField(QStringLiteral("Comments"), row->columnText(2)) +
               formatField(QStringLiteral("EstServ"), row->columnText(3)) +
               formatField(QStringLiteral("EstPrepTime"), row->columnText(4)) +
               formatField(QStringLiteral("EstCalServ"), row->columnText(5)) +
               getImage(recipe.deviceId(), recipe.primaryKey()) + QLatin1String("<Info>") +
               wrapped(QStringLiteral("Categories"), categories) + formatField(QStringLiteral("Lng"), language) +
               formatField(QStringLiteral("SharedDate"), sharedDate != 0 ? QString::number(sharedDate) : QString()) +
               QLatin1String("</Info></Recipe>");
    } catch (const DatabaseError &error) {
        // The error stops here, so one unreadable recipe does not end the whole upload message.
        qWarning("Recipe %d left out of the message: %s", recipe.primaryKey(), qPrintable(error.text()));
        return QString();
    }
}

// Works as buildCompleteRecipeData does: the record supplies key, version and status, and the
// tables supply the name, comments and items. A list without items is still sent, with
// <ItemList/>.
QString SyncDataBuilderV2::buildCompleteShopListData(const ShopListData &list)
{
    const QString status = list.modifiedSinceSync().value_or(QString());
    if (status != QLatin1String("D") && status != QLatin1String("M"))
        return QString();
    const QString opening =
        node(list.primaryKey(), list.deviceId(), list.syncVersion(), status, QStringLiteral("ShopList"));
    if (status == QLatin1String("D"))
        return opening + QLatin1String("'/>");

    // As with recipes, a failed read gives the empty text instead of a list with items missing,
    // which would look like a shorter list.
    try {
        auto row = m_db.cached("SELECT ShoppingListName, Comments FROM ShoppingLists "
                               "WHERE ShoppingListId = ? AND DeviceId = ? ORDER BY rowid LIMIT 1");
        row->bind(1, list.primaryKey());
        row->bind(2, list.deviceId());
        if (!readRow(*row) || row->columnText(0).isEmpty())
            return QString();

        QString items;
        // Items go out in the order given by Ordering, and rowid settles equal values so that the
        // text stays the same from one call to the next.
        auto itemRows = m_db.cached("SELECT ItemName, Quantity, Completed FROM ShoppingListItems "
                                    "WHERE ShoppingListId = ? AND DeviceId = ? ORDER BY Ordering, rowid");
        itemRows->bind(1, list.primaryKey());
        itemRows->bind(2, list.deviceId());
        while (readRow(*itemRows)) {
            // Completed counts as true for exactly 1; any other stored value is sent as false. The
            // three values are replaced in one pass, so a percent sign in a name is kept.
            items += QStringLiteral("<Item Completed='%1'><Name>%2</Name>%3</Item>")
                         .arg(itemRows->columnInt(2) == 1 ? QLatin1String("true") : QLatin1String("false"),
                              Formatters::formatStringForXmlTagContent(itemRows->columnText(0)),
                              formatField(QStringLiteral("Qty"), itemRows->columnText(1)));
        }
        return opening + QLatin1String("'>") + formatField(QStringLiteral("Name"), row->columnText(0)) +
               wrapped(QStringLiteral("ItemList"), items) +
               formatField(QStringLiteral("Comments"), row->columnText(1)) + QLatin1String("</ShopList>");
    } catch (const DatabaseError &error) {
        qWarning("Shopping list %d left out of the message: %s", list.primaryKey(), qPrintable(error.text()));
        return QString();
    }
}

// A missing folder, a recipe without a file name and a file that does not open all give <Img/>,
// and only the missing folder is logged.
QString SyncDataBuilderV2::getImage(const QString &devId, int recipeNumber)
{
    const QString folder = DatabaseFile::dataFolder();
    if (!QDir(folder).exists()) {
        qWarning("Documents directory not found!");
        return QStringLiteral("<Img/>");
    }
    // The name depends on both id and device id, like the record key. Without a name no file is
    // opened.
    const std::optional<QString> name = LocalStore::photoFileName(recipeNumber, devId);
    if (!name)
        return QStringLiteral("<Img/>");
    QFile file(folder + QLatin1Char('/') + *name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<Img/>");
    // The whole file is read into memory and encoded. Base64 text has no characters that need
    // escaping in XML, so wrapped can take it directly.
    return wrapped(QStringLiteral("Img"), NSDataBase64::getBase64String(file.readAll()));
}

QString SyncDataBuilderV2::formatHistoryItem(const QString &name, const QString &fstDate, const QString &lstDate,
                                             const QString &delDate, const QString &crDate, int quantity,
                                             std::optional<int> version)
{
    const auto day = [](const QString &date) { return date == QLatin1String("0") ? QString() : date; };
    const QString versionAttribute =
        version ? QLatin1String(" Version='") + QString::number(*version) + QLatin1Char('\'') : QString();
    return QStringLiteral("<Item Name='%1' FirstPchDate='%2' LastPchDate='%3' DeletedDate='%4' CreationDate='%5' "
                          "Qty='%6'%7/>")
        .arg(Formatters::formatStringForXmlAttribute(name), day(fstDate), day(lstDate), delDate, crDate,
             QString::number(quantity), versionAttribute);
}

QString SyncDataBuilderV2::buildShopListHistoryData()
{
    QString items;
    Statement history(m_db.handle(), "SELECT ItemName, FirstPurchaseDate, LastPurchaseDate, CreationDate, "
                                     "PurchasesSinceSync, SyncVersion FROM ShoppingListItemHistory ORDER BY rowid");
    while (readRow(history)) {
        items += formatHistoryItem(history.columnText(0), history.columnText(1), history.columnText(2), QString(),
                                   history.columnText(3), history.columnInt(4), history.columnOptionalInt(5));
    }
    Statement deleted(m_db.handle(),
                      "SELECT ItemName, DeletedDate, SyncVersion FROM DeletedHistoryItems ORDER BY rowid");
    while (readRow(deleted))
        items += formatHistoryItem(deleted.columnText(0), QString(), QString(), deleted.columnText(1), QString(), 0,
                                   deleted.columnOptionalInt(2));
    Statement serial(m_db.handle(), "SELECT Serial FROM HistoryMessage");
    if (!readRow(serial) || m_db.deviceIdentifier().isEmpty())
        return wrapped(QStringLiteral("ShopListItemHistory"), items);
    // The message's number, with the device that gave it: see LocalStore::numberHistoryMessage.
    return wrapped(QStringLiteral("ShopListItemHistory"), items,
                   QLatin1String(" Device='") + Formatters::formatStringForXmlAttribute(m_db.deviceIdentifier()) +
                       QLatin1String("' Serial='") + serial.columnText(0) + QLatin1Char('\''));
}

} // namespace mvt
