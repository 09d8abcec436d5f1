#pragma once

#include "MemorySecretStore.h"
#include "app/AppDelegate.h"
#include "app/ScreenTable.h"
#include "shell/Screen.h"
#include "shell/StartUpWindowController.h"
#include "store/Database.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sqlite3.h>

namespace mvt::test {

// What a switch asked for, recorded by a stand-in screen.
struct Switch
{
    int tag;
    int origin;
    int param;
};

// Stands in for the screen of a tag the test looks past.
class ProbeScreen : public Screen
{
public:
    explicit ProbeScreen(int tag) : Screen(tag) {}
};

// The program launched in this process, as main does it, on a fresh data folder, with the main
// window's frame at the minimum 800 x 600 (its content 800 x 578 below the menu bar).
class LaunchedProgram
{
public:
    LaunchedProgram()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        Resource::setLanguage(QStringLiteral("en"));
        m_app = std::make_unique<AppDelegate>(m_secrets);
        registerScreens(*m_app);
        m_launched = m_app->applicationDidFinishLaunching();
        if (m_launched)
            resize(800, 600);
    }

    bool launched() const { return m_launched; }
    AppDelegate &app() { return *m_app; }
    MemorySecretStore &secrets() { return m_secrets; }
    LocalStore &store() { return m_app->store(); }
    QMainWindow *window() { return m_app->startUpWindow()->mainWindow(); }
    Screen *screen() { return m_app->currentScreen(); }
    template <typename T> T *screenAs() { return qobject_cast<T *>(screen()); }
    QString dataFolder() const { return m_data.path() + QStringLiteral("/Morvantelo"); }

    // The window frame of the given size, title bar included, as the screens' frames are written.
    void resize(int width, int height)
    {
        const int menu = window()->menuBar()->sizeHint().height();
        window()->resize(width, height - 22 + menu);
        QCoreApplication::processEvents();
    }

    // Replaces the screens of the tags by stand-ins that record how they were asked for.
    void probe(std::initializer_list<int> tags)
    {
        for (int tag : tags) {
            StartUpWindowController::registerScreen(tag, StartUpWindowController::PlainFactory([this, tag] {
                                                        switches.append({tag, -1, -1});
                                                        return new ProbeScreen(tag);
                                                    }));
            StartUpWindowController::registerScreen(tag, StartUpWindowController::ParamFactory([this, tag](int param) {
                                                        switches.append({tag, -1, param});
                                                        return new ProbeScreen(tag);
                                                    }));
            StartUpWindowController::registerScreen(
                tag, StartUpWindowController::OriginFactory([this, tag](int origin, int param) {
                    switches.append({tag, origin, param});
                    return new ProbeScreen(tag);
                }));
        }
    }

    // A stored recipe with the given name, ingredients ("quantity|name") and categories.
    std::shared_ptr<Recipe> addRecipe(const QString &name, const QStringList &ingredients = {},
                                      const QStringList &categories = {})
    {
        store().addRecipe();
        std::shared_ptr<Recipe> recipe = store().recipes()->last();
        recipe->loadData();
        recipe->setRecipeName(name);
        recipe->unloadData();
        for (const QString &ingredient : ingredients)
            store().addIngredient(recipe, ingredient.section(QLatin1Char('|'), 1),
                                  ingredient.section(QLatin1Char('|'), 0, 0));
        for (const QString &category : categories)
            store().addCategory(recipe, category);
        return recipe;
    }

    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_app->database().handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }

    QList<Switch> switches;

private:
    QTemporaryDir m_data;
    MemorySecretStore m_secrets;
    std::unique_ptr<AppDelegate> m_app;
    bool m_launched = false;
};

} // namespace mvt::test
