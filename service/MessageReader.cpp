#include "service/MessageReader.h"

#include "service/RequestRefused.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// Wrappers may nest this deep inside a record; anything deeper is no message of the program.
constexpr int maxDepth = 6;

[[noreturn]] void refuse(Text reason)
{
    throw RequestRefused(reason);
}

bool is(const QXmlStreamReader &reader, QLatin1String name)
{
    return reader.qualifiedName().compare(name, Qt::CaseInsensitive) == 0;
}

void checkReader(const QXmlStreamReader &reader)
{
    if (reader.hasError())
        refuse(Text::Unreadable);
}

// Moves to the root element; a document type declaration (and with it every entity) is refused.
void startRoot(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        reader.readNext();
        checkReader(reader);
        if (reader.tokenType() == QXmlStreamReader::DTD || reader.tokenType() == QXmlStreamReader::EntityReference)
            refuse(Text::Unreadable);
        if (reader.isStartElement())
            return;
    }
    refuse(Text::Unreadable);
}

// After the root element only the end of the document may follow.
void finish(QXmlStreamReader &reader)
{
    checkReader(reader);
    while (!reader.atEnd()) {
        reader.readNext();
        checkReader(reader);
        if (reader.isStartElement() || reader.tokenType() == QXmlStreamReader::DTD)
            refuse(Text::Unreadable);
    }
}

bool nextChild(QXmlStreamReader &reader)
{
    const bool found = reader.readNextStartElement();
    checkReader(reader);
    return found;
}

QString fieldText(QXmlStreamReader &reader)
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    checkReader(reader);
    return text;
}

QByteArray photoBytes(const QString &base64)
{
    QByteArray compact = base64.toLatin1();
    compact.replace('\n', "").replace('\r', "").replace(' ', "").replace('\t', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        refuse(Text::BadPhoto);
    if (decoded.decoded.size() > MessageReader::maxPhotoBytes)
        refuse(Text::PhotoTooLarge);
    return decoded.decoded;
}

// A non-negative decimal integer; an empty text is 0 where emptyIsZero says so (history dates).
int number(const QStringView text, Text reason, bool emptyIsZero)
{
    if (text.isEmpty() && emptyIsZero)
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text.toString()).hasMatch())
        refuse(reason);
    return text.toInt();
}

} // namespace

SyncMessage MessageReader::readSync(const QByteArray &utf8)
{
    QXmlStreamReader reader(utf8);
    reader.setNamespaceProcessing(false);
    startRoot(reader);
    SyncMessage message;
    if (is(reader, QLatin1String("SyncPhase1")))
        message.phase = 1;
    else if (is(reader, QLatin1String("SyncPhase2")))
        message.phase = 2;
    else
        refuse(Text::Unreadable);
    message.sessionId = reader.attributes().value(QLatin1String("SessionID")).toString();

    while (nextChild(reader)) {
        message.hasBody = true;
        const bool recipes = is(reader, QLatin1String("Recipes"));
        if (recipes || is(reader, QLatin1String("ShopLists"))) {
            const RecordKind kind = recipes ? RecordKind::Recipe : RecordKind::ShopList;
            if (reader.attributes().hasAttribute(QLatin1String("ItemsToTransfer"))) {
                message.pageRequests.append(kind);
                reader.skipCurrentElement();
                checkReader(reader);
            } else {
                readRecords(reader, kind, message);
            }
        } else if (is(reader, QLatin1String("ShopListItemHistory"))) {
            readHistory(reader, message);
        } else {
            reader.skipCurrentElement();
            checkReader(reader);
        }
    }
    finish(reader);
    return message;
}

RecipeCopy MessageReader::readShare(const QByteArray &utf8)
{
    QXmlStreamReader reader(utf8);
    reader.setNamespaceProcessing(false);
    startRoot(reader);
    if (!is(reader, QLatin1String("Recipe")))
        refuse(Text::Unreadable);
    RecipeCopy copy;
    readRecipe(reader, copy, 0);
    finish(reader);
    return copy;
}

void MessageReader::readRecords(QXmlStreamReader &reader, RecordKind kind, SyncMessage &message)
{
    const QLatin1String nodeName = kind == RecordKind::Recipe ? QLatin1String("Recipe") : QLatin1String("ShopList");
    while (nextChild(reader)) {
        if (!is(reader, nodeName)) {
            reader.skipCurrentElement();
            checkReader(reader);
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        RecordNode node;
        node.kind = kind;
        const std::optional<RecordKey> key = RecordKey::parse(attributes.value(QLatin1String("Id")).toString());
        if (!key)
            refuse(Text::BadId);
        node.key = *key;
        node.version = number(attributes.value(QLatin1String("Version")), Text::BadVersion, false);
        node.status = attributes.value(QLatin1String("Status")).toString();
        const bool phase1Status =
            node.status == QLatin1String("U") || node.status == QLatin1String("M") || node.status == QLatin1String("D");
        if (!phase1Status || (message.phase == 2 && node.status == QLatin1String("U")))
            refuse(Text::BadStatus);
        if (message.phase == 2 && node.status == QLatin1String("M")) {
            if (kind == RecordKind::Recipe)
                readRecipe(reader, node.recipe.emplace(), 0);
            else
                readShopList(reader, node.list.emplace(), 0);
        } else {
            reader.skipCurrentElement();
            checkReader(reader);
        }
        message.records.append(node);
    }
}

void MessageReader::readHistory(QXmlStreamReader &reader, SyncMessage &message)
{
    message.historyRequested = true;
    while (nextChild(reader)) {
        if (!is(reader, QLatin1String("Item"))) {
            reader.skipCurrentElement();
            checkReader(reader);
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        HistoryEntry entry;
        entry.name = attributes.value(QLatin1String("Name")).toString();
        if (entry.name.isEmpty())
            refuse(Text::Unreadable);
        entry.firstPurchase = number(attributes.value(QLatin1String("FirstPchDate")), Text::Unreadable, true);
        entry.lastPurchase = number(attributes.value(QLatin1String("LastPchDate")), Text::Unreadable, true);
        entry.creation = number(attributes.value(QLatin1String("CreationDate")), Text::Unreadable, true);
        const QStringView deleted = attributes.value(QLatin1String("DeletedDate"));
        if (!deleted.isEmpty())
            entry.deletion = number(deleted, Text::Unreadable, false);
        entry.purchases = number(attributes.value(QLatin1String("Qty")), Text::Unreadable, true);
        message.history.append(entry);
        reader.skipCurrentElement();
        checkReader(reader);
    }
}

void MessageReader::readRecipe(QXmlStreamReader &reader, RecipeCopy &copy, int depth)
{
    if (depth > maxDepth)
        refuse(Text::Unreadable);
    while (nextChild(reader)) {
        if (is(reader, QLatin1String("Name")))
            copy.name = fieldText(reader);
        else if (is(reader, QLatin1String("Prep")))
            copy.preparation = fieldText(reader);
        else if (is(reader, QLatin1String("Comments")))
            copy.comments = fieldText(reader);
        else if (is(reader, QLatin1String("EstServ")))
            copy.estimatedServing = fieldText(reader);
        else if (is(reader, QLatin1String("EstPrepTime")))
            copy.estimatedPreparationTime = fieldText(reader);
        else if (is(reader, QLatin1String("EstCalServ")))
            copy.estimatedCaloriesServing = fieldText(reader);
        else if (is(reader, QLatin1String("Lng")))
            copy.language = fieldText(reader);
        else if (is(reader, QLatin1String("SharedDate")))
            copy.sharedDate = fieldText(reader);
        else if (is(reader, QLatin1String("Img")))
            copy.photo = photoBytes(fieldText(reader));
        else if (is(reader, QLatin1String("Cat")))
            copy.categories.append(fieldText(reader));
        else if (is(reader, QLatin1String("Ing"))) {
            RecipeCopy::Ingredient ingredient;
            while (nextChild(reader)) {
                if (is(reader, QLatin1String("Name")))
                    ingredient.name = fieldText(reader);
                else if (is(reader, QLatin1String("Qty")))
                    ingredient.quantity = fieldText(reader);
                else
                    refuse(Text::Unreadable);
            }
            copy.ingredients.append(ingredient);
        } else {
            // Wrappers (IngList, Info, Categories) hold fields of the same record.
            readRecipe(reader, copy, depth + 1);
        }
    }
}

void MessageReader::readShopList(QXmlStreamReader &reader, ShopListCopy &copy, int depth)
{
    if (depth > maxDepth)
        refuse(Text::Unreadable);
    while (nextChild(reader)) {
        if (is(reader, QLatin1String("Name")))
            copy.name = fieldText(reader);
        else if (is(reader, QLatin1String("Comments")))
            copy.comments = fieldText(reader);
        else if (is(reader, QLatin1String("Item"))) {
            ShopListCopy::Item item;
            item.completed = reader.attributes()
                                 .value(QLatin1String("Completed"))
                                 .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            while (nextChild(reader)) {
                if (is(reader, QLatin1String("Name")))
                    item.name = fieldText(reader);
                else if (is(reader, QLatin1String("Qty")))
                    item.quantity = fieldText(reader);
                else
                    refuse(Text::Unreadable);
            }
            copy.items.append(item);
        } else {
            readShopList(reader, copy, depth + 1);
        }
    }
}

} // namespace mvt
