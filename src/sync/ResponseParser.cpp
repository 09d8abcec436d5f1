#include "sync/ResponseParser.h"

#include "store/DeviceId.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace mvt {

namespace {

// These names must be in lower case, since startElement() lowers the element name before looking
// it up.
const QStringList recipeFields{QStringLiteral("name"),    QStringLiteral("prep"),        QStringLiteral("comments"),
                               QStringLiteral("estserv"), QStringLiteral("estpreptime"), QStringLiteral("estcalserv"),
                               QStringLiteral("lng"),     QStringLiteral("shareddate"),  QStringLiteral("cat"),
                               QStringLiteral("img")};

// Keeps a missing attribute (no value) apart from one that is present but empty.
std::optional<QString> attribute(const QXmlStreamReader &reader, const char *name)
{
    const QLatin1String key(name);
    if (!reader.attributes().hasAttribute(key))
        return std::nullopt;
    return reader.attributes().value(key).toString();
}

// The decimal integer at the start of the text, as a number attribute is read: 0 when there is none.
int leadingInt(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    // "12abc" gives 12 and " -3" gives -3. A number too large for an int gives 0, not a cut-off
    // value.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(*text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Accepts "number,device", split at the first comma, so a further comma belongs to the device part
// and is judged there.
bool ResponseParser::isRecordKey(const QString &id)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
    const qsizetype comma = id.indexOf(QLatin1Char(','));
    if (comma < 0 || !number.match(id.left(comma)).hasMatch() || !isValidDeviceId(id.mid(comma + 1)))
        return false;
    // Ten digits can still exceed an int: 2147483647 passes and 2147483648 fails. The later
    // conversion in startRecord() relies on this check.
    bool ok = false;
    id.left(comma).toInt(&ok);
    return ok;
}

std::optional<int> ResponseParser::remainCount(const QString &text)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int count = text.toInt(&ok);
    return ok ? std::optional<int>(count) : std::nullopt;
}

// Clears just the two Remain values; collected records and the session id stay.
void ResponseParser::resetParser()
{
    m_remainRecipes.clear();
    m_remainShoppingLists.clear();
}

// Drops whatever is still open without adding it to a result list.
void ResponseParser::closeAll()
{
    m_currentProperty.reset();
    m_currentRecipe.reset();
    m_currentIngredient.reset();
    m_currentShoppingList.reset();
    m_currentItemData.reset();
    m_currentItemHistory.reset();
}

void ResponseParser::parseResponse(const QByteArray &reply, QString *parseError)
{
    // Every reply starts with no record open, whatever the one before left unbalanced.
    closeAll();
    QXmlStreamReader reader(reply);
    // Without namespace processing a prefix stays part of the name and needs no declaration to be
    // accepted.
    reader.setNamespaceProcessing(false);
    // An error also ends this loop. Records completed before it remain in the lists, while the one
    // still open is dropped by the closeAll() at the end.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader);
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName().toString().toLower());
            break;
        case QXmlStreamReader::Characters:
            // One text can arrive in several events, so each piece is appended. Text outside a
            // property, such as the line breaks between elements, is ignored.
            if (m_currentProperty)
                m_currentProperty->append(reader.text());
            break;
        default:
            break;
        }
    }
    // The caller's text is written only on an error, so it should be empty beforehand if it is
    // used as a test.
    if (reader.hasError() && parseError)
        *parseError = reader.errorString();
    closeAll();
}

void ResponseParser::startElement(QXmlStreamReader &reader)
{
    const QString element = reader.qualifiedName().toString().toLower();
    const bool anyRecordOpen = m_currentRecipe || m_currentShoppingList || m_currentItemHistory;
    if (element == QLatin1String("responsephase1")) {
        if (const auto session = attribute(reader, "SessionID"))
            m_sessionId = *session;
    } else if (element == QLatin1String("recipes")) {
        if (const auto remain = attribute(reader, "Remain"))
            m_remainRecipes = *remain;
    } else if (element == QLatin1String("shoplists")) {
        if (const auto remain = attribute(reader, "Remain"))
            m_remainShoppingLists = *remain;
    } else if ((element == QLatin1String("name") || element == QLatin1String("qty")) &&
               (m_currentItemData || m_currentIngredient)) {
        m_currentProperty = QString();
    } else if ((element == QLatin1String("name") || element == QLatin1String("comments")) && m_currentShoppingList) {
        m_currentProperty = QString();
    } else if (element == QLatin1String("item") && m_currentShoppingList) {
        ItemData item;
        item.setCompleted(
            attribute(reader, "Completed").value_or(QString()).compare(QLatin1String("true"), Qt::CaseInsensitive) ==
            0);
        m_currentItemData = item;
    } else if (recipeFields.contains(element) && m_currentRecipe) {
        m_currentProperty = QString();
    } else if (element == QLatin1String("ing") && m_currentRecipe) {
        m_currentIngredient = IngredientData();
    } else if ((element == QLatin1String("recipe") || element == QLatin1String("shoplist")) && !anyRecordOpen) {
        startRecord(reader, element);
    } else if (element == QLatin1String("item") && !anyRecordOpen) {
        const std::optional<QString> version = attribute(reader, "Version");
        m_currentItemHistory.emplace(attribute(reader, "Name"), attribute(reader, "FirstPchDate"),
                                     attribute(reader, "LastPchDate"), attribute(reader, "DeletedDate"),
                                     attribute(reader, "CreationDate"), leadingInt(attribute(reader, "Qty")),
                                     version ? std::optional<int>(leadingInt(version)) : std::nullopt);
    }
}

void ResponseParser::startRecord(QXmlStreamReader &reader, const QString &element)
{
    const QString id = attribute(reader, "Id").value_or(QString());
    if (!isRecordKey(id)) {
        // The key names rows and photo files here, so a record with any other key is never let in,
        // nor anything inside it (its items are not history items either).
        qWarning("Reply record <%s> dropped: its Id \"%s\" is not a record key", qPrintable(element),
                 qPrintable(id.left(80)));
        // Reads on past the matching end tag, so neither the children nor that end tag reach the
        // other handlers.
        reader.skipCurrentElement();
        return;
    }
    // The check above guarantees the comma and a number that fits: "12,X" splits into key 12 and
    // device text "X". A missing Version becomes 0, a missing Status stays absent.
    const qsizetype comma = id.indexOf(QLatin1Char(','));
    const int key = id.left(comma).toInt();
    const QString deviceId = id.mid(comma + 1);
    const int version = leadingInt(attribute(reader, "Version"));
    const std::optional<QString> status = attribute(reader, "Status");
    if (element == QLatin1String("recipe"))
        m_currentRecipe.emplace(key, deviceId, version, status);
    else
        m_currentShoppingList.emplace(key, deviceId, version, status);
}

void ResponseParser::endElement(const QString &element)
{
    // The text is taken and the property closed at every end tag, so that blanks before the next
    // element are not added to it.
    const std::optional<QString> collected = m_currentProperty;
    m_currentProperty.reset();
    // The innermost open part is asked first. While an item is open its shopping list is open too,
    // and a "name" must go to the item, not to the list; the same holds for an ingredient and its
    // recipe.
    if (m_currentItemData) {
        if (element == QLatin1String("name")) {
            m_currentItemData->setName(collected);
        } else if (element == QLatin1String("qty")) {
            m_currentItemData->setQuantity(collected);
        } else if (element == QLatin1String("item")) {
            // An item is opened only inside a shopping list, and the list cannot close before it,
            // so the list is present here. The same order protects the recipe when an ingredient
            // is added.
            m_currentShoppingList->itemList().append(*m_currentItemData);
            m_currentItemData.reset();
        }
    } else if (m_currentIngredient) {
        if (element == QLatin1String("name")) {
            m_currentIngredient->setName(collected);
        } else if (element == QLatin1String("qty")) {
            m_currentIngredient->setQuantity(collected);
        } else if (element == QLatin1String("ing")) {
            m_currentRecipe->ingredients().append(*m_currentIngredient);
            m_currentIngredient.reset();
        }
    } else if (m_currentShoppingList) {
        if (element == QLatin1String("name")) {
            m_currentShoppingList->setName(collected);
        } else if (element == QLatin1String("comments")) {
            m_currentShoppingList->setComments(collected);
        } else if (element == QLatin1String("shoplist")) {
            m_shoppingLists.append(*m_currentShoppingList);
            m_currentShoppingList.reset();
        }
    } else if (m_currentRecipe) {
        // Most fields set one value, whereas each "cat" adds a category, an empty one included.
        RecipeData &recipe = *m_currentRecipe;
        if (element == QLatin1String("name"))
            recipe.setName(collected);
        else if (element == QLatin1String("prep"))
            recipe.setPrep(collected);
        else if (element == QLatin1String("comments"))
            recipe.setComments(collected);
        else if (element == QLatin1String("estserv"))
            recipe.setEstServ(collected);
        else if (element == QLatin1String("estpreptime"))
            recipe.setEstPrepTime(collected);
        else if (element == QLatin1String("estcalserv"))
            recipe.setEstCalServ(collected);
        else if (element == QLatin1String("lng"))
            recipe.setLanguage(collected);
        else if (element == QLatin1String("img"))
            recipe.setRecipeImage(collected);
        else if (element == QLatin1String("shareddate"))
            recipe.setShareDate(collected);
        else if (element == QLatin1String("cat"))
            recipe.categories().append(collected.value_or(QString()));
        else if (element == QLatin1String("recipe")) {
            // The recipe is copied into the results before its record is closed, as the reference
            // above refers to that record.
            m_recipes.append(recipe);
            m_currentRecipe.reset();
        }
    } else if (m_currentItemHistory && element == QLatin1String("item")) {
        // Only the closing "item" matters, as no child element of a history item is read.
        m_shoppingListHistoryItems.append(*m_currentItemHistory);
        m_currentItemHistory.reset();
    }
}

} // namespace mvt
