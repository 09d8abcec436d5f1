/*
 * Passes a finished message to the share service through the caller's client, returning its reply.
 */
#include "sync/RecipeShare.h"

#include "sync/MorvanteloWebServices.h"
#include "sync/WSClient.h"

namespace mvt {

WSResponse sendShareMessage(WSClient &client, const QString &message)
{
    return client.callMorvanteloWebService(MorvanteloWebServices::shareService, message);
}

} // namespace mvt
