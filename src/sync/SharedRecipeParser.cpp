/*
 * Turns the XML text of one page into a RecipeData by walking the token stream once. The open
 * recipe, the open ingredient and the text being collected are members that startElement sets and
 * endElement consumes, so which of them hold a value decides what an element name means. Fields go
 * into the recipe as their end tags arrive, and the estimates and categories are normalized after
 * the whole text has been read without error. Wrapper elements with other names are passed over,
 * because nothing checks nesting beyond being inside a recipe or an ingredient.
 */
#include "sync/SharedRecipeParser.h"

#include "store/EstimateCheck.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace mvt {

namespace {

// Names are compared in lower case, as parse passes them. The list has to agree with the chain in
// endElement: a name missing here gets no text collected, and one missing there has its text
// dropped.
bool isRecipeField(const QString &name)
{
    static const QStringList fields{QStringLiteral("name"),        QStringLiteral("prep"),
                                    QStringLiteral("comments"),    QStringLiteral("estserv"),
                                    QStringLiteral("estpreptime"), QStringLiteral("estcalserv"),
                                    QStringLiteral("lng"),         QStringLiteral("shareddate"),
                                    QStringLiteral("cat"),         QStringLiteral("img")};
    return fields.contains(name);
}

// A whole number the editor accepts, written plainly; anything else is not given. An estimate stored
// as received would be read back as some other number (a huge one as -1).
std::optional<QString> editorEstimate(const std::optional<QString> &text)
{
    // Absent and empty texts pass through unchanged, so the two stay distinguishable.
    if (!text || text->isEmpty())
        return text;
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*(\\d+)\\s*$"));
    // Surrounding white space is allowed, but a sign, a fraction or a unit is not: "-5", "2.5" and
    // "4 people" fail to match.
    const QRegularExpressionMatch match = wholeNumber.match(*text);
    bool ok = false;
    // Without a match ok stays false, and toInt also leaves it false for digits beyond the range
    // of int, such as "99999999999". Both cases end in the nullopt below.
    const int value = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok || value > EstimateCheck::kLargest)
        return std::nullopt;
    // Writing the number anew drops white space and leading zeros, so " 007 " becomes "7".
    return QString::number(value);
}

// A recipe holds each category name once, and no empty one.
QStringList editorCategories(const QStringList &names)
{
    // The first occurrence keeps its place and the comparison is case-sensitive: "Soup", "",
    // "Soup", "soup" becomes "Soup", "soup".
    QStringList kept;
    for (const QString &name : names) {
        if (!name.isEmpty() && !kept.contains(name))
            kept << name;
    }
    return kept;
}

void keepAsTheEditorWould(RecipeData &recipe)
{
    recipe.setEstServ(editorEstimate(recipe.estServ()));
    recipe.setEstPrepTime(editorEstimate(recipe.estPrepTime()));
    recipe.setEstCalServ(editorEstimate(recipe.estCalServ()));
    recipe.categories() = editorCategories(recipe.categories());
}

} // namespace

SharedRecipeParser::SharedRecipeParser(std::function<int()> newId, QString deviceId)
    : m_newId(std::move(newId)), m_deviceId(std::move(deviceId))
{}

std::optional<RecipeData> SharedRecipeParser::parse(const QString &page)
{
    // A parse that stopped on an error can leave a half-built recipe or ingredient behind, so all
    // three are cleared before reading.
    m_recipe.reset();
    m_ingredient.reset();
    m_collected.reset();
    QXmlStreamReader reader(page);
    // Prefixes stay part of the name, and an undeclared one is not an error.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName().toString().toLower());
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one element's text in several pieces, hence the append. Text
            // between fields finds no collector and is dropped.
            if (m_collected)
                m_collected->append(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName().toString().toLower());
            break;
        case QXmlStreamReader::DTD:
            // A shared recipe never declares entities; one that does is not read.
            reader.raiseError(QStringLiteral("document type declarations are not accepted"));
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        qWarning("Unable to download story feed from web site (Error code %d: %s)", int(reader.error()),
                 qPrintable(reader.errorString()));
        return std::nullopt;
    }
    // This waits until the end because the estimates and categories may come in any order.
    if (m_recipe)
        keepAsTheEditorWould(*m_recipe);
    return m_recipe;
}

void SharedRecipeParser::startElement(const QString &name)
{
    // An ingredient has its own "name", so it is tested first. The ingredient is created only
    // inside a recipe, which is what lets endElement use m_recipe without a test when an
    // ingredient closes.
    if (m_ingredient) {
        if (name == QLatin1String("name") || name == QLatin1String("qty"))
            m_collected = QString();
    } else if (m_recipe) {
        if (isRecipeField(name))
            m_collected = QString();
        else if (name == QLatin1String("ing"))
            m_ingredient = IngredientData();
    }
    // Tested apart from the branches above, so a recipe element that opens inside another recipe
    // or an ingredient also starts afresh, with a new id.
    if (name == QLatin1String("recipe")) {
        m_recipe.emplace(m_newId(), m_deviceId, 0, QStringLiteral("M"));
        m_ingredient.reset();
    }
}

void SharedRecipeParser::endElement(const QString &name)
{
    // Taking the text at every end tag ends the collection, so white space before the next element
    // is not added to a field.
    const std::optional<QString> text = std::exchange(m_collected, std::nullopt);
    if (m_ingredient) {
        if (name == QLatin1String("name"))
            m_ingredient->setName(text);
        else if (name == QLatin1String("qty"))
            m_ingredient->setQuantity(text);
        else if (name == QLatin1String("ing"))
            m_recipe->ingredients().append(*std::exchange(m_ingredient, std::nullopt));
        // Returning here keeps an ingredient's name from overwriting the recipe's.
        return;
    }
    if (!m_recipe || !text)
        return;
    RecipeData &recipe = *m_recipe;
    if (name == QLatin1String("name"))
        recipe.setName(text);
    else if (name == QLatin1String("prep"))
        recipe.setPrep(text);
    else if (name == QLatin1String("comments"))
        recipe.setComments(text);
    else if (name == QLatin1String("estserv"))
        recipe.setEstServ(text);
    else if (name == QLatin1String("estpreptime"))
        recipe.setEstPrepTime(text);
    else if (name == QLatin1String("estcalserv"))
        recipe.setEstCalServ(text);
    else if (name == QLatin1String("lng"))
        recipe.setLanguage(text);
    else if (name == QLatin1String("img"))
        recipe.setRecipeImage(text);
    else if (name == QLatin1String("shareddate"))
        recipe.setShareDate(text);
    else if (name == QLatin1String("cat"))
        recipe.categories().append(*text);
}

} // namespace mvt
