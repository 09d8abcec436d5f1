#pragma once

#include "platform/Alerts.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace mvt::test {

// Stands in for the program's alerts (the test installs it): every panel and sheet is recorded, and
// panels are answered at once, by answer() when set (true picks the alternate button).
class RecordingAlerts : public Alerts
{
public:
    struct Panel
    {
        Style style;
        QString title;
        QString text;
        QString defaultButton;
        QString alternateButton;
    };
    struct Sheet
    {
        Style style;
        QString message;
        QString button;
        SheetClosed closed;
    };

    RecordingAlerts() { Alerts::setCurrent(this); }
    ~RecordingAlerts() override { Alerts::setCurrent(nullptr); }
    RecordingAlerts(const RecordingAlerts &) = delete;
    RecordingAlerts &operator=(const RecordingAlerts &) = delete;

    bool runPanel(Style style, const QString &title, const QString &text, const QString &defaultButton,
                  const QString &alternateButton) override
    {
        panels.append({style, title, text, defaultButton, alternateButton});
        return answer ? answer(panels.last()) : false;
    }
    void showSheet(QWidget *, Style style, const QString &message, const QString &button,
                   SheetClosed closed = {}) override
    {
        sheets.append({style, message, button, std::move(closed)});
    }
    // Closes every sheet still open, as its button would.
    void closeSheets()
    {
        for (Sheet &sheet : sheets) {
            if (const SheetClosed closed = std::exchange(sheet.closed, {}))
                closed();
        }
    }

    QList<Panel> panels;
    QList<Sheet> sheets;
    std::function<bool(const Panel &)> answer;
};

} // namespace mvt::test
