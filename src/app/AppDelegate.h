#pragma once

#include "shell/ShellController.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace mvt {

class Database;
class DatabaseError;
class LocalStore;
class Option;
class RecipeLinkImport;
class ResponseParser;
class SecretStore;
class StartUpWindowController;
class SyncDataBuilderV2;
class SynchronizerV2;
class WSClient;
struct WSClientOptions;

// The one application controller: launch, options and language, the main window's screen switching,
// and the routing of popover closings and conflict-prompt answers to the current screen.
class AppDelegate : public QObject, public ShellController
{
    Q_OBJECT

public:
    // Shows a launch failure to the user; the default is a critical message box.
    using FailureReporter = std::function<void(const QString &text)>;

    explicit AppDelegate(SecretStore &secrets, QObject *parent = nullptr);
    // The default reporter: a critical panel with the text.
    static void showFailurePanel(const QString &text);
    ~AppDelegate() override;

    void setFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }

    // The launch steps in their order; false when one failed (its text was reported and the
    // process should exit with a non-zero status).
    bool applicationDidFinishLaunching();
    // A second start of the program without a link: bring the main window back.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A "morvantelo:" link handed over by the desktop: imported once the launch has finished, kept
    // until then.
    void handleGetURLEvent(const QString &link);
    QStringList takePendingLinks();
    // Exists from the end of the launch on.
    RecipeLinkImport *linkImport() const { return m_linkImport; }

    void createEditableCopyOfDatabaseIfNeeded();
    void initializeDatabase();
    void inspectOptions();
    void setLanguage();
    // Stores the options row and takes its language; a database failure re-reads the stored row and
    // is raised again.
    [[nodiscard]] bool updateOptions();
    bool inspectSettings();
    // An account is set but the credential store could not be read for its password (locked, refusing,
    // not running), as the options were last read: no call that carries the account key may be made.
    bool accountPasswordUnreadable() const;
    bool connectedToNetwork() const { return true; }
    void showStartUpWindow();

    void changeViewWithTag(int tag) override;
    void changeViewWithTag(int tag, int param) override;
    void changeViewWithTag(int tag, int origin, int param) override;
    void closeChild(int tag) override;
    void secundaryWindowsClosed() override;
    void userRequest(int buttonTag) override;
    void checkForUpdates() override;
    // One more update check, with its own worker and panel (what the application's request starts).
    void startUpdateCheck();
    // The update check's poll intervals; tests shorten them.
    void setUpdatePollIntervals(int firstMs, int nextMs);
    QString appLanguage() const override { return m_appLanguage; }
    // The application id sent to the web service.
    static constexpr char kAppId[] = "Mac-Intel-10.5";
    QString appId() const { return QString::fromLatin1(kAppId); }
    // The version sent to the web service and shown in the footer.
    static constexpr char kAppVersion[] = MVT_APP_VERSION;

    QString appVersion() const override { return QString::fromLatin1(kAppVersion); }
    Screen *currentScreen() const override;

    Database &database() const { return *m_database; }
    // The shared lists and every data operation; exists once the database is open.
    LocalStore &store() const { return *m_store; }
    const std::shared_ptr<Option> &options() const { return m_options; }
    // The synchronization objects, made on the open connection; they live until the process ends.
    SyncDataBuilderV2 &syncDataBuilder() const { return *m_syncDataBuilder; }
    ResponseParser &responsesParser() const { return *m_responsesParser; }
    SynchronizerV2 &syncEngine() const { return *m_syncEngine; }
    StartUpWindowController *startUpWindow() const { return m_startUpWindow.get(); }
    const QStringList &localeId() const { return m_localeId; }
    QString deviceIdentifier() const;
    // A client for one web-service call with the account and language of the options row as it is
    // now (read here, on the main thread); the call itself may then run on a worker thread.
    WSClient newWebServiceClient();

    // The system's preferred languages reduced to base codes, without the C and POSIX locales, with the three
    // of the program appended.
    static QStringList preferredLanguages(const QStringList &uiLanguages);
    // The language of the texts shown before the options row is read (a launch failure among them): the
    // stored one when it is one of the program's, else the first of the program's among the system's.
    static QString launchLanguage(const std::optional<QString> &stored, const QStringList &uiLanguages);
    // The catalogue's texts and Qt's own in that language.
    static void applyLanguage(const QString &code);
    // The alert of a data operation that failed while the program runs, on the main window.
    void showDatabaseFailure(const DatabaseError &error);

signals:
    void secundaryWindow();
    // The stored category filter was replaced; the filtered recipes screen reads it again.
    void categoriesChanged();
    void linkReceived(const QString &link);

private:
    void populateMainMenu();
    void createSyncObjects();
    // The account, password and language of the options row as it is now.
    WSClientOptions clientOptions();

    SecretStore &m_secrets;
    FailureReporter m_reportFailure;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<LocalStore> m_store;
    std::shared_ptr<Option> m_options;
    std::unique_ptr<ResponseParser> m_responsesParser;
    std::unique_ptr<SyncDataBuilderV2> m_syncDataBuilder;
    std::unique_ptr<SynchronizerV2> m_syncEngine;
    std::unique_ptr<StartUpWindowController> m_startUpWindow;
    QStringList m_localeId;
    QStringList m_pendingLinks;
    RecipeLinkImport *m_linkImport = nullptr;
    QString m_appLanguage;
    int m_updateFirstCheckMs;
    int m_updateNextCheckMs;
};

} // namespace mvt
