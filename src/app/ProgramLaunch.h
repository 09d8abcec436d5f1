#pragma once

#include "app/AppDelegate.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace mvt {

class SecretStore;
class SingleInstance;

// One start of the program, as main runs it: the claim on the data folder, then either the hand-over
// of the start's argument to the copy already running, or the controller with its launch, the links
// and reopen requests of later starts, and the start's own link once the launch has finished.
class ProgramLaunch : public QObject
{
    Q_OBJECT

public:
    // Enters the screens into the switch table once the controller exists (the screen table's
    // registerScreens, which sits above this library).
    using ScreenRegistration = std::function<void(AppDelegate &)>;

    ProgramLaunch(SecretStore &secrets, QString argument, ScreenRegistration registerScreens,
                  QObject *parent = nullptr);
    ~ProgramLaunch() override;

    // Replaces the critical message box for the launch's failures (tests answer it).
    void setFailureReporter(AppDelegate::FailureReporter reporter);
    // Replaces the system's preferred languages, which choose the language of the start when the database
    // gives none (tests give their own; Qt reads the system's once per process).
    void setSystemLanguages(const QStringList &uiLanguages) { m_systemLanguages = uiLanguages; }

    // Chooses the language of the start (see AppDelegate::launchLanguage), then: nullopt when this start goes
    // on as the running program (its launch finishes once the event loop runs); otherwise the status to exit
    // with: 0 after a hand-over, 1 after a failure.
    std::optional<int> start();

    // Exists after a start() that answered nullopt.
    AppDelegate *delegate() const { return m_delegate.get(); }
    SingleInstance *instance() const { return m_instance.get(); }

signals:
    // The launch has finished; false when it failed and the program exits.
    void launched(bool ok);

private:
    void finishLaunching();

    SecretStore &m_secrets;
    QString m_argument;
    ScreenRegistration m_registerScreens;
    AppDelegate::FailureReporter m_reportFailure;
    std::optional<QStringList> m_systemLanguages;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace mvt
