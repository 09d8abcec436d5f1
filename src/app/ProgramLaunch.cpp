#include "app/ProgramLaunch.h"

#include "platform/SingleInstance.h"
#include "shell/StartUpWindowController.h"
#include "store/DatabaseFile.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace mvt {

ProgramLaunch::ProgramLaunch(SecretStore &secrets, QString argument, ScreenRegistration registerScreens,
                             QObject *parent)
    : QObject(parent), m_secrets(secrets), m_argument(std::move(argument)),
      m_registerScreens(std::move(registerScreens)), m_reportFailure(&AppDelegate::showFailurePanel)
{}

ProgramLaunch::~ProgramLaunch()
{
    m_delegate.reset();
}

void ProgramLaunch::setFailureReporter(AppDelegate::FailureReporter reporter)
{
    m_reportFailure = std::move(reporter);
}

std::optional<int> ProgramLaunch::start()
{
    // The failures of the start are shown before the options row is read.
    AppDelegate::applyLanguage(AppDelegate::launchLanguage(
        DatabaseFile::storedLanguage(), m_systemLanguages.value_or(QLocale::system().uiLanguages())));
    m_instance = std::make_unique<SingleInstance>();
    if (!m_instance->tryBecomePrimary()) {
        if (m_instance->lockFailure().isEmpty() && m_instance->handOver(m_argument))
            return 0;
        qCritical("%s", qPrintable(m_instance->lockFailure()));
        m_reportFailure(m_instance->lockFailure());
        return 1;
    }

    m_delegate = std::make_unique<AppDelegate>(m_secrets);
    m_delegate->setFailureReporter(m_reportFailure);
    if (m_registerScreens)
        m_registerScreens(*m_delegate);
    AppDelegate *delegate = m_delegate.get();
    connect(m_instance.get(), &SingleInstance::reopenRequested, delegate, [delegate] {
        const QWidget *window = delegate->startUpWindow() ? delegate->startUpWindow()->mainWindow() : nullptr;
        delegate->applicationShouldHandleReopen(window && window->isVisible() && !window->isMinimized());
    });
    connect(m_instance.get(), &SingleInstance::linkReceived, delegate, &AppDelegate::handleGetURLEvent);
    if (!m_argument.isEmpty())
        m_instance->handleMessage(m_argument);
    QTimer::singleShot(0, this, &ProgramLaunch::finishLaunching);
    return std::nullopt;
}

void ProgramLaunch::finishLaunching()
{
    if (!m_delegate->applicationDidFinishLaunching()) {
        emit launched(false);
        QCoreApplication::exit(1);
        return;
    }
    m_instance->setLaunchFinished();
    emit launched(true);
}

} // namespace mvt
