#pragma once

#include "platform/MailComposer.h"

namespace mvt {

// The desktop's mail program: xdg-email with the URI as its one argument, started directly (no
// shell reads the URI); the desktop's URL handler for "mailto:" where xdg-email is missing.
class XdgEmailComposer : public MailComposer
{
public:
    bool openMessage(const QString &mailtoUri) override;
};

} // namespace mvt
