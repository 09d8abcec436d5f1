#include "sync/RecipeMailUpload.h"

#include "sync/SynchronizerV2.h"
#include "sync/WebServices.h"

namespace mvt {

RecipeMailUpload::RecipeMailUpload(SynchronizerV2 &engine, AskUser askUser, ShowFailure showFailure)
    : m_engine(engine), m_askUser(std::move(askUser)), m_showFailure(std::move(showFailure))
{}

// Announce, upload what the service asked for, ask about a conflict; after an answer the pass starts
// again, so a kept version goes up before the session ends. A worker that was told to stop asks
// nothing more.
void RecipeMailUpload::processIphoneRecipe()
{
    for (;;) {
        if (!continueExecution())
            return;
        if (!m_engine.iphoneRecipes().isEmpty()) {
            // The one basic node the engine collected for this recipe.
            m_engine.synchronizePhase1(QLatin1String("<Recipes>") + m_engine.iphoneRecipes().takeLast() +
                                       QLatin1String("</Recipes>"));
            if (!continueExecution())
                return;
            m_engine.processResponsePhase1();
            if (!continueExecution())
                return;
        }
        if (!m_engine.recipesToUpdateInServer().isEmpty()) {
            m_engine.synchronizeB();
            if (!continueExecution())
                return;
        }
        if (m_engine.recipesWithUserRequest().isEmpty() || WebServices::isCallCancelled())
            break;
        m_askUser();
        if (m_cancelled)
            break;
    }
    endSession();
}

bool RecipeMailUpload::mayMail() const
{
    return m_syncSuccess && m_engine.recipesWithUserRequest().isEmpty();
}

void RecipeMailUpload::answer(int buttonTag)
{
    if (m_engine.recipesWithUserRequest().isEmpty())
        return;
    // A copy: answering takes the record off the list it is in.
    const RecipeData conflict = m_engine.recipesWithUserRequest().first();
    if (m_engine.answerConflict(conflict, buttonTag))
        m_syncSuccess = false;
}

void RecipeMailUpload::cancel()
{
    m_cancelled = true;
    m_engine.cleanIphoneData();
    m_engine.resetResponse();
}

bool RecipeMailUpload::continueExecution()
{
    const auto &response = m_engine.response();
    if (!response || response->success())
        return true;
    m_syncSuccess = false;
    errorMessage();
    return false;
}

void RecipeMailUpload::errorMessage()
{
    m_showFailure(m_engine.response()->message());
    m_engine.cleanIphoneData();
    endSession();
}

void RecipeMailUpload::endSession()
{
    m_engine.setP(nullptr);
    m_engine.endSession();
}

} // namespace mvt
