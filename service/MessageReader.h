#pragma once

#include "service/RecipeCopy.h"
#include "service/SyncMessage.h"

#include <QByteArray>

class QXmlStreamReader;

namespace mvt {

// Reads the program's messages with a streaming reader that resolves no entities and takes no
// document type declaration. Any fault raises RequestRefused, so a message is used whole or not at all.
class MessageReader
{
public:
    MessageReader() = delete;

    static SyncMessage readSync(const QByteArray &utf8);
    // The share message: one "Recipe" element in the recipe vocabulary.
    static RecipeCopy readShare(const QByteArray &utf8);

    static constexpr qsizetype maxPhotoBytes = 2 * 1024 * 1024;

private:
    static void readRecords(QXmlStreamReader &reader, RecordKind kind, SyncMessage &message);
    static void readHistory(QXmlStreamReader &reader, SyncMessage &message);
    static void readRecipe(QXmlStreamReader &reader, RecipeCopy &copy, int depth);
    static void readShopList(QXmlStreamReader &reader, ShopListCopy &copy, int depth);
};

} // namespace mvt
