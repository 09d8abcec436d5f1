#include "service/MessageReader.h"

#include "service/MessageShape.h"
#include "service/RequestRefused.h"

#include <QRegularExpression>

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// Wrappers may nest this deep inside a record; anything deeper is no message of the program.
constexpr int maxDepth = 6;

// It never returns, so callers may use the value they have just tested without an else branch.
[[noreturn]] void refuse(Text reason)
{
    throw RequestRefused(reason);
}

// Line breaks and blanks are taken out first, because strict decoding would reject them. A
// character outside Latin-1 turns into "?", which is not base64, so it is refused as well. The
// size limit applies to the decoded bytes: exactly 2097152 pass, one more is refused.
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
    // Nine digits at most keep toInt() from overflowing, as 999999999 is below 2147483647. A sign
    // is refused, so "-1" and "+5" both fail with the given reason.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text.toString()).hasMatch())
        refuse(reason);
    return text.toInt();
}

} // namespace

// Only a reference to limits is kept, so they must outlive the reader; the static methods ensure
// this by finishing within one call.
MessageReader::MessageReader(const QByteArray &utf8, const ParseLimits &limits) : m_reader(utf8), m_limits(limits)
{
    MessageShape::check(utf8, limits);
    // Names are then taken as written, and a prefix needs no declaration.
    m_reader.setNamespaceProcessing(false);
}

SyncMessage MessageReader::readSync(const QByteArray &utf8, const ParseLimits &limits)
{
    MessageReader reader(utf8, limits);
    SyncMessage message;
    reader.readSyncBody(message);
    return message;
}

// The root is itself the record, so readRecipe() starts on it directly. Unlike a record in a
// synchronization, it needs no id, version or status.
RecipeCopy MessageReader::readShare(const QByteArray &utf8, const ParseLimits &limits)
{
    MessageReader reader(utf8, limits);
    reader.startRoot();
    if (!reader.is(QLatin1String("Recipe")))
        refuse(Text::Unreadable);
    RecipeCopy copy;
    reader.readRecipe(copy, 0);
    reader.finish();
    return copy;
}

// Element names match in any letter case, whereas attribute names and status letters must match
// exactly.
bool MessageReader::is(QLatin1String name) const
{
    return m_reader.qualifiedName().compare(name, Qt::CaseInsensitive) == 0;
}

// QXmlStreamReader records an error instead of throwing, so this has to follow every move of the
// cursor. Broken XML is reported as such even if the deadline has passed too.
void MessageReader::check() const
{
    if (m_reader.hasError())
        refuse(Text::Unreadable);
    if (m_limits.expired())
        refuse(Text::TooSlow);
}

// Moves to the root element; a document type declaration (and with it every entity) is refused.
void MessageReader::startRoot()
{
    while (!m_reader.atEnd()) {
        m_reader.readNext();
        check();
        if (m_reader.tokenType() == QXmlStreamReader::DTD || m_reader.tokenType() == QXmlStreamReader::EntityReference)
            refuse(Text::Unreadable);
        if (m_reader.isStartElement())
            return;
    }
    refuse(Text::Unreadable);
}

// After the root element only the end of the document may follow.
void MessageReader::finish()
{
    // Reading on matters although all fields are in: a fault after the root shows only when the
    // reader gets there.
    check();
    while (!m_reader.atEnd()) {
        m_reader.readNext();
        check();
        if (m_reader.isStartElement() || m_reader.tokenType() == QXmlStreamReader::DTD)
            refuse(Text::Unreadable);
    }
}

bool MessageReader::nextChild()
{
    // The reader answers false both at the end of the parent and on an error. check() throws for
    // the error, so a false result tells callers that the element has ended properly.
    const bool found = m_reader.readNextStartElement();
    check();
    return found;
}

void MessageReader::skip()
{
    m_reader.skipCurrentElement();
    check();
}

QString MessageReader::fieldText()
{
    // A child element inside a field is an error here, which check() turns into a refusal. The
    // cursor ends on the field's end tag.
    const QString text = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    check();
    return text;
}

void MessageReader::readSyncBody(SyncMessage &message)
{
    startRoot();
    if (is(QLatin1String("SyncPhase1")))
        message.phase = 1;
    else if (is(QLatin1String("SyncPhase2")))
        message.phase = 2;
    else
        refuse(Text::Unreadable);
    // A missing SessionID gives an empty text and is not refused here.
    message.sessionId = m_reader.attributes().value(QLatin1String("SessionID")).toString();

    while (nextChild()) {
        // Any child counts as a body, even one that is skipped below as unknown.
        message.hasBody = true;
        const bool recipes = is(QLatin1String("Recipes"));
        if (recipes || is(QLatin1String("ShopLists"))) {
            const RecordKind kind = recipes ? RecordKind::Recipe : RecordKind::ShopList;
            // The attribute's presence alone makes this a page request; its value is not looked at
            // and records inside the element are skipped.
            if (m_reader.attributes().hasAttribute(QLatin1String("ItemsToTransfer"))) {
                // A page is sent once per message, however often it is asked for.
                if (!message.pageRequests.contains(kind))
                    message.pageRequests.append(kind);
                skip();
            } else {
                readRecords(kind, message);
            }
        } else if (is(QLatin1String("ShopListItemHistory"))) {
            readHistory(message);
        } else {
            // Unknown sections are passed over, so they do not make the message fail.
            skip();
        }
    }
    finish();
}

void MessageReader::readRecords(RecordKind kind, SyncMessage &message)
{
    const QLatin1String nodeName = kind == RecordKind::Recipe ? QLatin1String("Recipe") : QLatin1String("ShopList");
    while (nextChild()) {
        if (!is(nodeName)) {
            skip();
            continue;
        }
        // Nodes are counted over the whole message, across repeated sections, and before
        // duplicates are dropped. The kind is an index into the two slots of m_nodes, so its
        // values must be 0 and 1.
        if (++m_nodes[static_cast<int>(kind)] > m_limits.maxNodes)
            refuse(Text::TooManyRecords);
        // A repeated node is still read in full, which moves the cursor past it; a fault in it
        // refuses the whole message.
        RecordNode node = readRecordNode(kind, message.phase);
        // A record named twice is answered once, for the first node that names it.
        if (m_named.emplace(kind, node.key).second)
            message.records.append(std::move(node));
    }
}

RecordNode MessageReader::readRecordNode(RecordKind kind, int phase)
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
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
    // Phase 1 takes "U", "M" and "D"; phase 2 takes only "M" and "D".
    if (!phase1Status || (phase == 2 && node.status == QLatin1String("U")))
        refuse(Text::BadStatus);
    // Only a phase 2 "M" carries content. In the other cases recipe and list stay unset and
    // whatever the node holds is skipped. An "M" without children gives an empty copy, not an
    // unset one.
    if (phase == 2 && node.status == QLatin1String("M")) {
        if (kind == RecordKind::Recipe)
            readRecipe(node.recipe.emplace(), 0);
        else
            readShopList(node.list.emplace(), 0);
    } else {
        skip();
    }
    return node;
}

void MessageReader::readHistory(SyncMessage &message)
{
    message.historyRequested = true;
    const QXmlStreamAttributes wrapper = m_reader.attributes();
    const QLatin1String device("Device");
    const QLatin1String serial("Serial");
    if (wrapper.hasAttribute(device) || wrapper.hasAttribute(serial)) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
        HistoryMessageId id{wrapper.value(device).toString(), wrapper.value(serial).toString()};
        if (!RecordKey::isValidDevice(id.device) || !digits.match(id.serial).hasMatch())
            refuse(Text::Unreadable);
        message.historyId = std::move(id);
    }
    while (nextChild()) {
        if (!is(QLatin1String("Item"))) {
            skip();
            continue;
        }
        const QXmlStreamAttributes attributes = m_reader.attributes();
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
        if (attributes.hasAttribute(QLatin1String("Version")))
            entry.version = number(attributes.value(QLatin1String("Version")), Text::Unreadable, false);
        message.history.append(entry);
        skip();
    }
}

// Wrappers are read by recursion into the same copy, so a field counts at whatever level it
// stands. A repeated single field keeps its last value, while categories and ingredients pile up.
// An unknown element holding only text passes as an empty wrapper, and its text is dropped.
void MessageReader::readRecipe(RecipeCopy &copy, int depth)
{
    // The record itself is depth 0, so six nested wrappers are read and the seventh is refused.
    if (depth > maxDepth)
        refuse(Text::Unreadable);
    while (nextChild()) {
        if (is(QLatin1String("Name")))
            copy.name = fieldText();
        else if (is(QLatin1String("Prep")))
            copy.preparation = fieldText();
        else if (is(QLatin1String("Comments")))
            copy.comments = fieldText();
        else if (is(QLatin1String("EstServ")))
            copy.estimatedServing = fieldText();
        else if (is(QLatin1String("EstPrepTime")))
            copy.estimatedPreparationTime = fieldText();
        else if (is(QLatin1String("EstCalServ")))
            copy.estimatedCaloriesServing = fieldText();
        else if (is(QLatin1String("Lng")))
            copy.language = fieldText();
        else if (is(QLatin1String("SharedDate")))
            copy.sharedDate = fieldText();
        else if (is(QLatin1String("Img")))
            copy.photo = photoBytes(fieldText());
        else if (is(QLatin1String("Cat")))
            copy.categories.append(fieldText());
        else if (is(QLatin1String("Ing"))) {
            // An ingredient has its own loop because its "Name" would otherwise overwrite the
            // recipe's. Unknown children are refused here, not treated as wrappers.
            RecipeCopy::Ingredient ingredient;
            while (nextChild()) {
                if (is(QLatin1String("Name")))
                    ingredient.name = fieldText();
                else if (is(QLatin1String("Qty")))
                    ingredient.quantity = fieldText();
                else
                    refuse(Text::Unreadable);
            }
            copy.ingredients.append(ingredient);
        } else {
            // Wrappers (IngList, Info, Categories) hold fields of the same record.
            readRecipe(copy, depth + 1);
        }
    }
}

// Works like readRecipe(): unknown elements are wrappers whose fields land in the same copy, down
// to the same depth.
void MessageReader::readShopList(ShopListCopy &copy, int depth)
{
    if (depth > maxDepth)
        refuse(Text::Unreadable);
    while (nextChild()) {
        if (is(QLatin1String("Name")))
            copy.name = fieldText();
        else if (is(QLatin1String("Comments")))
            copy.comments = fieldText();
        else if (is(QLatin1String("Item"))) {
            ShopListCopy::Item item;
            // Read before the loop below moves the cursor off the Item. Only "true", in any letter
            // case, counts; a missing attribute or "1" means not completed.
            item.completed = m_reader.attributes()
                                 .value(QLatin1String("Completed"))
                                 .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            while (nextChild()) {
                if (is(QLatin1String("Name")))
                    item.name = fieldText();
                else if (is(QLatin1String("Qty")))
                    item.quantity = fieldText();
                else
                    refuse(Text::Unreadable);
            }
            copy.items.append(item);
        } else {
            readShopList(copy, depth + 1);
        }
    }
}

} // namespace mvt
