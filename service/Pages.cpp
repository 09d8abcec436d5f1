#include "service/Pages.h"

#include "service/ServiceTexts.h"

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// Double quotes are escaped but single quotes are not, so an attribute that takes such a text must
// be written in double quotes.
QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

QByteArray page(const QString &language, const QString &title, const QString &body)
{
    // The code goes into the lang attribute unescaped, so the text from languageCode() must need
    // no escaping.
    const QString code = ServiceTexts::languageCode(language);
    return (QLatin1String("<!DOCTYPE html>\n<html lang=\"") + code +
            QLatin1String("\"><head><meta charset=\"utf-8\"><title>") + html(title) +
            QLatin1String("</title></head><body>") + body + QLatin1String("</body></html>\n"))
        .toUtf8();
}

// A text with its line breaks kept as separate paragraphs' lines.
QString paragraph(const QString &text)
{
    // Escaping comes before the line breaks are replaced; the other way round, the inserted tags
    // would be escaped and shown as text.
    return QLatin1String("<p>") + html(text).replace(QLatin1Char('\n'), QLatin1String("<br>")) + QLatin1String("</p>");
}

// An estimate never entered comes as an empty text or, from the program, as "0": neither is shown.
QString estimate(Text label, const QString &value, const QString &language)
{
    // "0", "0.0" and " 0 " are hidden, while "0 min" is no number and is shown. An empty text also
    // fails to convert, hence its own test.
    bool isNumber = false;
    const double number = value.trimmed().toDouble(&isNumber);
    if (value.trimmed().isEmpty() || (isNumber && number == 0))
        return QString();
    return QLatin1String("<p><b>") + html(ServiceTexts::text(label, language)) + QLatin1String(":</b> ") + html(value) +
           QLatin1String("</p>");
}

} // namespace

QByteArray Pages::terms(const QString &language, const QString &notice)
{
    const QString code = ServiceTexts::languageCode(language);
    // Texts from t() are escaped already and can be joined directly.
    const auto t = [&](Text text) { return html(ServiceTexts::text(text, code)); };
    QString body = QLatin1String("<h1>") + t(Text::TermsTitle) + QLatin1String("</h1><p>") + t(Text::TermsText) +
                   QLatin1String("</p><h2>") + t(Text::SignUpTitle) + QLatin1String("</h2>");
    if (!notice.isEmpty())
        body += QLatin1String("<p id=\"notice\"><b>") + html(notice) + QLatin1String("</b></p>");
    // The hidden field passes the page's language on with the form. The length limits and required
    // are applied by the browser alone, so whatever handles the post has to check the values
    // itself.
    body += QLatin1String("<form method=\"post\" action=\"/Register\">"
                          "<input type=\"hidden\" name=\"language\" value=\"") +
            code + QLatin1String("\"><p><label>") + t(Text::AccountName) +
            QLatin1String(" <input name=\"name\" maxlength=\"64\" required></label></p><p><label>") +
            t(Text::Password) +
            QLatin1String(" <input name=\"password\" type=\"password\" minlength=\"8\" required></label></p>"
                          "<p><button type=\"submit\">") +
            t(Text::SignUpButton) + QLatin1String("</button></p></form>");
    // The title is fetched again without t(), because page() escapes it and a second escaping
    // would show.
    return page(code, ServiceTexts::text(Text::TermsTitle, code), body);
}

QByteArray Pages::downloads(const QString &language, const QString &latestVersion)
{
    const QString title = ServiceTexts::text(Text::DownloadsTitle, language);
    // The version and the full stop complete the sentence begun by DownloadsText, so that text
    // must lead up to a version in each language.
    return page(language, title,
                QLatin1String("<h1>") + html(title) + QLatin1String("</h1><p>") +
                    html(ServiceTexts::text(Text::DownloadsText, language)) + QLatin1Char(' ') + html(latestVersion) +
                    QLatin1String(".</p>"));
}

QByteArray Pages::about(const QString &language, const QString &version)
{
    const QString title = ServiceTexts::text(Text::AboutTitle, language);
    return page(language, title,
                QLatin1String("<h1>") + html(title) + QLatin1String("</h1><p>") +
                    html(ServiceTexts::text(Text::AboutText, language)) + QLatin1String("</p><p>") +
                    html(ServiceTexts::text(Text::AboutVersion, language)) + QLatin1Char(' ') + html(version) +
                    QLatin1String(".</p>"));
}

// Empty parts are left out together with their headings, so a recipe with just a name gives a page
// with only its title.
QByteArray Pages::recipe(const RecipeCopy &recipe, const QString &language)
{
    QString body = QLatin1String("<h1>") + html(recipe.name) + QLatin1String("</h1>");
    // The photo is embedded in the page, so no second request is needed. Base64 grows it by a
    // third: 2097152 bytes become 2796204 characters. Its alphabet holds nothing that needs
    // escaping.
    if (!recipe.photo.isEmpty())
        body += QLatin1String("<p><img alt=\"\" src=\"data:image/png;base64,") +
                QString::fromLatin1(recipe.photo.toBase64()) + QLatin1String("\"></p>");
    // estimate() answers an empty text for a value not entered, so the results can be appended
    // without a test.
    body += estimate(Text::Servings, recipe.estimatedServing, language);
    body += estimate(Text::PreparationTime, recipe.estimatedPreparationTime, language);
    body += estimate(Text::CaloriesPerServing, recipe.estimatedCaloriesServing, language);
    if (!recipe.ingredients.isEmpty()) {
        body +=
            QLatin1String("<h2>") + html(ServiceTexts::text(Text::Ingredients, language)) + QLatin1String("</h2><ul>");
        for (const RecipeCopy::Ingredient &ingredient : recipe.ingredients) {
            body += QLatin1String("<li>") + html(ingredient.name);
            // The dash belongs to the quantity and goes away with it.
            if (!ingredient.quantity.isEmpty())
                body += QLatin1String(" &mdash; ") + html(ingredient.quantity);
            body += QLatin1String("</li>");
        }
        body += QLatin1String("</ul>");
    }
    if (!recipe.preparation.isEmpty())
        body += QLatin1String("<h2>") + html(ServiceTexts::text(Text::Preparation, language)) + QLatin1String("</h2>") +
                paragraph(recipe.preparation);
    if (!recipe.comments.isEmpty())
        body += QLatin1String("<h2>") + html(ServiceTexts::text(Text::Comments, language)) + QLatin1String("</h2>") +
                paragraph(recipe.comments);
    if (!recipe.categories.isEmpty())
        body += QLatin1String("<p><b>") + html(ServiceTexts::text(Text::Categories, language)) +
                QLatin1String(":</b> ") + html(recipe.categories.join(QLatin1String(", "))) + QLatin1String("</p>");
    return page(language, recipe.name, body);
}

// Gives the page's bytes only; the HTTP status is up to the caller.
QByteArray Pages::notFound(const QString &language)
{
    const QString title = ServiceTexts::text(Text::PageNotFound, language);
    return page(language, title,
                QLatin1String("<h1>") + html(title) + QLatin1String("</h1><p>") +
                    html(ServiceTexts::text(Text::PageNotFoundText, language)) + QLatin1String("</p>"));
}

} // namespace mvt
