#include "online/RecipeSharingController.h"

#include "app/AppDelegate.h"
#include "online/ActivityIndicator.h"
#include "platform/Alerts.h"
#include "platform/MailComposer.h"
#include "platform/ModalSafeTimer.h"
#include "recipes/RecipeShareActions.h"
#include "recipes/RecipeView.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/ModalWindowController.h"
#include "store/LocalStore.h"
#include "store/Option.h"
#include "store/Recipe.h"
#include "store/StoreThread.h"
#include "sync/RecipeLinkMail.h"
#include "sync/RecipeMailUpload.h"
#include "sync/RecipeShare.h"
#include "sync/RecipeXmlDataBuilder.h"
#include "sync/ResponseParser.h"
#include "sync/SynchronizerV2.h"
#include "sync/WSClient.h"
#include "sync/WebServices.h"
#include "sync/WorkerPoll.h"
#include "texts/Resource.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

#include <utility>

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
    m_closing = true;
    waitForWorker(m_shareTaskThread);
    waitForWorker(m_sendRecipeMailTaskThread);
}

// A mail worker may be waiting for store work it handed to this thread: that work is run here
// meanwhile, or neither would ever go on (a conflict is answered Cancel, with no prompt).
void RecipeSharingController::waitForWorker(QThread *worker)
{
    if (!worker)
        return;
    worker->requestInterruption();
    while (!worker->wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(&m_app.store(), QEvent::MetaCall);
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
    RecipeShareActions::registerMail(
        [&app](RecipeView &screen) { RecipeSharingController::of(app, screen).mailButtonActionSelector(); });
    RecipeShareActions::registerAnswer([&app](RecipeView &screen, int buttonTag) {
        RecipeSharingController &controller = RecipeSharingController::of(app, screen);
        if (buttonTag == RecipeShareActions::kCancelTag)
            controller.cancelSync();
        else
            controller.userAction(buttonTag);
    });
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
    if (mayStart())
        startShareRecipeThread();
}

void RecipeSharingController::mailButtonActionSelector()
{
    if (mayStart())
        startSendRecipeMailThread();
}

// One worker at a time: a cancelled one that has not ended yet still holds the engine or the service.
bool RecipeSharingController::mayStart()
{
    return !m_sharingHeaderView && !m_shareTaskThread && !m_sendRecipeMailTaskThread && readyToStart();
}

// Nothing starts without a connection, an account and its password; the sheet says which is missing.
// A password the keyring does not give is not a missing one: the sheet names the keyring.
bool RecipeSharingController::readyToStart()
{
    const bool configured = m_app.inspectSettings();
    if (!m_app.connectedToNetwork()) {
        showSheet(Resource::Form_InternetConnectionMessage());
        return false;
    }
    if (!configured) {
        showSheet(m_app.accountPasswordUnreadable() ? Resource::Form_KeyringUnavailable()
                                                    : Resource::Form_AccountMessage());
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
    connect(m_poll, &WorkerPoll::gaveUp, this, [this] {
        stopActivity();
        m_work = Work::None;
    });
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
    m_work = Work::Share;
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

// The recipe is marked changed and its basic node collected here; the worker runs the upload pass,
// whose store work and conflict questions come back to this thread while it waits.
void RecipeSharingController::startSendRecipeMailThread()
{
    const std::shared_ptr<Recipe> recipe = m_screen.recipe();
    m_app.store().recipeHasBeenModified(recipe);
    recipe->setModifiedSinceSync(1);
    SynchronizerV2 &engine = m_app.syncEngine();
    engine.setSyncOption(SynchronizerV2::kScopeRecipes);
    engine.setP(&m_app.responsesParser());
    engine.collectRecipeData(*recipe);
    m_upload = std::make_unique<RecipeMailUpload>(
        engine, [this] { onStoreThread(m_app.store(), [this] { requestUser(); }); },
        [this](const QString &message) {
            QMetaObject::invokeMethod(
                this, [this, message] { showSheet(message); }, Qt::QueuedConnection);
        });
    startActivityButton();
    m_work = Work::Mail;
    m_mailShare.reset();
    m_sendRecipeMailTaskThread =
        QThread::create([this, recipe, upload = m_upload.get(), client = m_app.newWebServiceClient()]() mutable {
            upload->processIphoneRecipe();
            if (upload->mayMail() && !WebServices::isCallCancelled())
                m_mailShare = shareForMail(client, recipe);
        });
    startPoll(m_sendRecipeMailTaskThread);
}

// On the mail worker. A link shows a recipe only when its share matches the copy the service holds, so
// a recipe the upload left changed here (a conflict skipped, the upload cancelled) is not shared and the
// answer says to synchronize first; one that cannot be shared gets the text the Share tile shows.
WSResponse RecipeSharingController::shareForMail(WSClient &client, const std::shared_ptr<Recipe> &recipe)
{
    struct Built
    {
        bool uploaded;
        QString message;
        int result;
    };
    const Built built = onStoreThread(m_app.store(), [&] {
        Recipe stored(recipe->primaryKey(), m_app.database(), recipe->deviceId());
        stored.loadData();
        RecipeXmlDataBuilder builder(m_app.database());
        QString message = builder.buildData(recipe->primaryKey(), recipe->deviceId());
        return Built{stored.modifiedSinceSync() == 0, std::move(message), builder.buildResult()};
    });
    if (!built.uploaded)
        return WSResponse(false, QString(), Resource::Form_MailRecipeNotUploaded(), QString());
    if (built.result != RecipeXmlDataBuilder::Complete)
        return WSResponse(false, QString(), RecipeXmlDataBuilder::incompleteMessage(built.result), QString());
    return sendShareMessage(client, built.message);
}

// The prompt runs modally here while the worker waits; the status poll stands still meanwhile, so the
// time the user takes to decide never counts against the upload.
void RecipeSharingController::requestUser()
{
    SynchronizerV2 &engine = m_app.syncEngine();
    if (m_closing || engine.recipesWithUserRequest().isEmpty()) {
        m_upload->cancel();
        return;
    }
    const SynchronizerV2::ConflictQuestion question = engine.questionFor(engine.recipesWithUserRequest().first());
    requestUserAction(question.message, question.option1, question.option2);
}

void RecipeSharingController::requestUserAction(const QString &message, const QString &option1, const QString &option2)
{
    m_modalWindowController = std::make_unique<ModalWindowController>(m_screen.window(), message, option1, option2,
                                                                      ModalWindowController::kRequestUserTag);
    m_asking = true;
    m_modalWindowController->window()->exec();
    m_asking = false;
}

void RecipeSharingController::userAction(int buttonTag)
{
    if (m_asking)
        m_upload->answer(buttonTag);
}

void RecipeSharingController::cancelSync()
{
    if (m_asking)
        m_upload->cancel();
}

void RecipeSharingController::verifyExecutionStatus()
{
    stopActivity();
    const Work ended = std::exchange(m_work, Work::None);
    m_shareTaskThread = nullptr;
    m_sendRecipeMailTaskThread = nullptr;
    if (ended == Work::Mail)
        mailEnded();
}

// The mail follows a share the service took, and then the recipe counts as shared; a refusal is
// shown as the Share tile shows it. No share was made after an upload that failed or was given up.
void RecipeSharingController::mailEnded()
{
    const std::optional<WSResponse> shared = std::exchange(m_mailShare, std::nullopt);
    if (!shared)
        return;
    if (!shared->success()) {
        showSheet(shared->message());
        return;
    }
    m_app.store().setCurrentShareDateForRecipe(m_screen.recipe());
    sendRecipeLinkMail();
}

// The links name the recipe by this computer's keys; the subject shows the name the screen shows.
void RecipeSharingController::sendRecipeLinkMail()
{
    m_app.inspectOptions();
    const std::shared_ptr<Recipe> recipe = m_screen.recipe();
    const RecipeLinkMail mail(recipe->recipeName().value_or(QString()),
                              m_app.options()->userAccount().value_or(QString()), recipe->deviceId(),
                              recipe->primaryKey(), m_app.appLanguage());
    MailComposer::composeMessage(mail.subject(), mail.body());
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
