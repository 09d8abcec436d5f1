/*
 * Sets the timer again after each check that finds the worker running, until one of the two
 * signals ends the chain.
 */
#include "sync/WorkerPoll.h"

#include "sync/PollTimer.h"

namespace mvt {

WorkerPoll::WorkerPoll(QThread *worker, std::unique_ptr<PollTimer> timer, int firstMs, int nextMs, QObject *parent)
    : QObject(parent), m_worker(worker), m_timer(std::move(timer)), m_firstMs(firstMs), m_nextMs(nextMs)
{}

WorkerPoll::~WorkerPoll() = default;

void WorkerPoll::start()
{
    m_threadCounter = 0;
    m_timer->start(m_firstMs, [this] { verifyExecutionStatus(); });
}

void WorkerPoll::verifyExecutionStatus()
{
    ++m_threadCounter;
    // A deleted thread clears the QPointer and counts as finished.
    if (!m_worker || m_worker->isFinished()) {
        emit finished();
        return;
    }
    // With 3000 and 500 ms, the last check comes about 3 + 23 * 0.5 = 14.5 s after start().
    if (m_threadCounter < checkLimit) {
        m_timer->start(m_nextMs, [this] { verifyExecutionStatus(); });
        return;
    }
    m_worker->requestInterruption();
    m_threadCounter = 0;
    emit gaveUp();
}

} // namespace mvt
