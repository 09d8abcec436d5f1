#pragma once

#include "platform/Alerts.h"

namespace mvt {

// Alerts as Qt message boxes: a panel is an application-modal box over the main window run in its own
// loop, a sheet a window-modal box opened over the window that deletes itself when closed. Both are
// titled only and show their texts as plain text.
class MessageBoxAlerts : public Alerts
{
public:
    bool runPanel(Style style, const QString &title, const QString &text, const QString &defaultButton,
                  const QString &alternateButton) override;
    void showSheet(QWidget *window, Style style, const QString &message, const QString &button,
                   SheetClosed closed = {}) override;
};

} // namespace mvt
