#include "app/AppDelegate.h"

#include "app/CustomApplication.h"
#include "app/DesktopUpdaterUi.h"
#include "app/QtTranslations.h"
#include "app/RecipeLinkImport.h"
#include "platform/Alerts.h"
#include "platform/MacAddress.h"
#include "shell/MenuPopulator.h"
#include "shell/Screen.h"
#include "shell/StartUpWindowController.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/Option.h"
#include "sync/ResponseParser.h"
#include "sync/SyncDataBuilderV2.h"
#include "sync/SynchronizerV2.h"
#include "sync/Updater.h"
#include "sync/WSClient.h"
#include "texts/Resource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <algorithm>
#include <iterator>

namespace mvt {

namespace {
constexpr int kSyncTag = 3;
constexpr int kFilterTag = 6;
constexpr int kRecipeTag = 9;
constexpr int kListDetailTag = 10;
// Button tags and view tags are separate number ranges: this 3 is compared with a pressed button,
// kSyncTag's 3 with a screen.
constexpr int kCancelButtonTag = 3;

// The languages the program has texts for.
constexpr const char *kLanguages[] = {"en", "es", "pt"};

bool isKnownLanguage(const QString &code)
{
    // The match is exact and case-sensitive: "pt" passes, "PT" and "pt-BR" do not.
    return std::any_of(std::begin(kLanguages), std::end(kLanguages),
                       [&code](const char *own) { return code == QLatin1String(own); });
}
} // namespace

AppDelegate::AppDelegate(SecretStore &secrets, QObject *parent)
    : QObject(parent), m_secrets(secrets), m_reportFailure(&AppDelegate::showFailurePanel),
      m_updateFirstCheckMs(Updater::firstCheckMs), m_updateNextCheckMs(Updater::nextCheckMs)
{
    ShellController::setInstance(this);
    if (auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance())) {
        connect(application, &CustomApplication::updateCheckRequested, this, &AppDelegate::startUpdateCheck);
        application->setDatabaseFailureHandler([this](const DatabaseError &error) { showDatabaseFailure(error); });
    }
}

AppDelegate::~AppDelegate()
{
    if (auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance()))
        application->setDatabaseFailureHandler({});
    // Workers of the import and the update checks end before the store they report to.
    delete std::exchange(m_linkImport, nullptr);
    qDeleteAll(findChildren<Updater *>(Qt::FindDirectChildrenOnly));
    m_startUpWindow.reset();
    // A screen replaced just before is only deleted later; it reads the store as it goes, so it goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_syncEngine.reset();
    m_syncDataBuilder.reset();
    m_store.reset();
    if (ShellController::instance() == this)
        ShellController::setInstance(nullptr);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    try {
        createEditableCopyOfDatabaseIfNeeded();
        initializeDatabase();
        setLanguage();
        showStartUpWindow();
        m_localeId = preferredLanguages(QLocale::system().uiLanguages());
        // Without a kept identifier, what this run creates would belong to no device at the next start.
        m_database->loadDeviceIdentifier([] { return MacAddress().getMacAddress(); });
    } catch (const DatabaseError &error) {
        qCritical("%s", qPrintable(error.text()));
        m_startUpWindow.reset();
        m_reportFailure(error.launchText(DatabaseFile::dataFolder(), DatabaseFile::databasePath()));
        return false;
    }
    m_linkImport = new RecipeLinkImport(
        *m_store, [this]() -> QWidget * { return m_startUpWindow ? m_startUpWindow->window() : nullptr; }, this);
    // The launch is over once this line is written: every later change is the user's.
    qInfo("Database: %s", qPrintable(DatabaseFile::databasePath()));
    for (const QString &link : takePendingLinks())
        m_linkImport->handleGetURLEvent(link);
    return true;
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows && m_startUpWindow) {
        // The returned pointer is not needed; the call is made for its effect on the window.
        m_startUpWindow->window();
        qInfo("Main window shown again");
    }
    return true;
}

void AppDelegate::handleGetURLEvent(const QString &link)
{
    // Emitted before the link is checked or queued, so listeners also hear of links that are later
    // ignored.
    emit linkReceived(link);
    if (m_linkImport)
        m_linkImport->handleGetURLEvent(link);
    else
        m_pendingLinks.append(link);
}

QStringList AppDelegate::takePendingLinks()
{
    // The exchange empties the member as it hands the list over, so no link is given out twice.
    return std::exchange(m_pendingLinks, {});
}

void AppDelegate::createEditableCopyOfDatabaseIfNeeded()
{
    DatabaseFile::createEditableCopyOfDatabaseIfNeeded();
}

void AppDelegate::initializeDatabase()
{
    m_database = std::make_unique<Database>(DatabaseFile::databasePath());
    // The schema is upgraded before the store and the options make their first use of the
    // connection.
    m_database->upgradeSchema();
    m_store = std::make_unique<LocalStore>(*m_database);
    // After a recipe's ingredients went into a list, that list is shown with the recipe as origin.
    connect(m_store.get(), &LocalStore::ingredientsSent, this,
            [this](int viewOrigin, int listIndex) { changeViewWithTag(kListDetailTag, viewOrigin, listIndex); });
    inspectOptions();
    createSyncObjects();
}

// Every call to the service re-reads the options row; the engine runs these on the main thread.
void AppDelegate::createSyncObjects()
{
    m_responsesParser = std::make_unique<ResponseParser>();
    m_syncDataBuilder = std::make_unique<SyncDataBuilderV2>(*m_database, [this] {
        inspectOptions();
        return m_options->language().value_or(QStringLiteral("en"));
    });
    m_syncEngine = std::make_unique<SynchronizerV2>(
        *m_store, *m_syncDataBuilder, [this] { return clientOptions(); }, appId(), appVersion());
}

void AppDelegate::inspectOptions()
{
    // This replaces the whole object. Whoever copied the shared pointer from options() earlier
    // keeps the old values.
    m_options = Option::initOptionsFromdDatabase(*m_database, m_secrets);
}

void AppDelegate::setLanguage()
{
    if (!m_options->language()) {
        Option::insertNewOptionValues(*m_database);
        inspectOptions();
    }
    m_appLanguage = m_options->language().value_or(QStringLiteral("en"));
    applyLanguage(m_appLanguage);
}

bool AppDelegate::updateOptions()
{
    try {
        if (!m_options->unloadData())
            return false;
    } catch (const DatabaseError &) {
        // The record holds what was not stored; every later reader gets the stored row instead.
        inspectOptions();
        throw;
    }
    m_appLanguage = m_options->language().value_or(QString());
    if (!isKnownLanguage(m_appLanguage))
        setLanguage();
    applyLanguage(m_appLanguage);
    populateMainMenu();
    return true;
}

void AppDelegate::applyLanguage(const QString &code)
{
    Resource::setLanguage(code);
    QtTranslations::followCatalogue();
}

QString AppDelegate::launchLanguage(const std::optional<QString> &stored, const QStringList &uiLanguages)
{
    if (stored && isKnownLanguage(*stored))
        return *stored;
    const QStringList preferred = preferredLanguages(uiLanguages);
    const auto known = std::find_if(preferred.cbegin(), preferred.cend(), isKnownLanguage);
    return known == preferred.cend() ? QStringLiteral("en") : *known;
}

void AppDelegate::showDatabaseFailure(const DatabaseError &error)
{
    QWidget *window = m_startUpWindow ? m_startUpWindow->mainWindow() : nullptr;
    Alerts::current().showSheet(window, Alerts::Style::Warning, error.userText(), Resource::Form_OK());
}

bool AppDelegate::inspectSettings()
{
    inspectOptions();
    // Taken only after inspectOptions, because that call swaps out the object these belong to.
    const auto &account = m_options->userAccount();
    const auto &password = m_options->password();
    // Both values must be present and not empty: an account with the password "" gives false.
    return account && !account->isEmpty() && password && !password->isEmpty();
}

bool AppDelegate::accountPasswordUnreadable() const
{
    return !m_options->userAccount().value_or(QString()).isEmpty() && m_options->passwordUnreadable();
}

// On Linux the menu bar belongs to the main window, so the window exists (hidden) before its menus.
void AppDelegate::showStartUpWindow()
{
    m_startUpWindow = std::make_unique<StartUpWindowController>();
    populateMainMenu();
    m_startUpWindow->window();
}

void AppDelegate::populateMainMenu()
{
    if (m_startUpWindow)
        MenuPopulator::populateMainMenu(m_startUpWindow->mainWindow());
}

void AppDelegate::changeViewWithTag(int tag)
{
    // Needs showStartUpWindow to have run, as do the two overloads below.
    m_startUpWindow->changeViewController(tag);
}

void AppDelegate::changeViewWithTag(int tag, int param)
{
    m_startUpWindow->changeViewController(tag, param);
}

void AppDelegate::changeViewWithTag(int tag, int origin, int param)
{
    // When ingredients are sent to list index 2, this receives tag 10, the recipe view's origin
    // and param 2.
    m_startUpWindow->changeViewController(tag, origin, param);
}

Screen *AppDelegate::currentScreen() const
{
    return m_startUpWindow ? m_startUpWindow->view() : nullptr;
}

void AppDelegate::closeChild(int)
{
    Screen *screen = currentScreen();
    if (!screen)
        return;
    // The screen on show decides, not the argument, which is ignored; on other screens the call
    // does nothing.
    const int tag = screen->viewTag();
    if (tag == kListDetailTag || tag == kFilterTag || tag == kRecipeTag)
        screen->closeAttachedWindow();
}

void AppDelegate::secundaryWindowsClosed()
{
    emit secundaryWindow();
    qInfo("closing window appdelegate");
}

void AppDelegate::userRequest(int buttonTag)
{
    Screen *screen = currentScreen();
    // Only the screens tagged 3 and 9 take these answers. There button 3 cancels the
    // synchronization, and another number, say 1, goes to userAction unchanged.
    if (!screen || (screen->viewTag() != kSyncTag && screen->viewTag() != kRecipeTag))
        return;
    if (buttonTag == kCancelButtonTag)
        screen->cancelSync();
    else
        screen->userAction(buttonTag);
}

void AppDelegate::checkForUpdates()
{
    // Takes the way round through the application's signal, which the constructor connected to
    // startUpdateCheck.
    if (auto *application = qobject_cast<CustomApplication *>(QCoreApplication::instance()))
        application->checkForUpdates();
}

void AppDelegate::startUpdateCheck()
{
    // One static instance serves all checks, so it outlives each updater that refers to it.
    static DesktopUpdaterUi desktop;
    // Being a direct child of this object is what lets the destructor find and delete a check that
    // is still there.
    auto *updater = new Updater({appId(), appVersion(), m_appLanguage}, desktop, this);
    updater->setPollIntervals(m_updateFirstCheckMs, m_updateNextCheckMs);
    updater->startUpdaterThread();
}

void AppDelegate::setUpdatePollIntervals(int firstMs, int nextMs)
{
    // The values are handed over when a check starts, so a change here affects later checks only.
    m_updateFirstCheckMs = firstMs;
    m_updateNextCheckMs = nextMs;
}

WSClientOptions AppDelegate::clientOptions()
{
    inspectOptions();
    return WSClientOptions{m_options->userAccount().value_or(QString()), m_options->password().value_or(QString()),
                           m_appLanguage, accountPasswordUnreadable()};
}

WSClient AppDelegate::newWebServiceClient()
{
    // The options are read once and captured by value, so the client's callback touches neither
    // this object nor the database when it runs on a worker thread. The sync engine's callback, in
    // contrast, reads the row at each call.
    const WSClientOptions options = clientOptions();
    return WSClient([options] { return options; }, appId(), appVersion());
}

QString AppDelegate::deviceIdentifier() const
{
    // Empty until the database has been opened.
    return m_database ? m_database->deviceIdentifier() : QString();
}

// The C and POSIX locales ("C" when nothing else is set) name no language a recipe could be written in.
void AppDelegate::showFailurePanel(const QString &text)
{
    Alerts::current().runPanel(Alerts::Style::Critical, text, QString(), Resource::Form_OK(), QString());
}

QStringList AppDelegate::preferredLanguages(const QStringList &uiLanguages)
{
    QStringList codes;
    for (const QString &language : uiLanguages) {
        // Cuts at the first "-" or "_" and lowers the case: "pt-BR" and "pt_PT" both become "pt".
        const QString base = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (base == QLatin1String("c") || base == QLatin1String("posix"))
            continue;
        // The first occurrence keeps its place, so the system's order of preference survives.
        if (!base.isEmpty() && !codes.contains(base))
            codes.append(base);
    }
    // The program's own languages fill the end where they are missing: {"pt-BR", "en_US", "C"}
    // ends as {"pt", "en", "es"}.
    for (const char *own : kLanguages) {
        if (!codes.contains(QLatin1String(own)))
            codes.append(QLatin1String(own));
    }
    return codes;
}

} // namespace mvt
