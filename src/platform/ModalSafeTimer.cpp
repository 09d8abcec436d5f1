#include "platform/ModalSafeTimer.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <algorithm>

#include <utility>

namespace mvt {

namespace {

// How often a waiting timer looks whether the modal session is over.
constexpr int PollMs = 50;

// Only an application-modal window stops the program as a modal loop did; a window-modal sheet
// leaves it running, so a poll goes on (and ends its activity) while a sheet waits for its button.
bool applicationModalShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowModality() == Qt::ApplicationModal;
    });
}

} // namespace

ModalSafeTimer::ModalSafeTimer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A step of half a second is half a second: coarse timers may fire 5% early or late.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ModalSafeTimer::due);
}

void ModalSafeTimer::start(int msec, std::function<void()> callback)
{
    m_callback = std::move(callback);
    m_waiting = false;
    m_clearSeen = false;
    m_timer.start(msec);
}

void ModalSafeTimer::stop()
{
    m_timer.stop();
    m_callback = nullptr;
    m_waiting = false;
}

bool ModalSafeTimer::isActive() const
{
    return m_timer.isActive();
}

void ModalSafeTimer::due()
{
    const int level = QThread::currentThread()->loopLevel();
    if (applicationModalShown()) {
        m_waiting = true;
        m_clearSeen = false;
        m_modalLoopLevel = level;
        m_timer.start(PollMs);
        return;
    }
    // Once the dialog is hidden, its exec() loop may still be finishing the pass it is in: wait until
    // the loop level has dropped below it, or a second look at the same level shows a loop that goes on
    // (a modal dialog shown without a loop of its own).
    if (m_waiting && level >= m_modalLoopLevel && !m_clearSeen) {
        m_clearSeen = true;
        m_timer.start(PollMs);
        return;
    }
    m_waiting = false;
    const std::function<void()> callback = std::exchange(m_callback, nullptr);
    callback();
}

} // namespace mvt
