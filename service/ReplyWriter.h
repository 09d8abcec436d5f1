#pragma once

#include "service/HistoryEntry.h"
#include "service/RecipeCopy.h"
#include "service/RecordNode.h"
#include "service/ReplyDraft.h"
#include "service/ShopListCopy.h"

#include <QString>

namespace mvt {

// The XML of the service's replies and pages, in the vocabulary the program's reply parser and
// shared-recipe import read: attribute values in single quotes, texts escaped by the program's
// own helpers.
class ReplyWriter
{
public:
    ReplyWriter() = delete;

    // "<Recipe Id='..' Version='..' Status='..'/>", or the same with the full copy inside (its photo
    // written out when the draft's text is asked for).
    static QString node(RecordKind kind, const RecordKey &key, int version, const QString &status);
    static ReplyDraft recipeNode(const RecordKey &key, int version, const QString &status, const RecipeCopy &copy);
    static QString shopListNode(const RecordKey &key, int version, const QString &status, const ShopListCopy &copy);
    // The recipe's fields without a record key, as the download page and the share message hold them.
    static QString recipeFields(const RecipeCopy &copy);
    static QString historyItem(const HistoryEntry &entry);
    static QString field(const QString &element, const QString &content);
    static QString wrapperName(RecordKind kind);

private:
    // The fields before and after the photo's element.
    static QString fieldsBeforePhoto(const RecipeCopy &copy);
    static QString fieldsAfterPhoto(const RecipeCopy &copy);
};

} // namespace mvt
