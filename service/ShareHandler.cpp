/*
 * Takes in shared recipes and finds the recipe behind a link key. share() reads and checks a
 * message, then stores its document and publishes the matching records by fingerprint. linked()
 * turns a key into text, the text into an account and a record key, and gives the recipe only if
 * that record is published. Both reach the synchronized records through m_records.
 */
#include "service/ShareHandler.h"

#include "service/Accounts.h"
#include "service/CredentialKey.h"
#include "service/LinkKey.h"
#include "service/MessageReader.h"
#include "service/RecipeFingerprint.h"
#include "service/ReplyWriter.h"
#include "service/RequestRefused.h"
#include "service/ServiceDatabase.h"

#include <algorithm>

namespace mvt {

ShareHandler::ShareHandler(ServiceDatabase &db, Accounts &accounts) : m_db(db), m_accounts(accounts), m_records(db)
{}

void ShareHandler::share(qint64 account, const QByteArray &message, qint64 now, const ParseLimits &limits)
{
    const RecipeCopy recipe = MessageReader::readShare(message, limits);
    // Blank text counts as missing. The checks stop at the first failure, so a recipe that lacks
    // everything is refused for its name.
    if (recipe.name.trimmed().isEmpty())
        throw RequestRefused(ServiceTexts::Text::ShareNoName);
    if (recipe.preparation.trimmed().isEmpty())
        throw RequestRefused(ServiceTexts::Text::ShareNoPreparation);
    // One named ingredient is enough, and nameless ones beside it are kept. An empty list gives
    // false.
    const bool hasIngredient = std::any_of(recipe.ingredients.begin(), recipe.ingredients.end(),
                                           [](const RecipeCopy::Ingredient &i) { return !i.name.trimmed().isEmpty(); });
    if (!hasIngredient)
        throw RequestRefused(ServiceTexts::Text::ShareNoIngredient);
    // Fingerprint and document are made before the transaction, which then covers only the
    // database work.
    const QByteArray fingerprint = RecipeFingerprint::of(recipe);
    const QString document = QString::fromUtf8(downloadXml(recipe));
    // Storing and publishing succeed or fail together, so no share is kept without its recipes
    // being published.
    m_db.transaction([&] {
        auto insert = m_db.statement(
            "INSERT INTO shared_recipes(account, shared, name, message, fingerprint) VALUES(?, ?, ?, ?, ?)");
        ServiceDatabase::bindInt64(*insert, 1, account);
        ServiceDatabase::bindInt64(*insert, 2, now);
        insert->bind(3, recipe.name);
        insert->bind(4, document);
        ServiceDatabase::bindBlob(*insert, 5, fingerprint);
        ServiceDatabase::run(*insert);
        m_records.publish(account, fingerprint);
    });
}

std::optional<ShareHandler::Linked> ShareHandler::linked(const QString &key)
{
    const std::optional<QString> text = CredentialKey::text(key);
    if (!text)
        return std::nullopt;
    const std::optional<LinkKey> link = LinkKey::parse(*text);
    if (!link)
        return std::nullopt;
    const std::optional<qint64> account = m_accounts.find(link->account);
    if (!account)
        return std::nullopt;
    // The check and the read share a transaction, so the recipe returned is the one found
    // published.
    return m_db.transaction([&]() -> std::optional<Linked> {
        if (!m_records.published(*account, link->recipe))
            return std::nullopt;
        return Linked{m_records.recipe(*account, link->recipe), link->language};
    });
}

QByteArray ShareHandler::downloadXml(const RecipeCopy &recipe)
{
    // The bytes must be UTF-8, as the XML declaration says; share() relies on this too when it
    // decodes them for storage.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Recipe>") +
           ReplyWriter::recipeFields(recipe).toUtf8() + QByteArrayLiteral("</Recipe>");
}

} // namespace mvt
