#include "online/SyncOptionsView.h"

#include "platform/Alerts.h"
#include "shell/AppColors.h"
#include "shell/BottomBar.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/LabelStyle.h"
#include "shell/ModalWindowController.h"
#include "store/DatabaseError.h"
#include "sync/ResponseParser.h"
#include "sync/SynchronizerV2.h"
#include "texts/Resource.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace mvt {

namespace {
// One value for all views, read whenever a step is armed, so a change takes effect from the next
// step.
int g_stepInterval = SyncOptionsView::kStepInterval;

// The most nodes sent in one message: 12 collected nodes go out as batches of 5, 5 and 2.
constexpr int kBatchSize = 5;
constexpr int kHeaderHeight = 106;

QFrame *box(const QString &name, const QString &style, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The rule names this one frame. A rule for plain QFrame would also reach the labels inside
    // it, since QLabel derives from QFrame.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { %2 }").arg(name, style));
    return frame;
}

// Up to five nodes taken from the end of the list, the last one first.
QString takeBatch(QStringList &nodes)
{
    QString batch;
    for (int taken = 0; taken < kBatchSize && !nodes.isEmpty(); ++taken)
        batch += nodes.takeLast();
    return batch;
}
} // namespace

SyncOptionsView::SyncOptionsView(SynchronizerV2 &engine, ResponseParser &parser,
                                 std::function<bool()> connectedToNetwork,
                                 std::function<bool()> accountPasswordReadable, QWidget *parent)
    : Screen(kViewTag, parent), m_engine(engine), m_responsesParser(parser),
      m_connectedToNetwork(std::move(connectedToNetwork)), m_accountPasswordReadable(std::move(accountPasswordReadable))
{
    m_headerView = new HeaderView(kViewTag, false, this);
    m_syncViewBox = box(QStringLiteral("syncViewBox"), QStringLiteral("background: #E8E8E8; border: none;"), this);
    m_syncOptionsBox =
        box(QStringLiteral("syncOptionsBox"), QStringLiteral("background: white; border: 1px solid gray;"), this);

    m_syncLabel = new QLabel(Resource::Form_RecipesAndShoppingList(), m_syncViewBox);
    styleLabel(m_syncLabel, arialFont(16, true), Qt::black, Qt::AlignCenter);
    m_progressLabel = new QLabel(m_syncOptionsBox);
    styleLabel(m_progressLabel, arialFont(12, true), Qt::black, Qt::AlignCenter);
    m_progressLabel->setGeometry(flipToQt(50, 0, 300, 24, 200));

    m_syncRecipesButton = scopeButton(Resource::Form_RecipesOnly(), &SyncOptionsView::syncRecipesActionSelector);
    m_syncListsButton = scopeButton(Resource::Form_ShoppingListOnly(), &SyncOptionsView::syncListsActionSelector);
    m_syncAllButton = scopeButton(Resource::Form_RecipesAndShoppingList(), &SyncOptionsView::syncAllActionSelector);
    m_syncRecipesButton->setGeometry(flipToQt(50, 130, 300, 40, 200));
    m_syncListsButton->setGeometry(flipToQt(50, 80, 300, 40, 200));
    m_syncAllButton->setGeometry(flipToQt(50, 30, 300, 40, 200));
    m_syncAllButton->setChecked(true);

    m_syncButton = new QPushButton(Resource::Form_Synchronize(), m_syncViewBox);
    connect(m_syncButton, &QPushButton::clicked, this, &SyncOptionsView::syncActionSelector);

    m_bottomBarView = new BottomBar(QStringLiteral("333333"), QStringLiteral("FFFFFF"), this);

    m_engine.setSyncOption(static_cast<unsigned>(m_syncOption));
    layoutFrames();
}

// Defined here because deleting the modal window controller through its unique_ptr needs the
// complete type.
SyncOptionsView::~SyncOptionsView() = default;

void SyncOptionsView::setStepInterval(int msec)
{
    // Zero or a negative value brings back the default interval.
    g_stepInterval = msec > 0 ? msec : kStepInterval;
}

QPushButton *SyncOptionsView::scopeButton(const QString &title, void (SyncOptionsView::*action)())
{
    auto *button = new QPushButton(title, m_syncOptionsBox);
    button->setCheckable(true);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Positions are worked out in a height that includes the title bar, while flipToQt takes the
// actual height of the parent: boxHeight for children of m_syncViewBox, contentHeight for children
// of this view. Mixing the two would shift a widget vertically.
void SyncOptionsView::layoutFrames()
{
    const double w = width();
    const double contentHeight = height();
    const double h = contentHeight + kTitleBarHeight;
    const double boxHeight = h - kHeaderHeight;
    m_headerView->setGeometry(flipToQt(0, h - kHeaderHeight, w, kHeaderHeight, contentHeight));
    m_syncViewBox->setGeometry(flipToQt(0, 0, w, boxHeight, contentHeight));
    m_syncLabel->setGeometry(flipToQt(w / 2 - 200, h / 2 + 60, 400, 30, boxHeight));
    m_syncOptionsBox->setGeometry(flipToQt(w / 2 - 200, h / 2 - 150, 400, 200, contentHeight));
    m_bottomBarView->setGeometry(flipToQt(0, 0, w, 22, contentHeight));
    m_syncButton->setGeometry(flipToQt(w / 2 + 50, h / 2 - 200, 150, 40, boxHeight));
}

void SyncOptionsView::chooseScope(int scope, const QString &name, QPushButton *button)
{
    m_syncOption = scope;
    m_engine.setSyncOption(static_cast<unsigned>(scope));
    m_syncLabel->setText(name);
    // The click has already toggled its button. Setting all three leaves just the chosen one
    // checked, even if it was checked before and the click had cleared it.
    for (QPushButton *each : {m_syncRecipesButton, m_syncListsButton, m_syncAllButton})
        each->setChecked(each == button);
}

void SyncOptionsView::syncRecipesActionSelector()
{
    chooseScope(SynchronizerV2::kScopeRecipes, Resource::Form_Recipes(), m_syncRecipesButton);
}

void SyncOptionsView::syncListsActionSelector()
{
    chooseScope(SynchronizerV2::kScopeShoppingLists, Resource::Form_ShoppingLists(), m_syncListsButton);
}

void SyncOptionsView::syncAllActionSelector()
{
    chooseScope(SynchronizerV2::kScopeAll, Resource::Form_RecipesAndShoppingList(), m_syncAllButton);
}

// Any scope other than recipes or shopping lists counts as all. The progress bar takes the place
// of this button, and restoreButtons shows it again.
QPushButton *SyncOptionsView::chosenScopeButton() const
{
    if (m_syncOption == static_cast<int>(SynchronizerV2::kScopeRecipes))
        return m_syncRecipesButton;
    if (m_syncOption == static_cast<int>(SynchronizerV2::kScopeShoppingLists))
        return m_syncListsButton;
    return m_syncAllButton;
}

// Scope buttons are locked together with Back and Synchronize because the stages read m_syncOption
// while they run, so it must not change under them.
void SyncOptionsView::setControlsEnabled(bool enabled)
{
    if (m_headerView->backButton())
        m_headerView->backButton()->setEnabled(enabled);
    for (QPushButton *button : {m_syncRecipesButton, m_syncListsButton, m_syncAllButton, m_syncButton})
        button->setEnabled(enabled);
}

void SyncOptionsView::syncActionSelector()
{
    if (m_running)
        return;
    if (m_connectedToNetwork && !m_connectedToNetwork()) {
        showEnding(Resource::Form_InternetConnectionMessage());
        return;
    }
    // A key made without the password would count as a wrong password against the user's account.
    if (m_accountPasswordReadable && !m_accountPasswordReadable()) {
        showEnding(Resource::Form_KeyringUnavailable());
        return;
    }
    setControlsEnabled(false);
    runSyncProcess();
}

// The purchases since the last synchronization are not reset here: the history message carries them,
// and they are settled only once the service's answer to it has been applied.
int SyncOptionsView::synchronize()
{
    // Collecting comes before the total is taken, because the total counts the collected recipe
    // nodes. Shopping lists get their own total when their stage begins.
    m_engine.collectIphoneData();
    m_responsesParser.resetParser();
    // The engine works with this view's parser during the run; finalmessage and failWith detach it
    // again.
    m_engine.setP(&m_responsesParser);
    m_totalSync = static_cast<double>(m_engine.iphoneRecipes().size());
    m_syncDoneSoFar = 0;
    arm(&SyncOptionsView::processIphoneRecipes);
    return 0;
}

// Prepares the run and puts the progress bar where the chosen button was. The response is checked
// last, so if collecting failed, the bar already exists and closing the sheet removes it and shows
// the button again.
void SyncOptionsView::runSyncProcess()
{
    m_running = true;
    synchronize();
    QPushButton *chosen = chosenScopeButton();
    chosen->hide();
    m_progressBar = new QProgressBar(m_syncOptionsBox);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    // The button's frame raised by 10 points, 20 points high.
    const QRect frame = chosen->geometry();
    // QRect::bottom() is y + height - 1, hence the + 1. For a button 40 high the bar starts at y +
    // 10 and is 20 high, which centres it on the button.
    m_progressBar->setGeometry(frame.x(), frame.bottom() + 1 - 10 - 20, frame.width(), 20);
    m_progressBar->show();
    // A failure while collecting ends the run before its first step.
    continueExecution();
}

void SyncOptionsView::arm(Step step)
{
    m_syncTimer.start(g_stepInterval, [this, step] {
        emit stepStarted();
        // A database failure of any step ends the run with its text.
        try {
            (this->*step)();
        } catch (const DatabaseError &error) {
            failWith(error.userText());
        }
    });
}

// Returns true when there is no response yet or the last one succeeded. On false the run has
// already been ended and its message shown, so the caller must return without arming anything.
bool SyncOptionsView::continueExecution()
{
    const auto &response = m_engine.response();
    if (!response || response->success())
        return true;
    errorMessage();
    // Cleared only after errorMessage has read its text. Left in place, it would fail the first
    // check of the next run.
    m_engine.resetResponse();
    return false;
}

// One step of a local stage: the kind's next conflict, else its upload queue, else its next batch of
// collected nodes; with nothing left, done.
void SyncOptionsView::processLocal(bool conflicts, bool queued, QStringList &nodes, const QString &wrapper,
                                   const QString &kind, Step again, const std::function<void()> &done)
{
    // Conflicts and queued uploads are looked at on every pass, so those that turn up after one
    // batch are settled before another is sent.
    if (conflicts) {
        arm(&SyncOptionsView::requestUser);
    } else if (queued) {
        m_engine.synchronizeB();
        if (continueExecution())
            arm(again);
    } else if (!nodes.isEmpty()) {
        // takeBatch shortens the engine's own list, so a node is not sent twice. The reply is
        // applied only if the request succeeded.
        m_engine.synchronizePhase1(QLatin1Char('<') + wrapper + QLatin1Char('>') + takeBatch(nodes) +
                                   QLatin1String("</") + wrapper + QLatin1Char('>'));
        if (!continueExecution())
            return;
        m_engine.processResponsePhase1();
        if (!continueExecution())
            return;
        // The nodes left give the progress: with 12 collected and 7 left after the first batch, 5
        // are done.
        m_syncDoneSoFar = m_totalSync - static_cast<double>(nodes.size());
        updateProgressViews(kind, Resource::Form_Sending());
        arm(again);
    } else if (continueExecution()) {
        done();
    }
}

// Neither local stage looks at the scope; a kind with nothing to send passes straight on to the
// next stage.
void SyncOptionsView::processIphoneRecipes()
{
    processLocal(!m_engine.recipesWithUserRequest().isEmpty(), !m_engine.recipesToUpdateInServer().isEmpty(),
                 m_engine.iphoneRecipes(), QStringLiteral("Recipes"), Resource::Form_Recipes(),
                 &SyncOptionsView::processIphoneRecipes, [this] {
                     // Progress is counted per kind, so the figures start afresh for the shopping
                     // lists.
                     m_totalSync = static_cast<double>(m_engine.iphoneShoppingLists().size());
                     m_syncDoneSoFar = 0;
                     arm(&SyncOptionsView::processIphoneShoppingLists);
                 });
}

void SyncOptionsView::processIphoneShoppingLists()
{
    processLocal(!m_engine.shoppingListsWithUserRequest().isEmpty(),
                 !m_engine.shoppingListsToUpdateInServer().isEmpty(), m_engine.iphoneShoppingLists(),
                 QStringLiteral("ShopLists"), Resource::Form_ShoppingLists(),
                 &SyncOptionsView::processIphoneShoppingLists, [this] { arm(&SyncOptionsView::processServerRecipes); });
}

// One page of the server's records of a kind. The first page tells how many there are in all; a first
// page without records moves on without applying anything.
void SyncOptionsView::processServerPage(unsigned kind, Step again, Step next)
{
    const bool recipes = kind == SynchronizerV2::kScopeRecipes;
    const auto remain = [&] { return recipes ? m_engine.remainRecipes() : m_engine.remainShoppingLists(); };
    const int before = remain();
    if (before == 0) {
        arm(next);
        return;
    }
    m_engine.synchronizeServerPage(kind);
    if (!continueExecution())
        return;
    const auto count =
        static_cast<double>(recipes ? m_responsesParser.recipes().size() : m_responsesParser.shoppingLists().size());
    if (before == -1) {
        m_totalSync = count + remain();
        m_syncDoneSoFar = count;
        if (m_syncDoneSoFar == 0 || m_totalSync == 0) {
            arm(next);
            return;
        }
    } else {
        m_syncDoneSoFar += count;
    }
    // A service that brings more records than its first page announced raises the total, so the count
    // never passes it.
    m_totalSync = std::max(m_totalSync, m_syncDoneSoFar + std::max(remain(), 0));
    m_engine.processResponsePhase1();
    if (!continueExecution())
        return;
    updateProgressViews(recipes ? Resource::Form_Recipes() : Resource::Form_ShoppingLists(),
                        Resource::Form_Receiving());
    arm(again);
}

void SyncOptionsView::processServerRecipes()
{
    if (!continueExecution())
        return;
    // A run for shopping lists only skips the server's recipes.
    if (m_syncOption == static_cast<int>(SynchronizerV2::kScopeShoppingLists)) {
        arm(&SyncOptionsView::processServerShoppingLists);
        return;
    }
    processServerPage(SynchronizerV2::kScopeRecipes, &SyncOptionsView::processServerRecipes,
                      &SyncOptionsView::processServerShoppingLists);
}

void SyncOptionsView::processServerShoppingLists()
{
    if (!continueExecution())
        return;
    // A run for recipes only ends here, without the history exchange.
    if (m_syncOption == static_cast<int>(SynchronizerV2::kScopeRecipes)) {
        finalmessage();
        return;
    }
    processServerPage(SynchronizerV2::kScopeShoppingLists, &SyncOptionsView::processServerShoppingLists,
                      &SyncOptionsView::processItemsHistory);
}

void SyncOptionsView::processItemsHistory()
{
    if (m_syncOption == static_cast<int>(SynchronizerV2::kScopeRecipes)) {
        finalmessage();
        return;
    }
    if (!continueExecution())
        return;
    // The history takes a single request and reply, so no further step is armed and success
    // completes the run.
    m_engine.synchronizeHistory();
    if (!continueExecution())
        return;
    m_engine.processResponsePhase1();
    if (continueExecution())
        finalmessage();
}

void SyncOptionsView::updateProgressViews(const QString &kind, const QString &operation)
{
    m_progressLabel->setText(
        Resource::format(Resource::Form_SendingReceiving(), {operation, QString::number(m_syncDoneSoFar, 'f', 0),
                                                             QString::number(m_totalSync, 'f', 0), kind}));
    // The guard avoids dividing by zero when there is nothing to count. The percentage is cut to a
    // whole number: 5 of 12 shows as 41.
    if (m_progressBar && m_totalSync > 0)
        m_progressBar->setValue(static_cast<int>(100 * m_syncDoneSoFar / m_totalSync));
}

// The record that came first in the reply is the last of its conflict list, and is asked first.
void SyncOptionsView::requestUser()
{
    if (!continueExecution())
        return;
    SynchronizerV2::ConflictQuestion question;
    if (!m_engine.recipesWithUserRequest().isEmpty()) {
        // Kept until the answer arrives: userAction learns from it which record and which kind the
        // answer belongs to. Recipe conflicts are asked before shopping list ones.
        m_currentRecipe = m_engine.recipesWithUserRequest().last();
        question = m_engine.questionFor(*m_currentRecipe);
    } else if (!m_engine.shoppingListsWithUserRequest().isEmpty()) {
        m_currentShoppingList = m_engine.shoppingListsWithUserRequest().last();
        question = m_engine.questionFor(*m_currentShoppingList);
    } else {
        return;
    }
    requestUserAction(question.message, question.option1, question.option2);
}

void SyncOptionsView::requestUserAction(const QString &message, const QString &option1, const QString &option2)
{
    m_modalWindowController = std::make_unique<ModalWindowController>(window(), message, option1, option2,
                                                                      ModalWindowController::kRequestUserTag);
    // No step is armed while the prompt is open, so the run stands still until userAction or
    // cancelSync is called.
    m_modalWindowController->window()->exec();
}

// Applies the answer to the pending record and resumes the local stage of its kind, which asks the
// next conflict if there is one.
void SyncOptionsView::userAction(int buttonTag)
{
    if (m_currentRecipe) {
        // The pending record is taken out before the engine uses it, so a second answer to the
        // same question finds nothing to act on.
        const RecipeData record = *std::exchange(m_currentRecipe, std::nullopt);
        m_engine.answerConflict(record, buttonTag);
        if (continueExecution())
            arm(&SyncOptionsView::processIphoneRecipes);
    } else if (m_currentShoppingList) {
        const ShopListData record = *std::exchange(m_currentShoppingList, std::nullopt);
        m_engine.answerConflict(record, buttonTag);
        if (continueExecution())
            arm(&SyncOptionsView::processIphoneShoppingLists);
    }
}

// Ends a run at the user's wish and does nothing when none is under way. The timer stops first, so
// that an armed step cannot run on data that has been cleaned away.
void SyncOptionsView::cancelSync()
{
    if (!m_running)
        return;
    m_syncTimer.stop();
    m_engine.cleanIphoneData();
    m_engine.endSession();
    cancelMessage();
    // The next run must not start with a response left over from this one.
    m_engine.resetResponse();
    m_currentRecipe.reset();
    m_currentShoppingList.reset();
}

// The successful end: the parser is detached and the session closed before the sheet appears.
void SyncOptionsView::finalmessage()
{
    m_engine.setP(nullptr);
    m_engine.endSession();
    m_progressLabel->clear();
    showEnding(Resource::Form_SynchronizationCompleted());
}

void SyncOptionsView::errorMessage()
{
    // Without a response the sheet's text is empty.
    failWith(m_engine.response() ? m_engine.response()->message() : QString());
}

// The common end for service failures and database errors. A step may already be armed, as when
// collecting fails, so the timer is stopped before the data and the session go.
void SyncOptionsView::failWith(const QString &message)
{
    m_syncTimer.stop();
    m_engine.setP(nullptr);
    m_engine.cleanIphoneData();
    m_engine.endSession();
    m_progressLabel->clear();
    m_currentRecipe.reset();
    m_currentShoppingList.reset();
    showEnding(message);
}

void SyncOptionsView::cancelMessage()
{
    showEnding(Resource::Form_SynchronizationCanceled());
}

// Back and the buttons come back at once; the progress bar goes when the sheet is closed.
void SyncOptionsView::showEnding(const QString &message)
{
    m_running = false;
    setControlsEnabled(true);
    // The sheet may be closed after this view is gone; the guarded pointer then makes the callback
    // do nothing.
    QPointer<SyncOptionsView> self(this);
    Alerts::current().showSheet(window(), Alerts::Style::Warning, message, Resource::Form_OK(), [self] {
        if (self)
            self->restoreButtons();
    });
}

void SyncOptionsView::restoreButtons()
{
    // An ending without a run, such as a missing connection, has no bar to remove and no hidden
    // button to bring back.
    if (!m_progressBar)
        return;
    delete m_progressBar;
    chosenScopeButton()->show();
}

} // namespace mvt
