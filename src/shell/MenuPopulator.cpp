/*
 * Fills the menu bar with four menus and connects their items to the window, the current screen or
 * the focused widget. Targets are looked up when an item is triggered, not when the menu is built,
 * so the items follow changes of screen and focus. The print and edit items also have validator
 * rules, and their handlers repeat the same checks before acting. The actions, validators and most
 * connections belong to their menu and go away with it when the bar is rebuilt.
 */
#include "shell/MenuPopulator.h"

#include "shell/MenuDialogs.h"
#include "shell/MenuItemValidator.h"
#include "shell/PrintSettings.h"
#include "shell/Screen.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <optional>

namespace mvt {

namespace {

// Menu titles treat "&" as a mnemonic marker; catalogue texts are shown as they are.
QString menuText(QString text)
{
    // "Salt & Pepper" becomes "Salt && Pepper", which a menu draws with a single "&".
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The object name stays the same in every language, so an item can be found without its title. An
// empty key sequence leaves the item without a shortcut.
QAction *addItem(QMenu *menu, const char *name, const QString &title, const QKeySequence &key = QKeySequence())
{
    QAction *action = menu->addAction(menuText(title));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // Otherwise Qt may guess a role from the title and move the item to another menu on macOS.
    action->setMenuRole(QAction::NoRole);
    return action;
}

// Null when there is no controller, so callers must check the result.
Screen *currentScreen()
{
    ShellController *controller = ShellController::instance();
    return controller ? controller->currentScreen() : nullptr;
}

bool currentScreenCanPrint()
{
    const Screen *screen = currentScreen();
    return screen && screen->canPrint();
}

// The active window may be a dialog; the main window stands in when none of the program's windows
// is active.
QWidget *keyWindow(QMainWindow *window)
{
    QWidget *active = QApplication::activeWindow();
    return active ? active : window;
}

// Both canAnswer and sendEditAction switch over these values, so a new one needs a case in each.
enum class EditAction
{
    Cut,
    Copy,
    Paste,
    SelectAll
};

// Whether the focused widget holds text, and whether that text takes edits: read-only text may be
// copied and selected but never cut or pasted into, whatever the widget's own cut() and paste() do.
std::optional<bool> focusedTextIsEditable()
{
    QWidget *focus = QApplication::focusWidget();
    if (const auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<QTextEdit *>(focus))
        return !rich->isReadOnly();
    // No value means that the focus is not on text or that nothing has it, which differs from
    // false, meaning read-only text.
    return std::nullopt;
}

bool focusHoldsText()
{
    return focusedTextIsEditable().has_value();
}

bool focusTakesEdits()
{
    // A missing value counts as no, so cut and paste are refused both for read-only text and for
    // other widgets.
    return focusedTextIsEditable().value_or(false);
}

// A table selects all of its rows only when it allows more than one to be selected.
bool focusSelectsAll()
{
    if (focusHoldsText())
        return true;
    // The cast gives null for a null focus or another kind of widget, and the answer is then
    // false.
    const auto *view = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
    return view && view->selectionMode() != QAbstractItemView::SingleSelection &&
           view->selectionMode() != QAbstractItemView::NoSelection;
}

// Serves both as the rule that enables an item and as the check before its action runs, so the two
// agree.
bool canAnswer(EditAction action)
{
    switch (action) {
    case EditAction::Cut:
    case EditAction::Paste:
        return focusTakesEdits();
    case EditAction::Copy:
        return focusHoldsText();
    case EditAction::SelectAll:
        return focusSelectsAll();
    }
    // Reached only by a value outside the enumeration.
    return false;
}

// The edit items act on whatever text widget has the focus, as the responder chain did.
void sendEditAction(EditAction action)
{
    // Asked again here because the focus may have changed since the item was last validated.
    if (!canAnswer(action))
        return;
    QWidget *focus = QApplication::focusWidget();
    // The three text classes share no base class that declares these four methods, so the generic
    // lambda is compiled once for each of them.
    auto apply = [action](auto *editor) {
        switch (action) {
        case EditAction::Cut:
            editor->cut();
            break;
        case EditAction::Copy:
            editor->copy();
            break;
        case EditAction::Paste:
            editor->paste();
            break;
        case EditAction::SelectAll:
            editor->selectAll();
            break;
        }
    };
    // The last branch, for item views, needs no switch: canAnswer lets a widget without text
    // through only for SelectAll.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        apply(line);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        apply(plain);
    else if (auto *rich = qobject_cast<QTextEdit *>(focus))
        apply(rich);
    else if (auto *view = qobject_cast<QAbstractItemView *>(focus))
        view->selectAll();
}

} // namespace

QString MenuPopulator::productName()
{
    return QStringLiteral("Morvantelo");
}

// Can be called again at any time to rebuild the bar. Deleting the old menus also deletes their
// actions and validators, so no earlier rule or handler stays active.
void MenuPopulator::populateMainMenu(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    bar->clear();
    // clear() only takes the menus off the bar; they are its children and would pile up.
    qDeleteAll(bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));

    QMenu *application = bar->addMenu(menuText(productName()));
    application->setObjectName(QStringLiteral("applicationMenu"));
    populateApplicationMenu(application, window);

    QMenu *file = bar->addMenu(menuText(Resource::Form_File()));
    file->setObjectName(QStringLiteral("fileMenu"));
    populateFileMenu(file, window);

    QMenu *edit = bar->addMenu(menuText(Resource::Form_Edit()));
    edit->setObjectName(QStringLiteral("editMenu"));
    populateEditMenu(edit);

    QMenu *windowMenu = bar->addMenu(menuText(Resource::Form_Window()));
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    populateWindowMenu(windowMenu, window);
}

void MenuPopulator::populateApplicationMenu(QMenu *menu, QMainWindow *window)
{
    // Both placeholders are filled in order, the catalogue word first and the product name second.
    // The finished title is captured by the handler and also heads the panel, so it changes
    // language only when the menu is rebuilt.
    const QString aboutTitle = Resource::format(QStringLiteral("%@ %@"), {Resource::Form_About(), productName()});
    QObject::connect(addItem(menu, "about", aboutTitle), &QAction::triggered, menu, [window, aboutTitle] {
        ShellController *controller = ShellController::instance();
        // Without a controller the version comes from the application object.
        const QString version = controller ? controller->appVersion() : QCoreApplication::applicationVersion();
        MenuDialogs::instance().showAbout(window, aboutTitle, QStringLiteral("%1 %2").arg(productName(), version));
    });

    QObject::connect(addItem(menu, "checkForUpdates", Resource::Form_CheckForUpdates()), &QAction::triggered, menu, [] {
        if (ShellController *controller = ShellController::instance())
            controller->checkForUpdates();
    });
    menu->addSeparator();

    // Hide Others and Show All have nothing to act on under a window manager; Hide minimises.
    const QString hideTitle = Resource::format(QStringLiteral("%@ %@"), {Resource::Form_Hide(), productName()});
    // Here the window itself is the receiver, so the connection ends when either the window or the
    // action is destroyed.
    QObject::connect(addItem(menu, "hide", hideTitle, QKeySequence(Qt::CTRL | Qt::Key_H)), &QAction::triggered, window,
                     &QWidget::showMinimized);
    menu->addSeparator();

    QObject::connect(addItem(menu, "quit", Resource::Form_Quit(), QKeySequence(Qt::CTRL | Qt::Key_Q)),
                     &QAction::triggered, menu, [] { QCoreApplication::quit(); });
}

void MenuPopulator::populateFileMenu(QMenu *menu, QMainWindow *window)
{
    // Works on the shared printer, so what the user accepts here is what a later print starts
    // from. The item has no rule and stays enabled.
    QObject::connect(
        addItem(menu, "pageSetup", Resource::Form_PageSetup(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
        &QAction::triggered, menu,
        [window] { MenuDialogs::instance().runPageLayout(window, PrintSettings::sharedPrinter()); });

    QAction *print = addItem(menu, "print", Resource::Form_Print(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QObject::connect(print, &QAction::triggered, menu, [window] {
        Screen *screen = currentScreen();
        // The screen may have changed since the last validation, so it is looked up and asked
        // again.
        if (!screen || !screen->canPrint())
            return;
        // Puts the 50-point margins back before the panel opens; the printer's other settings are
        // kept. Cancelling the panel prints nothing, but the margins stay as set here.
        QPrinter &printer = PrintSettings::preparedPrinter();
        if (MenuDialogs::instance().runPrintPanel(window, printer))
            screen->print(printer);
    });
    // A child of the menu, so it needs no deletion of its own.
    auto *validator = new MenuItemValidator(menu);
    validator->addRule(print, currentScreenCanPrint);
}

void MenuPopulator::populateEditMenu(QMenu *menu)
{
    // Each entry gives an item's object name, title, shortcut and command; the order here is the
    // order in the menu.
    const struct
    {
        const char *name;
        QString title;
        QKeySequence key;
        EditAction action;
    } items[] = {
        {"cut", Resource::Form_Cut(), QKeySequence(Qt::CTRL | Qt::Key_X), EditAction::Cut},
        {"copy", Resource::Form_Copy(), QKeySequence(Qt::CTRL | Qt::Key_C), EditAction::Copy},
        {"paste", Resource::Form_Paste(), QKeySequence(Qt::CTRL | Qt::Key_V), EditAction::Paste},
        {"selectAll", Resource::Form_SelectAll(), QKeySequence(Qt::CTRL | Qt::Key_A), EditAction::SelectAll},
    };
    auto *validator = new MenuItemValidator(menu);
    for (const auto &item : items) {
        QAction *action = addItem(menu, item.name, item.title, item.key);
        // Copied for the lambdas, which run long after this local table is gone; capturing item by
        // reference would leave them with a dangling reference.
        const EditAction kind = item.action;
        QObject::connect(action, &QAction::triggered, menu, [kind] { sendEditAction(kind); });
        validator->addRule(action, [kind] { return canAnswer(kind); });
    }
}

void MenuPopulator::populateWindowMenu(QMenu *menu, QMainWindow *window)
{
    // Acts on the active window, so an open dialog is minimized instead of the main window.
    QObject::connect(addItem(menu, "minimize", Resource::Form_Minimize(), QKeySequence(Qt::CTRL | Qt::Key_M)),
                     &QAction::triggered, menu, [window] { keyWindow(window)->showMinimized(); });
    QObject::connect(addItem(menu, "zoom", Resource::Form_Zoom()), &QAction::triggered, menu, [window] {
        QWidget *target = keyWindow(window);
        // Zoom toggles: a maximized window returns to its normal size, any other is maximized.
        if (target->isMaximized())
            target->showNormal();
        else
            target->showMaximized();
    });
    menu->addSeparator();
    QObject::connect(addItem(menu, "bringAllToFront", Resource::Form_BringFront()), &QAction::triggered, menu,
                     [window] {
                         // The list also holds hidden top-level widgets, which are skipped along
                         // with minimized windows.
                         const QList<QWidget *> windows = QApplication::topLevelWidgets();
                         for (QWidget *top : windows) {
                             if (top->isVisible() && !top->isMinimized())
                                 top->raise();
                         }
                         // Raised after the others, so the main window ends in front of them, and
                         // then activated to take the keyboard.
                         window->raise();
                         window->activateWindow();
                     });
}

} // namespace mvt
