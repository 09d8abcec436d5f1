#pragma once

#include "sync/PollTimer.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace mvt {

// A one-shot timer that never runs its callback inside an application-modal dialog: when it comes due
// while one is shown, it waits until that modal session, and the event loop of a QDialog::exec() with
// it, has ended, then runs. The stage chain of a synchronization and the status polls of the share,
// mail and update workers rely on this to stand still while the user answers a prompt or a panel.
// A window-modal sheet does not hold it. Main thread only. Deleting the timer, or its parent, drops a
// pending callback.
class ModalSafeTimer : public QObject, public PollTimer
{
    Q_OBJECT

public:
    explicit ModalSafeTimer(QObject *parent = nullptr);

    // Arms the timer; a callback still pending is replaced.
    void start(int msec, std::function<void()> callback) override;
    void stop() override;
    // True from start() until the callback has begun or stop() was called.
    bool isActive() const;

private:
    void due();

    QTimer m_timer;
    std::function<void()> m_callback;
    bool m_waiting = false;
    bool m_clearSeen = false;
    int m_modalLoopLevel = 0;
};

} // namespace mvt
