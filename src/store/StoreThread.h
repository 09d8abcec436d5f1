#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace mvt {

// Store work runs on the thread that owns the store (the main thread): a worker hands each piece over
// and waits for it, so the connection and the shared lists are never used by two threads at once. On
// the owner's own thread the work runs at once. A failure inside is raised again on the caller's thread.
// The owner's thread must keep its event loop running while a worker waits; it never waits for a worker.
template <typename Work> std::invoke_result_t<Work> onStoreThread(QObject &owner, Work &&work)
{
    using Result = std::invoke_result_t<Work>;
    if (QThread::currentThread() == owner.thread())
        return work();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        QMetaObject::invokeMethod(
            &owner,
            [&] {
                try {
                    result.emplace(work());
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace mvt
