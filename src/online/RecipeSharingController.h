#pragma once

#include "sync/WSResponse.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>
#include <optional>

namespace mvt {

class ActivityIndicator;
class AppDelegate;
class HeaderView;
class ModalWindowController;
class Recipe;
class RecipeMailUpload;
class RecipeView;
class WSClient;
class WorkerPoll;

// The recipe screen's Share and E-mail tiles. Share publishes the recipe on the web service and shows
// the service's answer; E-mail uploads it, publishes it as Share does and then composes the mail with
// its links. While a worker
// runs, the activity header stands in for the screen's header, so nothing else can start and the
// screen cannot be left; a status poll sees the worker end (or cancels it at its 24th check) and
// brings the header back. Workers only talk to the service: every piece of store work runs here, on
// the main thread. One controller belongs to each recipe screen, made on its first use.
class RecipeSharingController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kActivityHeaderTag = 8;
    static constexpr int kPollMs = 3000;

    RecipeSharingController(AppDelegate &app, RecipeView &screen);
    ~RecipeSharingController() override;

    // The screen's controller, made the first time it is asked for.
    static RecipeSharingController &of(AppDelegate &app, RecipeView &screen);
    // Connects the recipe screens' Share and E-mail tiles to their controllers.
    static void registerActions(AppDelegate &app);
    // The status poll's first and later intervals; tests shorten them.
    static void setPollIntervals(int firstMs, int nextMs);

    void shareButtonActionSelector();
    void mailButtonActionSelector();
    // The conflict prompt's answers, while the mail's upload waits for one: tags 0 to 2, and Cancel.
    void userAction(int buttonTag);
    void cancelSync();

    HeaderView *sharingHeaderView() const;
    ActivityIndicator *progressView() const;
    QThread *shareTaskThread() const { return m_shareTaskThread; }
    QThread *sendRecipeMailTaskThread() const { return m_sendRecipeMailTaskThread; }
    ModalWindowController *modalWindowController() const { return m_modalWindowController.get(); }
    int threadCounter() const;
    int displayMessageType() const { return m_displayMessageType; }
    const QString &message() const { return m_message; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Work
    {
        None,
        Share,
        Mail,
    };

    bool mayStart();
    bool readyToStart();
    void showSheet(const QString &text);
    void startActivityButton();
    void stopActivity();
    void startPoll(QThread *worker);
    void startShareRecipeThread();
    void shareRecipe(WSClient &client, const std::shared_ptr<Recipe> &recipe, const QString &shareMessage);
    void shareEnded(const std::shared_ptr<Recipe> &recipe, const WSResponse &reply);
    void startSendRecipeMailThread();
    WSResponse shareForMail(WSClient &client, const std::shared_ptr<Recipe> &recipe);
    void mailEnded();
    void requestUser();
    void requestUserAction(const QString &message, const QString &option1, const QString &option2);
    void verifyExecutionStatus();
    void sendRecipeLinkMail();
    void waitForWorker(QThread *worker);

    AppDelegate &m_app;
    RecipeView &m_screen;
    QPointer<HeaderView> m_sharingHeaderView;
    QPointer<ActivityIndicator> m_progressView;
    QPointer<QThread> m_shareTaskThread;
    QPointer<QThread> m_sendRecipeMailTaskThread;
    QPointer<WorkerPoll> m_poll;
    Work m_work = Work::None;
    std::unique_ptr<RecipeMailUpload> m_upload;
    // The answer to the share the mail worker made after its upload; written by the worker, read here
    // once it has finished.
    std::optional<WSResponse> m_mailShare;
    std::unique_ptr<ModalWindowController> m_modalWindowController;
    bool m_asking = false;
    bool m_closing = false;
    int m_displayMessageType = 0;
    QString m_message;
};

} // namespace mvt
