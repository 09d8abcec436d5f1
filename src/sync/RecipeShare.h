#pragma once

#include "sync/WSResponse.h"

#include <QString>

namespace mvt {

class WSClient;

// Posts a share message (RecipeXmlDataBuilder) to the web method "ShareRecipe" with the account's
// key. It blocks until the service answers, so a share worker calls it; a cancelled worker's call
// fails like any other. The reply's message is what the share sheet shows, success or not.
WSResponse sendShareMessage(WSClient &client, const QString &message);

} // namespace mvt
