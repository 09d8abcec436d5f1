#pragma once

#include "sync/UpdatePanel.h"
#include "sync/WSResponse.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

namespace mvt {

class UpdaterUi;
class WorkerPoll;

// One check for a newer version: a worker thread asks the web method "CheckForUpdates", the main
// thread polls the worker (3 s, then every 0.5 s, giving up at the 24th check, 14.5 s after the start)
// and shows the reply's panel; Download opens the product site's download page. Each request makes
// its own updater, so two checks run side by side with two panels. The updater deletes itself once
// its worker has ended and its panel has been closed.
class Updater : public QObject
{
    Q_OBJECT

public:
    // What the worker sends; read on the main thread when the check starts.
    struct Request
    {
        QString appId;
        QString appVersion;
        QString language;
    };

    static constexpr int firstCheckMs = 3000;
    static constexpr int nextCheckMs = 500;

    Updater(Request request, UpdaterUi &ui, QObject *parent = nullptr);
    ~Updater() override;

    void setPollIntervals(int firstMs, int nextMs);
    void startUpdaterThread();

    // The panel a reply calls for, by its code (the text before the first "|", compared exactly).
    static UpdatePanel panelFor(const WSResponse &reply);
    static WSResponse sendUpdaterMessage(const Request &request, const QString &message);
    QUrl downloadPage() const;

    QThread *updaterTaskThread() const { return m_updaterTaskThread; }
    int threadCounter() const;

signals:
    // The worker has ended and the panel is closed; the updater is deleted next.
    void ended();

private:
    void checkForUpdates();
    void showPanel(const UpdatePanel &panel);
    void endWhenDone();

    Request m_request;
    UpdaterUi &m_ui;
    QPointer<QThread> m_updaterTaskThread;
    WorkerPoll *m_poll = nullptr;
    int m_firstMs = firstCheckMs;
    int m_nextMs = nextCheckMs;
    bool m_panelClosed = false;
    bool m_ended = false;
};

} // namespace mvt
