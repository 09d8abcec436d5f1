#pragma once

#include "shell/ScreenDialogs.h"

#include <QStringList>

namespace mvt::test {

// Answers the screens' alerts and file chooser at once and records what they were asked.
class RecordingDialogs : public ScreenDialogs
{
public:
    RecordingDialogs() { ScreenDialogs::setInstance(this); }
    ~RecordingDialogs() override { ScreenDialogs::setInstance(nullptr); }

    void showAlert(QWidget *, const QString &message) override { alerts.append(message); }
    void showAlertPanel(QWidget *, const QString &title) override { panels.append(title); }
    QString chooseFile(QWidget *, const QString &title, const QStringList &extensions) override
    {
        chooserTitle = title;
        chooserExtensions = extensions;
        return chosenFile;
    }

    QStringList alerts;
    QStringList panels;
    QString chosenFile;
    QString chooserTitle;
    QStringList chooserExtensions;
};

} // namespace mvt::test
