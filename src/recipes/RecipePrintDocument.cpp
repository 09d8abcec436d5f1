/*
 * Builds a recipe's printout as a single HTML string, appended from top to bottom. One outer table
 * holds the title, then the ingredients beside the photo, then the preparation, comments,
 * categories and estimates. Labels and plain texts are escaped on the way in, while the
 * preparation and comments are inserted as the HTML the caller supplies. Parts without a value are
 * mostly left out together with their label.
 */
#include "recipes/RecipePrintDocument.h"

#include "store/HtmlText.h"
#include "texts/Resource.h"

#include <QUrl>

namespace mvt {

namespace {
// A fragment with its placeholders filled in order; the values are never read as formats.
QString filled(const QString &fragment, const QStringList &values)
{
    return Resource::format(fragment, values);
}

const QString kEmptyRow = QStringLiteral("<tr><td>&nbsp;</td></tr>");
const QString kLabelRow = QStringLiteral("<tr><td width='105px' align='left'><font size=2>%@</font></td></tr>");
// The first placeholder takes the label and the second the value, so "Servings" and "4" print as
// "Servings : 4".
const QString kValueRow = QStringLiteral("<tr><td colspan='3'  align='left'><font size=2>%@ : %@</font></td></tr>");
} // namespace

QString RecipePrintDocument::photoAddress(const QString &path)
{
    // The slash is exempt so that the path keeps its folders; other reserved characters and
    // non-ASCII ones are encoded from UTF-8. "/a b/ñ.png" becomes "/a%20b/%C3%B1.png".
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString RecipePrintDocument::html(const RecipePrintValues &values)
{
    QString html = QStringLiteral("<html><head><title/><style type='text/css'>body {font-family: Arial ;color: black "
                                  ";font-size: 2em;}</style></head><body>");
    html += filled(QStringLiteral("<table border='0' valign='top'><tr><td colspan='3' align='center' "
                                  "valign='top'><font size=3>%@</font></td></tr>"),
                   {HtmlText::escaped(values.name)});
    html += QStringLiteral("<tr><td colspan='3'>&nbsp;</td></tr>");
    // This row has three cells: the label, a nested table of ingredients and the photo.
    html += filled(QStringLiteral("<tr><td width='105px' align='left' valign='top'><font size=2>%@</font></td>"),
                   {HtmlText::escaped(Resource::Form_Ingredients())});
    html += QStringLiteral("<td width='600px' valign='top'><table width='100%' border='0'>");
    for (const auto &line : values.ingredients)
        html += filled(QStringLiteral("<tr><td width='350px' align='left'><font size=2>%@ %@</font></td></tr>"),
                       {HtmlText::escaped(line.quantity), HtmlText::escaped(line.name)});
    html += QStringLiteral("</table></td>");
    // The third cell is written either way, blank when there is no photo, so the row keeps its
    // three columns.
    if (!values.photoPath.isEmpty())
        html += filled(QStringLiteral("<td width='170px' align='center' valign='top'><img src='file://%@'/ border=0 "
                                      "width='150px' height='150px'></td>"),
                       {photoAddress(values.photoPath)});
    else
        html += QStringLiteral("<td>&nbsp;</td>");
    html += kEmptyRow;
    html += filled(kLabelRow, {HtmlText::escaped(Resource::Form_Preparation())});
    // The text is already HTML, and escaping it would print its tags. This section appears even
    // when the preparation is empty.
    html += filled(QStringLiteral("<tr><td colspan='3' align='left'><font size=2>%@</font></td></tr>"),
                   {values.preparationHtml});
    html += kEmptyRow;
    // The plain comments decide whether the section appears, but commentsHtml is what gets
    // printed, so the caller must fill both.
    if (!values.comments.isEmpty()) {
        html += filled(kLabelRow, {HtmlText::escaped(Resource::Form_Comments())});
        html += filled(QStringLiteral("<tr><td colspan='3' align='left'><p><font size=2>%@</font></p></td></tr>"),
                       {values.commentsHtml});
        html += kEmptyRow;
    }
    if (!values.categories.isEmpty())
        html +=
            filled(kValueRow, {HtmlText::escaped(Resource::Form_Categories()), HtmlText::escaped(values.categories)});
    // The test is whether a value is present, not whether it is above zero: a stored 0 is printed,
    // an unset estimate has no row.
    if (values.estimatedServing)
        html += filled(kValueRow, {HtmlText::escaped(Resource::Form_EstimatedServings()),
                                   QString::number(*values.estimatedServing)});
    if (values.estimatedPreparationTime)
        html += filled(
            QStringLiteral("<tr><td colspan='3'  align='left'><font size=2>%@ : %@ min.</font></td></tr>"),
            {HtmlText::escaped(Resource::Form_PreparationTime()), QString::number(*values.estimatedPreparationTime)});
    if (values.estimatedCaloriesServing)
        html += filled(
            QStringLiteral("<tr><td colspan='3' align='left'><font size=2>%@ : %@</td></font></tr>"),
            {HtmlText::escaped(Resource::Form_EstimatedCalories()), QString::number(*values.estimatedCaloriesServing)});
    html += QStringLiteral("</table>");
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace mvt
