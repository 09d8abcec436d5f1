/*
 * Carries one update check from a worker thread to a panel. startUpdaterThread starts the worker,
 * which sends the message, turns the reply into an UpdatePanel and queues showPanel to the
 * updater's own thread. The worker's end and the panel's closing are separate events; both lead to
 * endWhenDone, which acts only when both have happened. The request is set at construction and
 * only read afterwards, so the worker reads it without a lock.
 */
#include "sync/Updater.h"

#include "sync/MorvanteloWebServices.h"
#include "sync/PollTimer.h"
#include "sync/ProductSite.h"
#include "sync/UpdaterDataBuilder.h"
#include "sync/UpdaterUi.h"
#include "sync/WSClient.h"
#include "sync/WorkerPoll.h"
#include "texts/Resource.h"

#include <QStringList>

namespace mvt {

Updater::Updater(Request request, UpdaterUi &ui, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_ui(ui)
{}

// A worker still running when the program ends is asked to stop and waited for, so it never
// outlives what it reports to.
Updater::~Updater()
{
    // The interruption request only sets a flag, so wait() lasts until the worker's function
    // returns. The pointer is null when no check was started.
    if (m_updaterTaskThread) {
        m_updaterTaskThread->requestInterruption();
        m_updaterTaskThread->wait();
    }
}

void Updater::setPollIntervals(int firstMs, int nextMs)
{
    // Read only when startUpdaterThread creates the poll, so a later call does not affect a
    // running check.
    m_firstMs = firstMs;
    m_nextMs = nextMs;
}

int Updater::threadCounter() const
{
    return m_poll ? m_poll->threadCounter() : 0;
}

void Updater::startUpdaterThread()
{
    m_updaterTaskThread = QThread::create([this] { checkForUpdates(); });
    m_updaterTaskThread->setParent(this);
    connect(m_updaterTaskThread, &QThread::finished, this, &Updater::endWhenDone);
    m_poll = new WorkerPoll(m_updaterTaskThread, m_ui.createPollTimer(), m_firstMs, m_nextMs, this);
    m_updaterTaskThread->start();
    m_poll->start();
}

// The worker: the message, the call, the panel's texts; the panel itself is the main thread's.
void Updater::checkForUpdates()
{
    const QString message = UpdaterDataBuilder().buildData(m_request.appId, m_request.language, QString(), QString());
    const UpdatePanel panel = panelFor(sendUpdaterMessage(m_request, message));
    // Queued with this as context: showPanel runs on the updater's thread, and the call is dropped
    // if the updater is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, panel] { showPanel(panel); }, Qt::QueuedConnection);
}

WSResponse Updater::sendUpdaterMessage(const Request &request, const QString &message)
{
    const WSClientOptions options{QString(), QString(), request.language};
    WSClient client([options] { return options; }, request.appId, request.appVersion);
    return client.callMorvanteloUpdaterService(MorvanteloWebServices::updaterService, message);
}

UpdatePanel Updater::panelFor(const WSResponse &reply)
{
    // "MINOR|2.1" gives the code "MINOR" and the version "2.1". Without a "|" the version is
    // empty, and an empty reply gives an empty code, which ends at the failure panel.
    const QStringList parts = reply.response().split(QLatin1Char('|'));
    const QString code = parts.value(0);
    const QString version = parts.value(1);
    const QString latest = Resource::Form_LatestVersion() + QLatin1String(": ") + version;
    if (code == QLatin1String("OK"))
        return {Resource::Form_NoNewVersions(), latest, Resource::Form_Close(), QString()};
    if (code == QLatin1String("MAJOR-FORCE"))
        return {Resource::Form_NewVersion(), latest + QLatin1String(". ") + Resource::Form_UpdateRequired(),
                Resource::Form_Close(), Resource::Form_Download()};
    if (code == QLatin1String("EDIT-LEVEL") || code == QLatin1String("MINOR") || code == QLatin1String("MAJOR-SUGGEST"))
        return {Resource::Form_NewVersion(), latest, Resource::Form_Close(), Resource::Form_Download()};
    // An unlisted code becomes the title itself, and anything after its "|" is dropped.
    if (!code.isEmpty())
        return {code, QString(), QStringLiteral("Close"), QString()};
    const QString failure = reply.message().isEmpty() ? Resource::Form_UnableToProcessServerResponse1() +
                                                            Resource::Form_UnableToProcessServerResponse2()
                                                      : reply.message();
    return {failure, QString(), Resource::Form_Close(), QString()};
}

QUrl Updater::downloadPage() const
{
    return ProductSite::downloads(m_request.language);
}

void Updater::showPanel(const UpdatePanel &panel)
{
    // If the worker's end is delivered while the panel is open, m_panelClosed is still false, so
    // the updater is not deleted under this call.
    const bool download = m_ui.runPanel(panel);
    if (download && !panel.alternateButton.isEmpty())
        m_ui.openUrl(downloadPage());
    m_panelClosed = true;
    endWhenDone();
}

void Updater::endWhenDone()
{
    if (m_ended || !m_panelClosed || !m_updaterTaskThread || !m_updaterTaskThread->isFinished())
        return;
    m_ended = true;
    emit ended();
    // Deferred, because showPanel may still be on the stack.
    deleteLater();
}

} // namespace mvt
