#pragma once

#include "platform/ModalSafeTimer.h"
#include "shell/Screen.h"
#include "store/RecipeData.h"
#include "store/ShopListData.h"

#include <QPointer>
#include <QProgressBar>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace mvt {

class BottomBar;
class HeaderView;
class ModalWindowController;
class ResponseParser;
class SynchronizerV2;

// The synchronization screen (view tag 3): the user picks the scope and presses Synchronize; the run
// is a chain of one-shot steps on the main thread, each doing at most one exchange with the service or
// one question to the user, with the progress as a bar and a text. Every run ends with a sheet:
// completed, failed (with the reply's or the database's text) or cancelled. The screen cannot be left
// while a run goes on.
class SyncOptionsView : public Screen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 3;
    // The time between two steps of a run.
    static constexpr int kStepInterval = 500;

    // accountPasswordReadable answers false while the keyring holding the account's password cannot be
    // read: no run starts then, since every call carries the account key.
    SyncOptionsView(SynchronizerV2 &engine, ResponseParser &parser, std::function<bool()> connectedToNetwork,
                    std::function<bool()> accountPasswordReadable = {}, QWidget *parent = nullptr);
    ~SyncOptionsView() override;

    // Tests shorten the steps; 0 or less goes back to kStepInterval.
    static void setStepInterval(int msec);

    void userAction(int buttonTag) override;
    void cancelSync() override;

    HeaderView *headerView() const { return m_headerView; }
    QPushButton *syncRecipesButton() const { return m_syncRecipesButton; }
    QPushButton *syncListsButton() const { return m_syncListsButton; }
    QPushButton *syncAllButton() const { return m_syncAllButton; }
    QPushButton *syncButton() const { return m_syncButton; }
    QLabel *syncLabel() const { return m_syncLabel; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QFrame *syncOptionsBox() const { return m_syncOptionsBox; }
    int syncOption() const { return m_syncOption; }
    bool running() const { return m_running; }

signals:
    // A step of the run begins (one exchange with the service at most, or one question).
    void stepStarted();

public slots:
    void syncRecipesActionSelector();
    void syncListsActionSelector();
    void syncAllActionSelector();
    void syncActionSelector();

protected:
    void layoutFrames() override;

private:
    QPushButton *scopeButton(const QString &title, void (SyncOptionsView::*action)());
    void chooseScope(int scope, const QString &name, QPushButton *button);
    QPushButton *chosenScopeButton() const;
    void setControlsEnabled(bool enabled);

    int synchronize();
    void runSyncProcess();
    using Step = void (SyncOptionsView::*)();
    // Arms the one timer of the chain; step runs at the next tick.
    void arm(Step step);
    void processLocal(bool conflicts, bool queued, QStringList &nodes, const QString &wrapper, const QString &kind,
                      Step again, const std::function<void()> &done);
    // kind: SynchronizerV2::kScopeRecipes or kScopeShoppingLists.
    void processServerPage(unsigned kind, Step again, Step next);
    void processIphoneRecipes();
    void processIphoneShoppingLists();
    void processServerRecipes();
    void processServerShoppingLists();
    void processItemsHistory();
    void requestUser();
    void requestUserAction(const QString &message, const QString &option1, const QString &option2);
    bool continueExecution();
    void updateProgressViews(const QString &kind, const QString &operation);

    void finalmessage();
    void errorMessage();
    void failWith(const QString &message);
    void cancelMessage();
    void showEnding(const QString &message);
    void restoreButtons();

    SynchronizerV2 &m_engine;
    ResponseParser &m_responsesParser;
    std::function<bool()> m_connectedToNetwork;
    std::function<bool()> m_accountPasswordReadable;

    HeaderView *m_headerView = nullptr;
    QFrame *m_syncViewBox = nullptr;
    QFrame *m_syncOptionsBox = nullptr;
    BottomBar *m_bottomBarView = nullptr;
    QPushButton *m_syncRecipesButton = nullptr;
    QPushButton *m_syncListsButton = nullptr;
    QPushButton *m_syncAllButton = nullptr;
    QPushButton *m_syncButton = nullptr;
    QLabel *m_syncLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPointer<QProgressBar> m_progressBar;

    int m_syncOption = 0;
    double m_totalSync = 0;
    double m_syncDoneSoFar = 0;
    bool m_running = false;
    ModalSafeTimer m_syncTimer;
    std::optional<RecipeData> m_currentRecipe;
    std::optional<ShopListData> m_currentShoppingList;
    std::unique_ptr<ModalWindowController> m_modalWindowController;
};

} // namespace mvt
