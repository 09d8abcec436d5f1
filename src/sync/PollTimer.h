#pragma once

#include <functional>

namespace mvt {

// A one-shot timer of the main thread for the status polls of the worker threads. The program's
// (ModalSafeTimer) stands still while an application-modal dialog is open, so a poll never counts
// the time a user spends answering a panel or a prompt.
class PollTimer
{
public:
    virtual ~PollTimer() = default;
    // Arms the timer; a callback still pending is replaced.
    virtual void start(int msec, std::function<void()> callback) = 0;
    virtual void stop() = 0;
};

} // namespace mvt
