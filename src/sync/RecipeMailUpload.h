#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace mvt {

class SynchronizerV2;

// The upload of one recipe before its link mail, run on the mail worker: a sync session of its own
// that announces the recipe (the engine has collected its basic node), sends its complete record when
// the service asks for it, and has the user answer a conflict. The engine hands its store work to the
// main thread; so does askUser, which returns once the prompt there has been answered, answer() or
// cancel() having run by then. The mail follows only when mayMail() holds.
class RecipeMailUpload
{
public:
    using AskUser = std::function<void()>;
    using ShowFailure = std::function<void(const QString &message)>;

    RecipeMailUpload(SynchronizerV2 &engine, AskUser askUser, ShowFailure showFailure);

    // The whole pass, on the calling thread; it ends the session whatever happens. A failed reply
    // hands its message to showFailure and empties the engine's lists.
    void processIphoneRecipe();

    // On the main thread while the worker waits: the answer of tag 0, 1 or 2 to the first conflict.
    void answer(int buttonTag);
    // On the main thread while the worker waits: the upload is abandoned.
    void cancel();

    // After the pass: the recipe is still here, its upload did not fail, and no conflict waits for an
    // answer (a worker told to stop may leave one); only then may its links be mailed.
    bool mayMail() const;

private:
    bool continueExecution();
    void errorMessage();
    void endSession();

    SynchronizerV2 &m_engine;
    AskUser m_askUser;
    ShowFailure m_showFailure;
    std::atomic<bool> m_syncSuccess = true;
    std::atomic<bool> m_cancelled = false;
};

} // namespace mvt
