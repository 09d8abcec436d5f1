/*
 * Builds the menu bar on a real QMainWindow and checks its texts, shortcuts, enabled states and
 * the effect of choosing its items. The application's side is replaced by recorders: a controller
 * that counts update checks and names the current screen, a screen whose ability to print can be
 * switched, and dialogs that answer without opening. Tests find menus and actions by object name,
 * since the texts change with the language. A test sets its language before calling
 * populateMainMenu(), and emits aboutToShow by hand where it needs the effect of opening a menu.
 */
#include "shell/MenuDialogs.h"
#include "shell/MenuPopulator.h"
#include "shell/PrintSettings.h"
#include "shell/RecordingController.h"
#include "shell/Screen.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

using namespace mvt;

namespace {

// Reads printable anew at each canPrint() call, so a test can change the answer while the menu
// stands. Printing only notes the printer's address and produces no output.
class PrintableScreen : public Screen
{
public:
    PrintableScreen() : Screen(5) {}
    bool canPrint() const override { return printable; }
    void print(QPrinter &printer) override { printedOn.append(&printer); }

    bool printable = false;
    QList<QPrinter *> printedOn;
};

// Answers the panels at once and remembers what was asked.
class AnsweringDialogs : public MenuDialogs
{
public:
    // The dialogs ignore the parent window and keep only what the tests compare. Printers are
    // stored by address, to prove that the shared one was passed and not a copy.
    void showAbout(QWidget *, const QString &title, const QString &text) override { abouts.append({title, text}); }
    void runPageLayout(QWidget *, QPrinter &printer) override { pageLayouts.append(&printer); }
    bool runPrintPanel(QWidget *, QPrinter &printer) override
    {
        printPanels.append(&printer);
        return answerPrint;
    }

    QList<QPair<QString, QString>> abouts;
    QList<QPrinter *> pageLayouts;
    QList<QPrinter *> printPanels;
    // True acts as a user who confirms the print panel, false as one who cancels it.
    bool answerPrint = true;
};

// Looks only at direct children of the menu bar. The result is null when no menu has that name,
// and most callers use it without a check.
QMenu *menuNamed(QMainWindow &window, const char *name)
{
    return window.menuBar()->findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Searches the whole tree under the bar, so it finds an action whichever menu owns it. Returns
// null when there is none.
QAction *item(QMainWindow &window, const char *name)
{
    return window.menuBar()->findChild<QAction *>(QLatin1String(name));
}

// Separators have no text worth comparing, so they become a dash and their position is checked
// along with the items.
QStringList titles(const QMenu *menu)
{
    QStringList result;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

class TestMenuPopulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void textsInEachLanguage_data();
    void textsInEachLanguage();
    void shortcutsUseCtrl_data();
    void shortcutsUseCtrl();
    void languageChangesNeverDuplicateMenus();
    void updateItemStartsOneCheckEachTime();
    void printFollowsTheCurrentScreen();
    void pageSetupUsesTheSharedPrintSettings();
    void aboutNamesTheProductAndVersion();
    void editItemsReachTheFocusedField();
    void editItemsFollowWhatTheFocusCanAnswer_data();
    void editItemsFollowWhatTheFocusCanAnswer();
    void hideAndMinimizeMinimiseTheMainWindow();
    void readOnlyTextTakesNeitherPasteNorCut_data();
    void readOnlyTextTakesNeitherPasteNorCut();
    void editKeysFollowAFieldThatChangesMode_data();
    void editKeysFollowAFieldThatChangesMode();
    void printKeyFollowsAScreenThatBecomesCurrent();

private:
    test::RecordingController m_controller;
    AnsweringDialogs m_dialogs;
    // Belongs to m_window as its central widget and is deleted with it.
    PrintableScreen *m_screen = nullptr;
    QMainWindow *m_window = nullptr;
};

void TestMenuPopulator::init()
{
    // Assigning fresh objects clears the recorded calls and restores the default answers. The
    // members keep their addresses, which are what gets registered below.
    m_controller = test::RecordingController();
    m_dialogs = AnsweringDialogs();
    m_window = new QMainWindow;
    m_screen = new PrintableScreen;
    // The window takes ownership of the screen here, so cleanup() deletes only the window.
    m_window->setCentralWidget(m_screen);
    m_controller.screen = m_screen;
    ShellController::setInstance(&m_controller);
    MenuDialogs::setInstance(&m_dialogs);
    Resource::setLanguage(QStringLiteral("en"));
}

void TestMenuPopulator::cleanup()
{
    // The window and its screen go first, while the controller and the dialogs are still
    // registered. The pointers to them get new values in the next init().
    delete m_window;
    ShellController::setInstance(nullptr);
    MenuDialogs::setInstance(nullptr);
    Resource::setLanguage(QStringLiteral("en"));
}

// Each list names the entries of one menu from top to bottom, with a dash for a separator as
// titles() writes it. The first menu carries the product name in all three languages.
void TestMenuPopulator::textsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<QStringList>("application");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("edit");
    QTest::addColumn<QStringList>("window");
    QTest::newRow("english")
        << "en" << QStringList{"Morvantelo", "File", "Edit", "Window"}
        << QStringList{"About Morvantelo", "Check for updates", "-", "Hide Morvantelo", "-", "Quit"}
        << QStringList{"Page Setup", "Print"} << QStringList{"Cut", "Copy", "Paste", "Select all"}
        << QStringList{"Minimize", "Zoom", "-", "Bring All to Front"};
    QTest::newRow("spanish")
        << "es" << QStringList{"Morvantelo", "Archivo", "Editar", "Ventana"}
        << QStringList{"Acerca de Morvantelo", "Buscar actualizaciones", "-", "Ocultar Morvantelo", "-", "Salir"}
        << QStringList{"Connfigurar Página", "Imprimir"} << QStringList{"Cortar", "Copiar", "Pegar", "Seleccionar todo"}
        << QStringList{"Minimizar", "Acercar", "-", "Traer Todo al Frente"};
    QTest::newRow("portuguese")
        << "pt" << QStringList{"Morvantelo", "Arquivo", "Editar", "Janela"}
        << QStringList{"O que é Morvantelo", "Buscar atualizações", "-", "Esconder Morvantelo", "-", "Salir"}
        << QStringList{"Configurar a Página", "Imprimir"}
        << QStringList{"Recortar", "Copiar", "Colar", "Selecionar tudo"}
        << QStringList{"Minimizar", "Aproximar", "-", "Trazer Tudo á Frente"};
}

void TestMenuPopulator::textsInEachLanguage()
{
    QFETCH(QString, language);
    // Must come before the menus are built, because populateMainMenu() is what puts the texts of
    // the current language on the bar.
    Resource::setLanguage(language);
    MenuPopulator::populateMainMenu(m_window);
    QStringList bar;
    const QList<QAction *> menus = m_window->menuBar()->actions();
    for (const QAction *menu : menus)
        bar.append(menu->text());
    // QTEST compares with the column of that name in the current row, so the expected lists need
    // no fetching.
    QTEST(bar, "bar");
    QTEST(titles(menuNamed(*m_window, "applicationMenu")), "application");
    QTEST(titles(menuNamed(*m_window, "fileMenu")), "file");
    QTEST(titles(menuNamed(*m_window, "editMenu")), "edit");
    QTEST(titles(menuNamed(*m_window, "windowMenu")), "window");
}

// An empty key sequence means that the item must have no shortcut at all, which is checked like
// the others.
void TestMenuPopulator::shortcutsUseCtrl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("about") << "about" << QKeySequence();
    QTest::newRow("check for updates") << "checkForUpdates" << QKeySequence();
    QTest::newRow("hide") << "hide" << QKeySequence(QStringLiteral("Ctrl+H"));
    QTest::newRow("quit") << "quit" << QKeySequence(QStringLiteral("Ctrl+Q"));
    QTest::newRow("page setup") << "pageSetup" << QKeySequence(QStringLiteral("Ctrl+Shift+P"));
    QTest::newRow("print") << "print" << QKeySequence(QStringLiteral("Ctrl+P"));
    QTest::newRow("cut") << "cut" << QKeySequence(QStringLiteral("Ctrl+X"));
    QTest::newRow("copy") << "copy" << QKeySequence(QStringLiteral("Ctrl+C"));
    QTest::newRow("paste") << "paste" << QKeySequence(QStringLiteral("Ctrl+V"));
    QTest::newRow("select all") << "selectAll" << QKeySequence(QStringLiteral("Ctrl+A"));
    QTest::newRow("minimize") << "minimize" << QKeySequence(QStringLiteral("Ctrl+M"));
    QTest::newRow("zoom") << "zoom" << QKeySequence();
    QTest::newRow("bring all to front") << "bringAllToFront" << QKeySequence();
}

void TestMenuPopulator::shortcutsUseCtrl()
{
    QFETCH(QString, name);
    QFETCH(QKeySequence, key);
    // The same window is filled three times, so the keys must also survive a rebuild, not only the
    // first build.
    for (const char *language : {"en", "es", "pt"}) {
        Resource::setLanguage(QLatin1String(language));
        MenuPopulator::populateMainMenu(m_window);
        // Looked up again after each rebuild, so the check is made on the action of the current
        // bar.
        const QAction *action = item(*m_window, name.toLatin1().constData());
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->shortcut(), key);
    }
}

void TestMenuPopulator::languageChangesNeverDuplicateMenus()
{
    MenuPopulator::populateMainMenu(m_window);
    Resource::setLanguage(QStringLiteral("es"));
    MenuPopulator::populateMainMenu(m_window);
    Resource::setLanguage(QStringLiteral("pt"));
    MenuPopulator::populateMainMenu(m_window);

    QMenuBar *bar = m_window->menuBar();
    QCOMPARE(bar->actions().size(), 4);
    // Counts the menu objects as well as the bar's entries: a menu taken off the bar but still
    // kept as its child would leave four entries and more than four objects.
    QCOMPARE(bar->findChildren<QMenu *>().size(), 4);
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("Arquivo"));
    // A second action of this name would mean that an earlier build left its items behind.
    QCOMPARE(bar->findChildren<QAction *>(QStringLiteral("print")).size(), 1);
    QCOMPARE(titles(menuNamed(*m_window, "editMenu")).size(), 4);
}

void TestMenuPopulator::updateItemStartsOneCheckEachTime()
{
    MenuPopulator::populateMainMenu(m_window);
    item(*m_window, "checkForUpdates")->trigger();
    item(*m_window, "checkForUpdates")->trigger();
    // Choosing the item twice must give exactly two checks, so neither choice is swallowed or
    // doubled.
    QCOMPARE(m_controller.updateChecks, 2);
    // A rebuilt bar still reaches the check exactly once per choice.
    MenuPopulator::populateMainMenu(m_window);
    // If the earlier build were still connected, this one choice would count more than once and
    // the total would pass 3.
    item(*m_window, "checkForUpdates")->trigger();
    QCOMPARE(m_controller.updateChecks, 3);
}

void TestMenuPopulator::printFollowsTheCurrentScreen()
{
    MenuPopulator::populateMainMenu(m_window);
    QAction *print = item(*m_window, "print");
    QVERIFY(!print->isEnabled());
    // Triggered although it is switched off: the print panel still must not come up.
    print->trigger();
    QVERIFY(m_dialogs.printPanels.isEmpty());

    m_screen->printable = true;
    // Stands for the user opening the File menu, at which point the item takes its state from the
    // current screen.
    emit menuNamed(*m_window, "fileMenu")->aboutToShow();
    QVERIFY(print->isEnabled());
    print->trigger();
    QCOMPARE(m_dialogs.printPanels.size(), 1);
    QCOMPARE(m_screen->printedOn.size(), 1);
    // The screen must print on the same printer object that page setup changes, or the chosen
    // layout would have no effect.
    QCOMPARE(m_screen->printedOn.first(), &PrintSettings::sharedPrinter());

    // Cancelling the print panel prints nothing.
    m_dialogs.answerPrint = false;
    print->trigger();
    // The panel was shown a second time, but the count of prints stays at 1 because the answer was
    // no.
    QCOMPARE(m_dialogs.printPanels.size(), 2);
    QCOMPARE(m_screen->printedOn.size(), 1);

    // A screen that cannot print switches the item off again.
    m_screen->printable = false;
    emit menuNamed(*m_window, "fileMenu")->aboutToShow();
    QVERIFY(!print->isEnabled());
    // Having no current screen at all counts as a screen that cannot print.
    m_controller.screen = nullptr;
    emit menuNamed(*m_window, "fileMenu")->aboutToShow();
    QVERIFY(!print->isEnabled());
}

void TestMenuPopulator::pageSetupUsesTheSharedPrintSettings()
{
    MenuPopulator::populateMainMenu(m_window);
    item(*m_window, "pageSetup")->trigger();
    QCOMPARE(m_dialogs.pageLayouts.size(), 1);
    QPrinter *printer = m_dialogs.pageLayouts.first();
    // Compares addresses, so a copy with equal settings would not pass.
    QCOMPARE(printer, &PrintSettings::sharedPrinter());
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Point);
    // The shared printer starts with 50 points on all four sides. Nothing in this test sets them,
    // as the replaced dialog leaves the printer alone.
    QCOMPARE(margins, QMarginsF(50, 50, 50, 50));
}

void TestMenuPopulator::aboutNamesTheProductAndVersion()
{
    Resource::setLanguage(QStringLiteral("es"));
    MenuPopulator::populateMainMenu(m_window);
    item(*m_window, "about")->trigger();
    QCOMPARE(m_dialogs.abouts.size(), 1);
    // The first of the pair is the panel's title, which follows the language. The second is its
    // text, checked only for the product name and the version.
    QCOMPARE(m_dialogs.abouts.first().first, QStringLiteral("Acerca de Morvantelo"));
    QVERIFY(m_dialogs.abouts.first().second.contains(QStringLiteral("Morvantelo")));
    QVERIFY(m_dialogs.abouts.first().second.contains(QStringLiteral("1.2.2")));
}

void TestMenuPopulator::editItemsReachTheFocusedField()
{
    auto *field = new QLineEdit(m_screen);
    field->setText(QStringLiteral("Tomato soup"));
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    // A widget gets the application's focus only in an active window, and the edit items act on
    // the focused widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // The steps build on each other. Select all marks the text, copy leaves the mark in place, cut
    // uses it to empty the field, and the two pastes then put the text in twice, which shows that
    // one choice pastes once.
    item(*m_window, "selectAll")->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("Tomato soup"));
    item(*m_window, "copy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Tomato soup"));
    item(*m_window, "cut")->trigger();
    QCOMPARE(field->text(), QString());
    item(*m_window, "paste")->trigger();
    item(*m_window, "paste")->trigger();
    QCOMPARE(field->text(), QStringLiteral("Tomato soupTomato soup"));

    emit menuNamed(*m_window, "editMenu")->aboutToShow();
    QVERIFY(item(*m_window, "cut")->isEnabled());
    // With nothing focused there is no text to cut from, so the next opening of the menu must
    // switch the item off.
    field->clearFocus();
    emit menuNamed(*m_window, "editMenu")->aboutToShow();
    QVERIFY(!item(*m_window, "cut")->isEnabled());
}

// Cut, copy and paste share one column because they are expected to agree in these rows. Select
// all has its own, since a table that allows many selected rows can answer it without being a text
// field.
void TestMenuPopulator::editItemsFollowWhatTheFocusCanAnswer_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("textItems");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("nothing focused") << "none" << false << false;
    QTest::newRow("text field") << "field" << true << true;
    QTest::newRow("table of one selected row") << "single table" << false << false;
    QTest::newRow("table of many selected rows") << "extended table" << false << true;
    QTest::newRow("button") << "button" << false << false;
}

void TestMenuPopulator::editItemsFollowWhatTheFocusCanAnswer()
{
    QFETCH(QString, focus);
    QFETCH(bool, textItems);
    QFETCH(bool, selectAll);
    QWidget *focused = nullptr;
    if (focus == QLatin1String("field")) {
        focused = new QLineEdit(m_screen);
    } else if (focus.endsWith(QLatin1String("table"))) {
        // The row's text carries the choice: its ending asks for a table and its beginning sets
        // the selection mode.
        auto *table = new QTableWidget(3, 1, m_screen);
        table->setSelectionMode(focus.startsWith(QLatin1String("single")) ? QAbstractItemView::SingleSelection
                                                                          : QAbstractItemView::ExtendedSelection);
        focused = table;
    } else if (focus == QLatin1String("button")) {
        focused = new QPushButton(m_screen);
        // A push button's default focus policy depends on the platform's style, so it is fixed
        // here to make the row behave alike everywhere.
        focused->setFocusPolicy(Qt::StrongFocus);
    }
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    if (focused) {
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
    } else if (QWidget *current = QApplication::focusWidget()) {
        // Showing the window may have given the focus to some widget, which would spoil the row
        // that wants none.
        current->clearFocus();
    }
    // The shortcuts follow the focus before the menu is ever opened.
    for (const char *name : {"cut", "copy", "paste"})
        QVERIFY2(item(*m_window, name)->isEnabled() == textItems, name);
    QCOMPARE(item(*m_window, "selectAll")->isEnabled(), selectAll);
    // Opening the menu computes the state again, and it must agree with the one the focus change
    // had already set.
    emit menuNamed(*m_window, "editMenu")->aboutToShow();
    QCOMPARE(item(*m_window, "selectAll")->isEnabled(), selectAll);
}

void TestMenuPopulator::hideAndMinimizeMinimiseTheMainWindow()
{
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    item(*m_window, "hide")->trigger();
    // The window system may apply a change of state later, so these checks wait for it instead of
    // reading it once.
    QTRY_VERIFY(m_window->isMinimized());
    // Needed before the next steps: with the window still minimised, the last check would hold
    // even if the minimize item did nothing.
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMinimized());
    item(*m_window, "zoom")->trigger();
    QTRY_VERIFY(m_window->isMaximized());
    // Zoom works as a switch, so the second choice takes the maximised window back.
    item(*m_window, "zoom")->trigger();
    QTRY_VERIFY(!m_window->isMaximized());
    item(*m_window, "minimize")->trigger();
    QTRY_VERIFY(m_window->isMinimized());
}

namespace {

// A kind other than "plain" or "rich" gives a line edit, which is how the rows named "line" get
// theirs. The parent owns the widget.
QWidget *textWidget(const QString &kind, QWidget *parent)
{
    if (kind == QLatin1String("plain"))
        return new QPlainTextEdit(QStringLiteral("Lentil soup"), parent);
    if (kind == QLatin1String("rich"))
        return new QTextEdit(QStringLiteral("Lentil soup"), parent);
    return new QLineEdit(QStringLiteral("Lentil soup"), parent);
}

// The three classes share no base with a common way to read their text, so each is tried in turn.
// The widget must come from textWidget(), because the last cast is used without a check.
QString textOf(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->toPlainText();
    return qobject_cast<const QLineEdit *>(widget)->text();
}

void setReadOnly(QWidget *widget, bool readOnly)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setReadOnly(readOnly);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->setReadOnly(readOnly);
    else
        qobject_cast<QLineEdit *>(widget)->setReadOnly(readOnly);
}

// Puts the cursor behind the text so that a paste appends to it. The false for the line edit moves
// the cursor without selecting.
void moveToEnd(QWidget *widget)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->moveCursor(QTextCursor::End);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->moveCursor(QTextCursor::End);
    else
        qobject_cast<QLineEdit *>(widget)->end(false);
}

} // namespace

void TestMenuPopulator::readOnlyTextTakesNeitherPasteNorCut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only field") << "line";
    QTest::newRow("read-only plain text view") << "plain";
    QTest::newRow("read-only text view") << "rich";
}

// Copy and Select All stay; Cut and Paste are off, by key and by menu, and change nothing.
void TestMenuPopulator::readOnlyTextTakesNeitherPasteNorCut()
{
    QFETCH(QString, kind);
    QWidget *text = textWidget(kind, m_screen);
    // Set before the menu is built and the focus arrives, so the items meet a read-only widget
    // from the start.
    setReadOnly(text, true);
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    text->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), text);

    // Selecting everything first gives cut something to remove, so unchanged text proves that the
    // key did nothing.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(textOf(text), QStringLiteral("Lentil soup"));
    // This differs from the widget's text for two reasons: a paste that got through would be
    // visible, and the copy below must replace it to pass.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(textOf(text), QStringLiteral("Lentil soup"));
    // Copies the selection made by Ctrl+A above, which has to outlast the paste, Delete and
    // Backspace keys in between.
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Lentil soup"));

    emit menuNamed(*m_window, "editMenu")->aboutToShow();
    QVERIFY(!item(*m_window, "cut")->isEnabled());
    QVERIFY(!item(*m_window, "paste")->isEnabled());
    QVERIFY(item(*m_window, "copy")->isEnabled());
    QVERIFY(item(*m_window, "selectAll")->isEnabled());
    // Choosing the switched-off items directly must not change the text either.
    item(*m_window, "paste")->trigger();
    item(*m_window, "cut")->trigger();
    QCOMPARE(textOf(text), QStringLiteral("Lentil soup"));
}

// The editable column is the mode after the switch. A widget made editable ends with the
// clipboard's text appended, one made read-only keeps its own.
void TestMenuPopulator::editKeysFollowAFieldThatChangesMode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field made editable") << "line" << true << "Lentil souppasted";
    QTest::newRow("field made read-only") << "line" << false << "Lentil soup";
    QTest::newRow("text view made editable") << "plain" << true << "Lentil souppasted";
    QTest::newRow("text view made read-only") << "plain" << false << "Lentil soup";
}

// A screen switches its fields between showing and editing without moving the focus; the menu's
// Paste, and its key, follow the switch.
void TestMenuPopulator::editKeysFollowAFieldThatChangesMode()
{
    QFETCH(QString, kind);
    QFETCH(bool, editable);
    QFETCH(QString, expected);
    QWidget *text = textWidget(kind, m_screen);
    // Starts in the mode opposite to the one under test: editable being true makes the widget
    // read-only here, and the call further down turns it round.
    setReadOnly(text, editable);
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    text->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), text);
    // Done before the switch, so that the pasted word lands at the end as the expected text has
    // it.
    moveToEnd(text);

    setReadOnly(text, !editable);
    // Neither the focus has moved nor has the menu been opened since the switch, so the item must
    // have noticed the change of mode itself.
    QCOMPARE(item(*m_window, "paste")->isEnabled(), editable);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    item(*m_window, "paste")->trigger();
    QCOMPARE(textOf(text), expected);
}

// A screen that prints becoming current, with no change of focus: its key works at once.
void TestMenuPopulator::printKeyFollowsAScreenThatBecomesCurrent()
{
    MenuPopulator::populateMainMenu(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The screen cannot print yet, so the key must not bring up the panel.
    QTest::keyClick(m_window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(m_dialogs.printPanels.isEmpty());

    // Only the flag changes: no signal is sent and no menu is opened, so the next key press has to
    // find the new answer without help.
    m_screen->printable = true;
    QTest::keyClick(m_window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_dialogs.printPanels.size(), 1);
    QCOMPARE(m_screen->printedOn.size(), 1);

    m_screen->printable = false;
    QTest::keyClick(m_window, Qt::Key_P, Qt::ControlModifier);
    // The count stays at 1, so the key also stops working as soon as the screen can no longer
    // print.
    QCOMPARE(m_dialogs.printPanels.size(), 1);
}

QTEST_MAIN(TestMenuPopulator)
#include "test_menupopulator.moc"
