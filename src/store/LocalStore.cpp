/*
 * Creates the store's empty shared lists and supplies what its operations build on: the local
 * clock, statement runners that turn a failure into the caller's kind of DatabaseError, and access
 * to photo files. A photo lookup goes from the recipe's key and device identifier to a file name,
 * through the plain-name check, to a full path. The bare default image name is the answer for "no
 * file" throughout.
 */
#include "store/LocalStore.h"

#include "store/Category.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/DeviceId.h"
#include "store/Ingredient.h"
#include "store/InternalDate.h"
#include "store/Item.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "store/Statement.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mvt {

namespace {
// Also serves as a marker: an existing file is answered as a path joined to the data folder, so
// callers compare with this bare name to detect absence.
const QString defaultImage = QStringLiteral("DefaultImage.png");

// A name handed in for a file of the data folder must name a file directly inside it.
bool isPlainFileName(const QString &fileName)
{
    // "Recipe-A1-7.png" passes, while "../x.png" fails on its slash. The backslash is refused
    // because it separates folders on Windows, and the null character because it ends a path in
    // native file calls.
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QChar(0));
}
} // namespace

// An empty clock is replaced by the system one, so now() can call m_clock without a check. The
// lists start as empty objects, so a reader that comes before the first refresh gets an empty list
// rather than a null pointer.
LocalStore::LocalStore(Database &database, Clock clock, QObject *parent)
    : QObject(parent), m_db(database), m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }),
      m_recipes(std::make_shared<RecordList<Recipe>>()), m_shoppingLists(std::make_shared<RecordList<ShoppingList>>()),
      m_categories(std::make_shared<RecordList<Category>>()),
      m_recipesByCategory(std::make_shared<RecordList<Recipe>>()),
      m_ingredientsByRecipe(std::make_shared<RecordList<Ingredient>>()),
      m_recipesByCategories(std::make_shared<RecordList<Recipe>>()),
      m_categoriesByRecipe(std::make_shared<RecordList<Category>>()),
      m_itemsByShoppingList(std::make_shared<RecordList<Item>>()), m_filterCategories(std::make_shared<QStringList>()),
      m_historyItems(std::make_shared<QStringList>()), m_suggestionItems(std::make_shared<QList<QVariantMap>>())
{}

LocalStore::~LocalStore() = default;

// The conversion decides the calendar day: a clock giving 23:30 UTC means 01:30 of the next day
// where local time is two hours ahead.
QDateTime LocalStore::now() const
{
    return m_clock().toLocalTime();
}

QDate LocalStore::today() const
{
    return now().date();
}

int LocalStore::todayAsInteger() const
{
    return InternalDate::initWithEspecifiedDate(now()).getDateAsInteger();
}

// The caller picks the error kind through failure, and the statement's own message becomes its
// text.
void LocalStore::execute(const char *sql, const std::function<void(Statement &)> &bind, Failure failure)
{
    Statement statement(m_db.handle(), sql);
    bind(statement);
    if (!statement.run())
        throw failure(statement.errorMessage());
}

void LocalStore::executeCached(const char *sql, const std::function<void(Statement &)> &bind, Failure failure)
{
    auto statement = m_db.cached(sql);
    bind(*statement);
    if (!statement->run())
        throw failure(statement->errorMessage());
}

// Key 7 and device "A1" give "Recipe-A1-7.png". The check comes first also because the arguments
// are filled in one after the other: a "%" in the identifier could be taken for a placeholder by
// the second step.
std::optional<QString> LocalStore::photoFileName(int recipeId, const QString &deviceId)
{
    if (!isValidDeviceId(deviceId)) {
        qWarning("No photo file for recipe %d: its device identifier is not 1 to 64 letters and digits", recipeId);
        return std::nullopt;
    }
    return QStringLiteral("Recipe-%1-%2.png").arg(deviceId).arg(recipeId);
}

QString LocalStore::imageExists(const QString &fileName) const
{
    if (!isPlainFileName(fileName)) {
        qWarning("Refused the photo file name \"%s\": it leaves the data folder", qPrintable(fileName));
        return defaultImage;
    }
    // A folder of that name does not count as a photo.
    const QString path = QDir(DatabaseFile::dataFolder()).filePath(fileName);
    return QFileInfo(path).isFile() ? path : defaultImage;
}

QString LocalStore::getRecipeImagePath(const std::shared_ptr<Recipe> &recipe) const
{
    const auto name = photoFileName(recipe->primaryKey(), recipe->deviceId());
    return name ? imageExists(*name) : defaultImage;
}

// The result is empty both without a photo and when the file cannot be opened; only the second
// case is logged here.
QByteArray LocalStore::getRecipeImage(const std::shared_ptr<Recipe> &recipe) const
{
    const QString path = getRecipeImagePath(recipe);
    if (path == defaultImage)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read the photo file %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    return file.readAll();
}

// Going through imageExists limits removal to files directly in the data folder. False covers a
// refused name, a missing file and a failed removal alike.
bool LocalStore::deleteImageNamed(const QString &fileName) const
{
    const QString path = imageExists(fileName);
    return path != defaultImage && QFile::remove(path);
}

} // namespace mvt
