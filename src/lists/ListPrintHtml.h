#pragma once

#include <QString>
#include <QStringList>

namespace mvt {

// The page a shopping list prints as: the name centred, the "Items" label beside a one-column table
// of the item texts in the order shown, the comments under their label when there are any, and a
// 100-pixel spacer under short lists.
class ListPrintHtml
{
public:
    struct Contents
    {
        QString name;
        QString comments;
        // The comments as the list record gives them in HTML, line breaks as "<br>".
        QString commentsHtml;
        QStringList itemTexts;
    };

    static QString build(const Contents &list);
};

} // namespace mvt
