/*
 * Assembles the print page of a shopping list as one HTML table, appending fragments in page
 * order: name, items, comments, spacer. Plain texts are escaped before filled puts them into a
 * fragment.
 */
#include "lists/ListPrintHtml.h"

#include "store/HtmlText.h"
#include "texts/Resource.h"

namespace mvt {

namespace {
// Lists this short get the spacer, so a nearly empty page does not end right under the last item.
constexpr int kSpacerRows = 4;

// The fragment carries one %@ placeholder, which Resource::format replaces with the value;
// escaping is left to the caller.
QString filled(const char *fragment, const QString &value)
{
    return Resource::format(QString::fromLatin1(fragment), {value});
}
} // namespace

QString ListPrintHtml::build(const Contents &list)
{
    QString html = filled("<table border='0'><tr><td colspan='2' align='center' valign='top'><font size='3'>%@</font>"
                          "</td></tr>",
                          HtmlText::escaped(list.name));
    html += QLatin1String("<tr><td colspan='2'>&nbsp;</td></tr>");
    html += filled("<tr><td width='150px' align='left' valign='top'><font size='2'>%@</font></td>",
                   HtmlText::escaped(Resource::Form_Items()));
    html += QLatin1String("<td width='600px' valign='top'><table width='100%' border='0'>");
    for (const QString &item : list.itemTexts) {
        html += filled("<tr><td width='350px' align='left'><font size='2'>%@</font></td>", HtmlText::escaped(item));
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table></td></tr>");
    // The plain comments decide whether the section appears; what is printed is commentsHtml,
    // unescaped, because escaping would turn its line-break tags into visible text.
    if (!list.comments.isEmpty()) {
        html += filled("<tr><td width='150px' align='left'><font size='2'>%@</font></td></tr>",
                       HtmlText::escaped(Resource::Form_Comments()));
        html += filled("<tr><td colspan='2' align='left'><p><font size='2'>%@</font></p></td></tr>", list.commentsHtml);
        html += QLatin1String("<tr><td>&nbsp;</td></tr>");
    }
    // A list of 4 items still gets the spacer, one of 5 does not; an empty list gets it too.
    if (list.itemTexts.size() <= kSpacerRows)
        html += QLatin1String("<tr><td height='100px' >&nbsp;</td></tr>");
    html += QLatin1String("</table>");
    return html;
}

} // namespace mvt
