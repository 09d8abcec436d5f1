/*
 * Plays the device's part of the synchronization protocol over whatever transport it is given, and
 * can also seed an account by calling the service's handler directly. A ResponseParser travels
 * through each synchronization, carrying the session id from one reply into the next message and
 * holding the records just received. takeVersions() moves those records' versions into the map
 * that the next synchronization announces.
 */
#include "bench/service/BenchDevice.h"

#include "service/MessageReader.h"
#include "service/SyncHandler.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace mvt {

const QString BenchDevice::device = QStringLiteral("A1B2C3D4E5F6");

QString BenchDevice::key(int id)
{
    return QStringLiteral("%1,%2").arg(id).arg(device);
}

QString BenchDevice::fullRecipe(int id, int version, int edit)
{
    QString ingredients;
    for (int i = 0; i < 5; ++i)
        ingredients += QStringLiteral("<Ing><Name>Ingredient %1</Name><Qty>%2 g</Qty></Ing>").arg(i).arg(100 + i);
    return QStringLiteral("<Recipe Id='%1' Version='%2' Status='M'><Name>Recipe %3 edit %4</Name><IngList>%5</IngList>"
                          "<Prep>Mix everything and bake for forty minutes.</Prep><Comments/><EstServ>4</EstServ>"
                          "<EstPrepTime>40</EstPrepTime><EstCalServ>350</EstCalServ><Img/><Info><Categories>"
                          "<Cat>Bread</Cat><Cat>Easy</Cat></Categories><Lng>en</Lng><SharedDate/></Info></Recipe>")
        .arg(key(id))
        .arg(version)
        .arg(id)
        .arg(edit)
        .arg(ingredients);
}

void BenchDevice::seed(ServiceDatabase &db, qint64 account, int count)
{
    SyncHandler handler(db, 20);
    // Phase 2 stores new records in a session the first phase-1 message opened.
    ResponseParser parser;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    parser.parseResponse(
        handler
            .handle(account, MessageReader::readSync("<SyncPhase1 SessionID=\"\"><ShopListItemHistory/></SyncPhase1>"),
                    now)
            .toUtf8());
    // In key order and in messages of a hundred, well within what one message may hold.
    for (int first = 1; first <= count; first += 100) {
        QString nodes;
        // A count of 250 gives messages for recipes 1 to 100, 101 to 200 and 201 to 250. The
        // ascending order matters, since callers rely on recipe n ending up at version n.
        for (int id = first; id <= std::min(count, first + 99); ++id)
            nodes += fullRecipe(id, 0, 0);
        handler.handle(
            account,
            MessageReader::readSync(QStringLiteral("<SyncPhase2 SessionID=\"%1\"><Recipes>%2</Recipes></SyncPhase2>")
                                        .arg(parser.sessionId(), nodes)
                                        .toUtf8()),
            now);
    }
}

void BenchDevice::synchronize(int changed, int edit)
{
    ResponseParser parser;
    std::vector<int> ids;
    for (const auto &entry : m_versions)
        ids.push_back(entry.first);
    for (size_t i = 0; i < ids.size(); i += batchSize) {
        QString nodes;
        for (size_t j = i; j < std::min(ids.size(), i + batchSize); ++j) {
            const int id = ids[j];
            // j runs on across the batches, so with changed at 7 the whole first batch and two
            // records of the second are marked M. The map is sorted, so these are the lowest ids.
            nodes += QStringLiteral("<Recipe Id='%1' Version='%2' Status='%3'/>")
                         .arg(key(id))
                         .arg(m_versions[id])
                         .arg(static_cast<int>(j) < changed ? QStringLiteral("M") : QStringLiteral("U"));
        }
        send(1, QStringLiteral("<Recipes>") + nodes + QStringLiteral("</Recipes>"), parser);
    }
    QString upload;
    for (const RecipeData &record : parser.recipes())
        if (record.modifiedSinceSync() == QStringLiteral("M"))
            upload += fullRecipe(record.primaryKey(), record.syncVersion(), edit);
    // Dropped before the upload, so that takeVersions() doesn't take these phase-1 records for
    // results of phase 2.
    parser.recipes().clear();
    if (!upload.isEmpty()) {
        send(2, QStringLiteral("<Recipes>") + upload + QStringLiteral("</Recipes>"), parser);
        takeVersions(parser);
    }
    page(parser);
    send(1, QStringLiteral("<ShopListItemHistory/>"), parser);
    end(parser);
}

void BenchDevice::page(ResponseParser &parser)
{
    // At least one page is requested, even when nothing was changed. Only the exact text "0" ends
    // the loop; an empty or other count asks again.
    do {
        parser.resetParser();
        send(1, QStringLiteral("<Recipes ItemsToTransfer='1'/>"), parser);
        takeVersions(parser);
    } while (parser.remainRecipes() != QLatin1String("0"));
}

void BenchDevice::end(ResponseParser &parser)
{
    // Sent past send(), so a failure here raises nothing. Clearing the id afterwards keeps a
    // reused parser from naming the ended session.
    m_transport(QStringLiteral("<SyncPhase1 SessionID=\"%1\"/>").arg(parser.sessionId()));
    parser.setSessionId(QString());
}

void BenchDevice::send(int phase, const QString &body, ResponseParser &parser)
{
    // The phase fills both tags. Session id and body go in with a single arg() call, so a percent
    // sign followed by a digit in the body is not taken for a placeholder.
    const QString payload = m_transport(
        QStringLiteral("<SyncPhase%1 SessionID=\"%2\">%3</SyncPhase%1>").arg(phase).arg(parser.sessionId(), body));
    if (payload.isEmpty())
        throw std::runtime_error("a synchronization message failed");
    parser.parseResponse(payload.toUtf8());
}

void BenchDevice::takeVersions(ResponseParser &parser)
{
    // An id not yet in the map is added, so the next synchronization announces it too.
    for (const RecipeData &record : parser.recipes())
        m_versions[record.primaryKey()] = record.syncVersion();
    parser.recipes().clear();
}

} // namespace mvt
