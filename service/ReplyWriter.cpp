#include "service/ReplyWriter.h"

#include "sync/Formatters.h"

namespace mvt {

namespace {

// Stops before the closing bracket, so that node() can end the element at once and the full nodes
// can go on with content. Key and status are written as given.
QString opening(RecordKind kind, const RecordKey &key, int version, const QString &status)
{
    return QLatin1Char('<') + (kind == RecordKind::Recipe ? QLatin1String("Recipe") : QLatin1String("ShopList")) +
           QLatin1String(" Id='") + key.text() + QLatin1String("' Version='") + QString::number(version) +
           QLatin1String("' Status='") + status + QLatin1Char('\'');
}

// Day 0 stands for no date and becomes an empty attribute value.
QString day(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

QString ReplyWriter::node(RecordKind kind, const RecordKey &key, int version, const QString &status)
{
    return opening(kind, key, version, status) + QLatin1String("/>");
}

QString ReplyWriter::field(const QString &element, const QString &content)
{
    // Empty content gives a self-closed element, so the field is present in the XML even without a
    // value.
    if (content.isEmpty())
        return QLatin1Char('<') + element + QLatin1String("/>");
    return QLatin1Char('<') + element + QLatin1Char('>') + Formatters::formatStringForXmlTagContent(content) +
           QLatin1String("</") + element + QLatin1Char('>');
}

// Ends just before the photo's element; fieldsAfterPhoto() has to follow it once that element is
// written. An empty ingredient list is still written, as a self-closed element.
QString ReplyWriter::fieldsBeforePhoto(const RecipeCopy &copy)
{
    QString xml = field(QStringLiteral("Name"), copy.name);
    if (copy.ingredients.isEmpty()) {
        xml += QLatin1String("<IngList/>");
    } else {
        xml += QLatin1String("<IngList>");
        for (const RecipeCopy::Ingredient &ingredient : copy.ingredients)
            xml += QLatin1String("<Ing>") + field(QStringLiteral("Name"), ingredient.name) +
                   field(QStringLiteral("Qty"), ingredient.quantity) + QLatin1String("</Ing>");
        xml += QLatin1String("</IngList>");
    }
    xml += field(QStringLiteral("Prep"), copy.preparation);
    xml += field(QStringLiteral("Comments"), copy.comments);
    xml += field(QStringLiteral("EstServ"), copy.estimatedServing);
    xml += field(QStringLiteral("EstPrepTime"), copy.estimatedPreparationTime);
    xml += field(QStringLiteral("EstCalServ"), copy.estimatedCaloriesServing);
    return xml;
}

QString ReplyWriter::fieldsAfterPhoto(const RecipeCopy &copy)
{
    QString xml = QLatin1String("<Info>");
    if (copy.categories.isEmpty()) {
        xml += QLatin1String("<Categories/>");
    } else {
        xml += QLatin1String("<Categories>");
        for (const QString &category : copy.categories)
            xml +=
                QLatin1String("<Cat>") + Formatters::formatStringForXmlTagContent(category) + QLatin1String("</Cat>");
        xml += QLatin1String("</Categories>");
    }
    xml += field(QStringLiteral("Lng"), copy.language);
    xml += field(QStringLiteral("SharedDate"), copy.sharedDate);
    xml += QLatin1String("</Info>");
    return xml;
}

QString ReplyWriter::recipeFields(const RecipeCopy &copy)
{
    const QString photo = copy.photo.isEmpty() ? QStringLiteral("<Img/>")
                                               : QLatin1String("<Img>") + QString::fromLatin1(copy.photo.toBase64()) +
                                                     QLatin1String("</Img>");
    return fieldsBeforePhoto(copy) + photo + fieldsAfterPhoto(copy);
}

ReplyDraft ReplyWriter::recipeNode(const RecordKey &key, int version, const QString &status, const RecipeCopy &copy)
{
    // The text up to the photo forms the draft's first part. With a photo, the opening image tag
    // joins that part and the bytes are attached to it; the closing tag then starts a second part,
    // which takes the rest. Without a photo it all stays in one part.
    ReplyDraft node(opening(RecordKind::Recipe, key, version, status) + QLatin1Char('>') + fieldsBeforePhoto(copy));
    if (copy.photo.isEmpty()) {
        node += QStringLiteral("<Img/>");
    } else {
        node += QStringLiteral("<Img>");
        // Only the bytes are kept here, but the draft's size already counts their Base64 length:
        // 300 bytes add 400.
        node.appendPhoto(copy.photo);
        node += QStringLiteral("</Img>");
    }
    node += fieldsAfterPhoto(copy) + QLatin1String("</Recipe>");
    return node;
}

// Returns a plain string, as a list has no photo whose encoding could be put off.
QString ReplyWriter::shopListNode(const RecordKey &key, int version, const QString &status, const ShopListCopy &copy)
{
    QString xml = opening(RecordKind::ShopList, key, version, status) + QLatin1Char('>');
    xml += field(QStringLiteral("Name"), copy.name);
    if (copy.items.isEmpty()) {
        xml += QLatin1String("<ItemList/>");
    } else {
        xml += QLatin1String("<ItemList>");
        for (const ShopListCopy::Item &item : copy.items)
            xml += QLatin1String("<Item Completed='") +
                   (item.completed ? QLatin1String("true") : QLatin1String("false")) + QLatin1String("'>") +
                   field(QStringLiteral("Name"), item.name) + field(QStringLiteral("Qty"), item.quantity) +
                   QLatin1String("</Item>");
        xml += QLatin1String("</ItemList>");
    }
    xml += field(QStringLiteral("Comments"), copy.comments);
    return xml + QLatin1String("</ShopList>");
}

QString ReplyWriter::historyItem(const HistoryEntry &entry)
{
    const QString name = Formatters::formatStringForXmlAttribute(entry.name);
    const QString version = QLatin1String("' Version='") + QString::number(entry.version.value_or(0));
    if (entry.deletion)
        return QLatin1String("<Item Name='") + name + QLatin1String("' DeletedDate='") +
               QString::number(*entry.deletion) + version + QLatin1String("'/>");
    return QLatin1String("<Item Name='") + name + QLatin1String("' FirstPchDate='") + day(entry.firstPurchase) +
           QLatin1String("' LastPchDate='") + day(entry.lastPurchase) + QLatin1String("' CreationDate='") +
           day(entry.creation) + QLatin1String("' Qty='") + QString::number(entry.purchases) + version +
           QLatin1String("'/>");
}

QString ReplyWriter::wrapperName(RecordKind kind)
{
    // These are the plurals of the element names that opening() writes, so the two have to change
    // together.
    return kind == RecordKind::Recipe ? QStringLiteral("Recipes") : QStringLiteral("ShopLists");
}

} // namespace mvt
