#include "online/RecipeSharingController.h"

#include "app/AppDelegate.h"
#include "online/ActivityIndicator.h"
#include "platform/Alerts.h"
#include "platform/ModalSafeTimer.h"
#include "recipes/RecipeShareActions.h"
#include "recipes/RecipeView.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "sync/RecipeShare.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/WSClient.h"
#include "sync/WorkerPoll.h"
#include "texts/Resource.h"

#include <QEvent>

namespace mvt {

namespace {
constexpr double kHeaderHeight = 106;

struct PollIntervals
{
    int firstMs = RecipeSharingController::kPollMs;
    int nextMs = RecipeSharingController::kPollMs;
};

PollIntervals &pollIntervals()
{
    static PollIntervals intervals;
    return intervals;
}
} // namespace

RecipeSharingController::RecipeSharingController(AppDelegate &app, RecipeView &screen)
    : QObject(&screen), m_app(app), m_screen(screen)
{
    screen.installEventFilter(this);
}

// The program may end while a worker still waits for the service: it is asked to stop (the transport
// gives up at once) and waited for, so it never reports to a controller that is gone.
RecipeSharingController::~RecipeSharingController()
{
    if (m_shareTaskThread) {
        m_shareTaskThread->requestInterruption();
        m_shareTaskThread->wait();
    }
}

RecipeSharingController &RecipeSharingController::of(AppDelegate &app, RecipeView &screen)
{
    if (auto *controller = screen.findChild<RecipeSharingController *>(QString(), Qt::FindDirectChildrenOnly))
        return *controller;
    return *new RecipeSharingController(app, screen);
}

void RecipeSharingController::registerActions(AppDelegate &app)
{
    RecipeShareActions::registerShare(
        [&app](RecipeView &screen) { RecipeSharingController::of(app, screen).shareButtonActionSelector(); });
}

void RecipeSharingController::setPollIntervals(int firstMs, int nextMs)
{
    pollIntervals() = {firstMs, nextMs};
}

HeaderView *RecipeSharingController::sharingHeaderView() const
{
    return m_sharingHeaderView;
}

ActivityIndicator *RecipeSharingController::progressView() const
{
    return m_progressView;
}

int RecipeSharingController::threadCounter() const
{
    return m_poll ? m_poll->threadCounter() : 0;
}

void RecipeSharingController::shareButtonActionSelector()
{
    if (m_sharingHeaderView || !readyToStart())
        return;
    startShareRecipeThread();
}

// Nothing starts without a connection and an account; the sheet says which is missing.
bool RecipeSharingController::readyToStart()
{
    const bool configured = m_app.inspectSettings();
    if (!m_app.connectedToNetwork()) {
        showSheet(Resource::Form_InternetConnectionMessage());
        return false;
    }
    if (!configured) {
        showSheet(Resource::Form_AccountMessage());
        return false;
    }
    return true;
}

void RecipeSharingController::showSheet(const QString &text)
{
    Alerts::current().showSheet(m_screen.window(), Alerts::Style::Warning, text, Resource::Form_OK());
}

void RecipeSharingController::startActivityButton()
{
    HeaderView *header = m_screen.headerView();
    m_sharingHeaderView = new HeaderView(kActivityHeaderTag, false, &m_screen);
    m_sharingHeaderView->setGeometry(header->geometry());
    m_progressView = new ActivityIndicator(m_sharingHeaderView);
    m_progressView->setGeometry(flipToQt(10, 50, 25, 25, kHeaderHeight));
    header->hide();
    m_sharingHeaderView->show();
    m_sharingHeaderView->raise();
    m_progressView->startAnimation();
}

void RecipeSharingController::stopActivity()
{
    if (m_sharingHeaderView) {
        m_progressView->stopAnimation();
        m_sharingHeaderView->hide();
        m_sharingHeaderView->deleteLater();
    }
    m_sharingHeaderView = nullptr;
    m_progressView = nullptr;
    m_screen.headerView()->show();
}

void RecipeSharingController::startPoll(QThread *worker)
{
    worker->setParent(this);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (m_poll)
        m_poll->deleteLater();
    const PollIntervals intervals = pollIntervals();
    m_poll = new WorkerPoll(worker, std::make_unique<ModalSafeTimer>(), intervals.firstMs, intervals.nextMs, this);
    connect(m_poll, &WorkerPoll::finished, this, &RecipeSharingController::verifyExecutionStatus);
    connect(m_poll, &WorkerPoll::gaveUp, this, &RecipeSharingController::stopActivity);
    worker->start();
    m_poll->start();
}

// The message is read from the store here; the worker only posts it. A recipe that is not complete
// is never sent: its sheet names what is missing.
void RecipeSharingController::startShareRecipeThread()
{
    const std::shared_ptr<Recipe> recipe = m_screen.recipe();
    RecipeXmlDataBuilder builder(m_app.database());
    const QString shareMessage = builder.buildData(recipe->primaryKey(), recipe->deviceId());
    m_displayMessageType = builder.buildResult();
    if (m_displayMessageType != RecipeXmlDataBuilder::Complete) {
        m_message = RecipeXmlDataBuilder::incompleteMessage(m_displayMessageType);
        showSheet(m_message);
        return;
    }
    startActivityButton();
    m_shareTaskThread = QThread::create([this, recipe, shareMessage, client = m_app.newWebServiceClient()]() mutable {
        shareRecipe(client, recipe, shareMessage);
    });
    startPoll(m_shareTaskThread);
}

// The share worker: the call to the service, then its answer goes to the main thread.
void RecipeSharingController::shareRecipe(WSClient &client, const std::shared_ptr<Recipe> &recipe,
                                          const QString &shareMessage)
{
    const WSResponse reply = sendShareMessage(client, shareMessage);
    QMetaObject::invokeMethod(
        this, [this, recipe, reply] { shareEnded(recipe, reply); }, Qt::QueuedConnection);
}

// The recipe counts as shared only once the service has taken it; any answer is shown as it came.
void RecipeSharingController::shareEnded(const std::shared_ptr<Recipe> &recipe, const WSResponse &reply)
{
    if (reply.success())
        m_app.store().setCurrentShareDateForRecipe(recipe);
    m_message = reply.message();
    showSheet(m_message);
}

void RecipeSharingController::verifyExecutionStatus()
{
    stopActivity();
    m_shareTaskThread = nullptr;
}

// The activity header keeps the frame the screen's layout gives its header, once that pass has run.
bool RecipeSharingController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_screen && event->type() == QEvent::Resize && m_sharingHeaderView)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_sharingHeaderView)
                    m_sharingHeaderView->setGeometry(m_screen.headerView()->geometry());
            },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace mvt
