#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace mvt {

class PollTimer;

// The status poll of a worker thread, on the main thread: the first check after firstMs, each later
// one nextMs after the one before. A check that finds the worker finished ends the poll with
// finished(); the 24th check that finds it still running asks it to stop (its interruption flag,
// which the web-service transport tests) and ends the poll with gaveUp(). The update check polls at
// 3 s, then every 0.5 s; the recipe screen's share and mail workers at 3 s, then every 3 s.
class WorkerPoll : public QObject
{
    Q_OBJECT

public:
    static constexpr int checkLimit = 24;

    WorkerPoll(QThread *worker, std::unique_ptr<PollTimer> timer, int firstMs, int nextMs, QObject *parent = nullptr);
    ~WorkerPoll() override;

    void start();
    // Checks made since start().
    int threadCounter() const { return m_threadCounter; }

signals:
    void finished();
    void gaveUp();

private:
    void verifyExecutionStatus();

    QPointer<QThread> m_worker;
    std::unique_ptr<PollTimer> m_timer;
    int m_firstMs;
    int m_nextMs;
    int m_threadCounter = 0;
};

} // namespace mvt
