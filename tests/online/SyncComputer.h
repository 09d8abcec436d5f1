#pragma once

#include "MemorySecretStore.h"
#include "RecordingAlerts.h"
#include "app/AppDelegate.h"
#include "app/ScreenTable.h"
#include "online/RequestUserView.h"
#include "online/SyncOptionsView.h"
#include "service/ServiceProcess.h"
#include "shell/HeaderView.h"
#include "shell/ShellController.h"
#include "shell/StartUpWindowController.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/LocalStore.h"
#include "store/Option.h"
#include "store/Recipe.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"
#include "store/Statement.h"
#include "sync/SyncDataBuilderV2.h"
#include "sync/SynchronizerV2.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sqlite3.h>

namespace mvt::test {

// The reference service of a test class: on a free port over a database of its own, keys of any age
// accepted, and a new account for each test that asks for one.
class TestService
{
public:
    explicit TestService(const QStringList &options = {})
        : m_process(m_dir.filePath(QStringLiteral("service.sqlite")),
                    QStringList{QStringLiteral("--key-max-age"), QStringLiteral("0")} + options)
    {}

    ServiceProcess &process() { return m_process; }

    QString newAccount(const QString &password)
    {
        const QString name = QStringLiteral("cook-%1").arg(++m_accounts);
        if (m_process.addAccount(name, password) != 0)
            qFatal("account %s could not be added", qPrintable(name));
        return name;
    }

private:
    QTemporaryDir m_dir;
    ServiceProcess m_process;
    int m_accounts = 0;
};

// Answers the conflict prompts as they open, one answer each in order: a button's tag (0 to 3),
// Escape or the window's close control. Records what each prompt asked.
class PromptAnswerer : public QObject
{
public:
    static constexpr int kEscape = -1;
    static constexpr int kClose = -2;

    explicit PromptAnswerer(QList<int> answers, const QString &screenshot = QString())
        : m_answers(std::move(answers)), m_screenshot(screenshot)
    {
        connect(&m_poll, &QTimer::timeout, this, &PromptAnswerer::look);
        m_poll.start(5);
    }

    // "message|first answer|second answer" per prompt shown.
    QStringList asked;
    // How long each prompt stays open before it is answered, as a user who takes time to decide.
    int holdMs = 0;

private:
    static QPushButton *button(const RequestUserView &prompt, int tag)
    {
        switch (tag) {
        case 0:
            return prompt.option1Button();
        case 1:
            return prompt.option2Button();
        case 2:
            return prompt.skipButton();
        default:
            return prompt.cancelButton();
        }
    }

    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *prompt = dialog ? dialog->findChild<RequestUserView *>() : nullptr;
        if (!prompt || !prompt->isVisible() || dialog == m_answered)
            return;
        if (dialog != m_shown) {
            m_shown = dialog;
            m_open.start();
        }
        if (m_open.elapsed() < holdMs)
            return;
        m_answered = dialog;
        asked << prompt->messageLabel()->text() + QLatin1Char('|') + prompt->option1Button()->text() +
                     QLatin1Char('|') + prompt->option2Button()->text();
        if (!m_screenshot.isEmpty()) {
            QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
            dialog->grab().save(m_screenshot);
            m_screenshot.clear();
        }
        const int answer = m_answers.isEmpty() ? 3 : m_answers.takeFirst();
        if (answer == kEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (answer == kClose)
            dialog->close();
        else
            QTest::mouseClick(button(*prompt, answer), Qt::LeftButton);
    }

    QList<int> m_answers;
    QString m_screenshot;
    QTimer m_poll;
    QPointer<QDialog> m_answered;
    QPointer<QDialog> m_shown;
    QElapsedTimer m_open;
};

// Every distinct text the label shows, in order, looked at far more often than a step comes.
class LabelRecorder : public QObject
{
public:
    explicit LabelRecorder(QLabel *label) : m_label(label)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_label && !m_label->text().isEmpty() && (texts.isEmpty() || texts.last() != m_label->text()))
                texts << m_label->text();
        });
        m_poll.start(1);
    }

    QStringList texts;

private:
    QPointer<QLabel> m_label;
    QTimer m_poll;
};

// One computer of the user: the real program, launched on its own data folder with its own device
// identifier and the account in its options row and credential store. Only one computer is in use
// at a time (its data folder is the desktop's, its controller the shell's).
class SyncComputer
{
public:
    explicit SyncComputer(const QString &deviceId) : m_deviceId(deviceId) {}
    // A computer whose data folder is kept under home, for a computer run as a process of its own.
    SyncComputer(const QString &deviceId, const QString &home) : m_deviceId(deviceId), m_home(home) {}
    ~SyncComputer()
    {
        if (m_app && ShellController::instance() == m_app.get())
            ShellController::setInstance(nullptr);
    }

    bool launch(const QString &account, const QString &password)
    {
        use();
        m_app = std::make_unique<AppDelegate>(m_secrets);
        registerScreens(*m_app);
        if (!m_app->applicationDidFinishLaunching())
            return false;
        m_app->database().setDeviceIdentifier(m_deviceId);
        setAccount(account, password);
        return true;
    }

    void setAccount(const QString &account, const QString &password)
    {
        m_app->options()->setUserAccount(account);
        m_app->options()->setPassword(password);
        if (!m_app->updateOptions())
            qFatal("the account could not be stored");
    }

    void use()
    {
        qputenv("XDG_DATA_HOME", home().toUtf8());
        if (m_app) {
            ShellController::setInstance(m_app.get());
            registerScreens(*m_app);
        }
    }

    AppDelegate &app() { return *m_app; }
    MemorySecretStore &secrets() { return m_secrets; }
    LocalStore &store() { return m_app->store(); }
    Database &db() { return m_app->database(); }
    const QString &deviceId() const { return m_deviceId; }
    QString dataFolder() const { return home() + QStringLiteral("/Morvantelo"); }

    // The synchronization screen, opened unless it is the current screen already.
    SyncOptionsView *openSyncScreen()
    {
        use();
        if (auto *screen = qobject_cast<SyncOptionsView *>(m_app->currentScreen()))
            return screen;
        m_app->changeViewWithTag(SyncOptionsView::kViewTag);
        return qobject_cast<SyncOptionsView *>(m_app->currentScreen());
    }

    // One synchronization through the screen's buttons: the scope (0 both, 1 recipes, 2 lists), then
    // Synchronize; answers the message of the ending sheet, which is closed afterwards. Whatever the
    // ending, Back and the buttons must be enabled as the sheet shows, the progress bar must stay until
    // it is closed and the scope button come back then; otherwise the answer says what was wrong.
    QString synchronize(int scope, RecordingAlerts &alerts, int timeoutMs = 60000)
    {
        SyncOptionsView *screen = openSyncScreen();
        if (!screen)
            return QStringLiteral("<no synchronization screen>");
        QPushButton *scopes[] = {screen->syncAllButton(), screen->syncRecipesButton(), screen->syncListsButton()};
        QTest::mouseClick(scopes[scope], Qt::LeftButton);
        const qsizetype before = alerts.sheets.size();
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        if (!screen->running() || screen->headerView()->backButton()->isEnabled())
            return QStringLiteral("<no run, or Back enabled during it>");
        if (!QTest::qWaitFor([&] { return alerts.sheets.size() > before; }, timeoutMs))
            return QStringLiteral("<no ending>");
        for (QPushButton *button :
             {scopes[0], scopes[1], scopes[2], screen->syncButton(), screen->headerView()->backButton()}) {
            if (!button->isEnabled())
                return QStringLiteral("<disabled after the ending: %1>").arg(button->text());
        }
        if (!screen->progressBar() || !scopes[scope]->isHidden())
            return QStringLiteral("<no progress bar in place of the scope button>");
        alerts.closeSheets();
        if (screen->progressBar() || scopes[scope]->isHidden())
            return QStringLiteral("<the progress bar stayed after the sheet>");
        return alerts.sheets.last().message;
    }

    // Renames the stored recipe of that name and marks it changed, as an edit on the recipe screen does.
    [[nodiscard]] bool renameRecipe(const QString &from, const QString &to)
    {
        const std::shared_ptr<Recipe> recipe = findRecipe(from);
        if (!recipe)
            return false;
        recipe->setRecipeName(to);
        recipe->unloadData();
        store().recipeHasBeenModified(recipe);
        return true;
    }

    // Deletes the stored recipe of that name, as the recipe list's delete mode does.
    [[nodiscard]] bool removeRecipe(const QString &name)
    {
        const std::shared_ptr<Recipe> recipe = findRecipe(name);
        if (recipe)
            store().removeRecipe(recipe);
        return recipe != nullptr;
    }

    // The recipe of that name in the refreshed list of all recipes, made current.
    std::shared_ptr<Recipe> findRecipe(const QString &name)
    {
        use();
        store().inspectRecipesList();
        for (const auto &recipe : *store().recipes()) {
            if (recipe->recipeName() == name)
                return recipe;
        }
        return nullptr;
    }

    [[nodiscard]] bool exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db().handle(), sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        qWarning("SQL failed: %s", message);
        sqlite3_free(message);
        return false;
    }

    QString text(const char *sql)
    {
        Statement statement(db().handle(), sql);
        return statement.next() ? statement.columnText(0) : QStringLiteral("<no row>");
    }

    int count(const char *sql) { return text(sql).toInt(); }

    // Every recipe and list as the program would upload it (every field, ingredients, categories,
    // items in position order, the photo in Base64), by key.
    QStringList records()
    {
        use();
        QStringList nodes;
        Statement recipes(db().handle(), "SELECT RecipeId, DeviceId, SyncVersion FROM Recipes ORDER BY DeviceId, "
                                         "RecipeId");
        while (recipes.next())
            nodes << m_app->syncDataBuilder().buildCompleteRecipeData(
                RecipeData(recipes.columnInt(0), recipes.columnText(1), recipes.columnInt(2), QStringLiteral("M")));
        Statement lists(db().handle(), "SELECT ShoppingListId, DeviceId, SyncVersion FROM ShoppingLists "
                                       "ORDER BY DeviceId, ShoppingListId");
        while (lists.next())
            nodes << m_app->syncDataBuilder().buildCompleteShopListData(
                ShopListData(lists.columnInt(0), lists.columnText(1), lists.columnInt(2), QStringLiteral("M")));
        return nodes;
    }

    QByteArray photo(int recipeId, const QString &device)
    {
        QFile file(dataFolder() + QLatin1Char('/') + LocalStore::photoFileName(recipeId, device).value());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool writePhoto(int recipeId, const QByteArray &bytes)
    {
        QFile file(dataFolder() + QLatin1Char('/') + LocalStore::photoFileName(recipeId, m_deviceId).value());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    QString home() const { return m_home.isEmpty() ? m_dir.path() : m_home; }

    QTemporaryDir m_dir;
    QString m_deviceId;
    QString m_home;
    MemorySecretStore m_secrets;
    std::unique_ptr<AppDelegate> m_app;
};

} // namespace mvt::test
