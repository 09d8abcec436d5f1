#pragma once

#include "sync/WebServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace mvt {

class LocalStore;

// Adds a shared recipe from a "morvantelo:" link: the link's key is checked, the site's recipe page is
// fetched on a worker thread, and on the main thread the panel that the recipe is loading is shown,
// the page is read from the bytes received and stored as a new recipe of this computer (a new id,
// this device, version 0, marked for the next synchronization), and a sheet tells how it went.
// Each link has its own download, so two links at once give two recipes.
class RecipeLinkImport : public QObject
{
    Q_OBJECT

public:
    using WindowProvider = std::function<QWidget *()>;

    static constexpr std::chrono::seconds downloadTimeout{60};

    RecipeLinkImport(LocalStore &store, WindowProvider window, QObject *parent = nullptr);
    ~RecipeLinkImport() override;

    // A link whose key is not one the program could have made is ignored with a log line.
    void handleGetURLEvent(const QString &link);
    void createRecipeWithKey(const QString &key);
    // True while a download runs.
    bool connectedDownloadRecipe() const { return m_running > 0; }

signals:
    // One link handled to its end: the new recipe's id, or -1 when none was added.
    void importEnded(int recipeId);

private:
    void downloadFinished(const std::optional<WebServices::Page> &page);
    // A page that holds no recipe gives none; a failure to store it raises DatabaseError.
    std::optional<int> addRecipeFrom(const QByteArray &bytes);

    LocalStore &m_store;
    WindowProvider m_window;
    QList<QPointer<QThread>> m_downloads;
    int m_running = 0;
};

} // namespace mvt
