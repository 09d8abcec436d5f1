#pragma once

#include "service/ParseLimits.h"
#include "service/RecipeCopy.h"
#include "service/SyncMessage.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <set>
#include <utility>

namespace mvt {

// Reads the program's messages with a streaming reader that resolves no entities and takes no
// document type declaration. Any fault raises RequestRefused, so a message is used whole or not at all.
class MessageReader
{
public:
    static SyncMessage readSync(const QByteArray &utf8, const ParseLimits &limits = {});
    // The share message: one "Recipe" element in the recipe vocabulary.
    static RecipeCopy readShare(const QByteArray &utf8, const ParseLimits &limits = {});

    static constexpr qsizetype maxPhotoBytes = 2 * 1024 * 1024;

private:
    MessageReader(const QByteArray &utf8, const ParseLimits &limits);

    bool is(QLatin1String name) const;
    void check() const;
    void startRoot();
    void finish();
    bool nextChild();
    void skip();
    QString fieldText();

    void readSyncBody(SyncMessage &message);
    void readRecords(RecordKind kind, SyncMessage &message);
    RecordNode readRecordNode(RecordKind kind, int phase);
    void readHistory(SyncMessage &message);
    void readRecipe(RecipeCopy &copy, int depth);
    void readShopList(ShopListCopy &copy, int depth);

    QXmlStreamReader m_reader;
    const ParseLimits &m_limits;
    // The records named so far, per kind: a record named again is read once.
    std::set<std::pair<RecordKind, RecordKey>> m_named;
    int m_nodes[2] = {0, 0};
};

} // namespace mvt
