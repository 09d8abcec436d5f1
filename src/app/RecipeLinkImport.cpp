#include "app/RecipeLinkImport.h"

#include "platform/Alerts.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/LocalStore.h"
#include "sync/ProductSite.h"
#include "sync/RecipeLinks.h"
#include "sync/SharedRecipeParser.h"
#include "texts/Resource.h"

#include <QStringDecoder>
#include <QWidget>

namespace mvt {

RecipeLinkImport::RecipeLinkImport(LocalStore &store, WindowProvider window, QObject *parent)
    : QObject(parent), m_store(store), m_window(std::move(window))
{}

// Downloads still running when the program ends are stopped and waited for.
RecipeLinkImport::~RecipeLinkImport()
{
    for (const QPointer<QThread> &download : std::as_const(m_downloads)) {
        // The pointer is null once a finished thread has deleted itself.
        if (download) {
            download->requestInterruption();
            // The worker's code uses this object to post its result, so the object must not go
            // before the thread has ended.
            download->wait();
        }
    }
}

void RecipeLinkImport::handleGetURLEvent(const QString &link)
{
    if (QWidget *window = m_window())
        window->raise();
    const std::optional<QString> key = recipeKeyFromLink(link);
    if (!key) {
        // The link may come from anywhere; nothing of it is logged.
        qWarning("Ignored a link without a recipe key the program could have made");
        return;
    }
    createRecipeWithKey(*key);
}

void RecipeLinkImport::createRecipeWithKey(const QString &key)
{
    // Checked here as well because this method is public and can be called without a link.
    if (!isRecipeLinkKey(key)) {
        qWarning("Ignored a recipe key the program could not have made");
        return;
    }
    const QUrl url = ProductSite::recipeDownload(key);
    QThread *download = QThread::create([this, url] {
        const std::optional<WebServices::Page> page = WebServices::getPage(url, downloadTimeout);
        // With this object as context, a result still queued when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, page] { downloadFinished(page); }, Qt::QueuedConnection);
    });
    download->setParent(this);
    connect(download, &QThread::finished, download, &QObject::deleteLater);
    // Drops the entries of threads already deleted, so the list does not grow with each link.
    m_downloads.removeIf([](const QPointer<QThread> &running) { return running.isNull(); });
    m_downloads.append(download);
    ++m_running;
    download->start();
}

void RecipeLinkImport::downloadFinished(const std::optional<WebServices::Page> &page)
{
    --m_running;
    std::optional<int> added;
    QString failure = Resource::Form_RecipeNotAvailable();
    if (page) {
        Alerts::current().runPanel(Alerts::Style::Informational, Resource::Form_LoadRecipe(), QString(),
                                   Resource::Form_OK(), QString());
        // A recipe that the database could not take is there all the same: the user is told why it is
        // not added rather than that it does not exist.
        try {
            added = addRecipeFrom(page->body);
        } catch (const DatabaseError &error) {
            qCritical("%s", qPrintable(error.text()));
            failure = error.userText();
        }
    }
    Alerts::current().showSheet(m_window(), Alerts::Style::Informational,
                                added ? Resource::Form_RecipeLoaded() : failure, Resource::Form_OK());
    emit importEnded(added.value_or(-1));
}

std::optional<int> RecipeLinkImport::addRecipeFrom(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString page = decoder.decode(bytes);
    if (decoder.hasError() || !page.endsWith(QLatin1String("</Recipe>"))) {
        qWarning("The shared recipe is not available");
        return std::nullopt;
    }
    Database &db = m_store.database();
    SharedRecipeParser parser([&db] { return db.updateLastId(); }, db.deviceIdentifier());
    const std::optional<RecipeData> recipe = parser.parse(page);
    if (!recipe)
        return std::nullopt;
    m_store.addRecipe(*recipe, true);
    return recipe->primaryKey();
}

} // namespace mvt
