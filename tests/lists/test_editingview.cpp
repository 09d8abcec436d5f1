/*
 * Exercises the editing popover in its four modes: new items, one item, list name and comments.
 * open() stores a list "Market", shows its detail screen and clicks the control that belongs to
 * the mode; the tests then type, confirm or cancel, and compare the stored rows, the screen and
 * the alerts recorded in m_dialogs. Popover rows count down from 6 at the top to 1 at the bottom,
 * and the modes for one item and for the list name use row 1. m_detail is set by open(), which
 * therefore has to come first.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/CommentsTextView.h"
#include "lists/EditingView.h"
#include "lists/ShoppListView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/CustomTextFieldFormatter.h"
#include "shell/ListTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

// The editing popover of the list detail screen, opened and answered as a user does.
class TestEditingView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void quantityWithoutNameStopsEverything();
    void newItems_data();
    void newItems();
    void newItemsAfterAReorderKeepTheOtherItems();
    void returnIsDoneAndEscapeIsCancel_data();
    void returnIsDoneAndEscapeIsCancel();
    void tabGoesRoundTheFieldsShown_data();
    void tabGoesRoundTheFieldsShown();
    void editItem_data();
    void editItem();
    void editName_data();
    void editName();
    void clearedCommentsAreStored();
    void commentsStopAtFiveHundredCharacters();
    void fieldsHaveTheirLengthLimits();

private:
    EditingView *open(const QString &mode, const QStringList &items = {QStringLiteral("1|Bread")});
    // Reads the database rather than the screen, so an edit that reached only the widgets does not
    // pass.
    QStringList stored() { return m_program->storedItems(QStringLiteral("Market")); }
    // Clears the mark that building the list may have set, so that a later 1 comes from the action
    // under test. QVERIFY returns from this helper only, not from the calling test, though the
    // failure is still recorded.
    void resetModified() { QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET ModifiedSinceSync = 0"))); }
    // Has no WHERE clause, so it relies on the test having a single list.
    int modified() { return m_program->number("SELECT ModifiedSinceSync FROM ShoppingLists"); }

    std::unique_ptr<test::ListProgram> m_program;
    std::unique_ptr<test::RecordingDialogs> m_dialogs;
    // Not owned; it is nulled once the program is gone, so no test starts with the previous test's
    // screen.
    ShoppListView *m_detail = nullptr;
};

void TestEditingView::init()
{
    m_program = std::make_unique<test::ListProgram>();
    m_dialogs = std::make_unique<test::RecordingDialogs>();
    QVERIFY(m_program->launched());
}

void TestEditingView::cleanup()
{
    m_dialogs.reset();
    m_program.reset();
    m_detail = nullptr;
}

// The popover of the mode, opened by its own opener on a list "Market" holding the items.
EditingView *TestEditingView::open(const QString &mode, const QStringList &items)
{
    m_program->addList(QStringLiteral("Market"), items);
    // The index is looked up after the list is stored, because changeViewWithTag() is given a
    // position and not a name.
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    if (!m_detail || !QTest::qWaitForWindowExposed(m_program->window()))
        return nullptr;
    if (mode == EditingView::kNewItem) {
        QTest::mouseClick(m_detail->addTile()->button(), Qt::LeftButton);
    } else if (mode == EditingView::kEditItem) {
        test::clickCell(m_detail->itemsTableView(), 0, ShoppListView::EditColumn);
    } else if (mode == EditingView::kEditName) {
        BGImageTextField *field = m_detail->inputShoppListName();
        // A click elsewhere on the field does not start editing, so the click goes to the centre
        // of the button drawn inside it.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->calculateButtonFrame().center());
    } else {
        // Any mode not named above ends here, which in these tests is the comments mode.
        QTest::mouseClick(m_detail->goButton(), Qt::LeftButton);
    }
    EditingView *view = m_detail->viewAttached();
    // A popover opened in another mode counts as a failure too, so callers need only check for
    // null.
    return view && view->editedFieldKey() == mode ? view : nullptr;
}

void TestEditingView::quantityWithoutNameStopsEverything()
{
    EditingView *view = open(EditingView::kNewItem, {});
    QVERIFY(view);
    QCOMPARE(QApplication::focusWidget(), view->inputName(6));
    QTest::keyClicks(view->inputName(6), QStringLiteral("Bread"));
    QTest::keyClicks(view->inputQuantity(6), QStringLiteral("2"));
    // Row 3 now has a quantity and no name, while row 6 is complete. Done must refuse both: the
    // rows are checked before the first one is stored, or "Bread" would show up in the list or the
    // history below.
    QTest::keyClicks(view->inputQuantity(3), QStringLiteral("3"));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("editing-new-items")));
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    QCOMPARE(m_dialogs->panels, QStringList({Resource::Form_IntroduceItemCorrectly()}));
    QCOMPARE(stored(), QStringList());
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItemHistory"), 0);
    // The refused popover stays open with its text, so the user can correct the row and press Done
    // again.
    QCOMPARE(m_detail->viewAttached(), view);
    QCOMPARE(view->inputName(6)->text(), QStringLiteral("Bread"));

    view->inputQuantity(3)->clear();
    // A name without a quantity is accepted, unlike the reverse.
    QTest::keyClicks(view->inputName(4), QStringLiteral("Eggs"));
    resetModified();
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    QCOMPARE(stored(), QStringList({"Bread|2|0", "Eggs||0"}));
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItemHistory WHERE ItemName IN ('Bread', 'Eggs')"), 2);
    QCOMPARE(modified(), 1);
    QVERIFY(!m_detail->attachedWindow());
    // The quantity stands in brackets after the name, and an empty one leaves the brackets out.
    QCOMPARE(test::columnTexts(m_detail->itemsModel(), ShoppListView::ItemColumn), QStringList({"Bread (2)", "Eggs"}));
    // Still the one alert from the first attempt; the second Done raised none.
    QCOMPARE(m_dialogs->panels.size(), 1);
}

// The three columns write items differently: existing is "quantity|name" as addList() takes it,
// typed is "name|quantity", and expected is "name|quantity|done" as storedItems() gives it.
void TestEditingView::newItems_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing typed") << QStringList({"1|Bread"}) << QStringList() << QStringList({"Bread|1|0"});
    // An exact match leaves the stored item alone: Milk keeps quantity 1 although 2 was typed, and
    // the next row is still added.
    QTest::newRow("the same name is skipped")
        << QStringList({"1|Milk"}) << QStringList({"Milk|2", "Eggs|"}) << QStringList({"Milk|1|0", "Eggs||0"});
    // The upper row wins, and the second quantity is dropped rather than joined.
    QTest::newRow("one name in two rows")
        << QStringList() << QStringList({"Salt|1", "Salt|2"}) << QStringList({"Salt|1|0"});
    // A match that differs only in case gives one item with the typed spelling, and the typed
    // quantity goes before the stored one: 2 and 1 become "2, 1".
    QTest::newRow("the same name in another case merges")
        << QStringList({"1|milk"}) << QStringList({"Milk|2"}) << QStringList({"Milk|2, 1|0"});
    QTest::newRow("the six rows top first") << QStringList() << QStringList({"f|6", "e|5", "d|4", "c|3", "b|2", "a|1"})
                                            << QStringList({"f|6|0", "e|5|0", "d|4|0", "c|3|0", "b|2|0", "a|1|0"});
}

void TestEditingView::newItems()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    EditingView *view = open(EditingView::kNewItem, existing);
    QVERIFY(view);
    // Entry 0 goes into row 6 at the top and entry 5 into row 1, so a data row can hold six
    // entries at most.
    for (int k = 0; k < typed.size(); ++k) {
        QTest::keyClicks(view->inputName(6 - k), typed[k].section(QLatin1Char('|'), 0, 0));
        QTest::keyClicks(view->inputQuantity(6 - k), typed[k].section(QLatin1Char('|'), 1));
    }
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    QCOMPARE(stored(), expected);
    QVERIFY(!m_detail->attachedWindow());
    QVERIFY(m_dialogs->panels.isEmpty());
}

void TestEditingView::newItemsAfterAReorderKeepTheOtherItems()
{
    EditingView *view =
        open(EditingView::kNewItem, {QStringLiteral("1|A"), QStringLiteral("2|B"), QStringLiteral("3|C")});
    QVERIFY(view);
    // open() is used here only to build the list and show its screen; the popover has to close
    // before the list can be reordered.
    QTest::mouseClick(view->cancelButton().button(), Qt::LeftButton);
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    // Moves the item at index 2 to the front, turning A, B, C into C, A, B.
    m_detail->moveObjectsInArrangedObjectsFromIndexes({2}, 0);
    QTest::mouseClick(m_detail->doneTile()->button(), Qt::LeftButton);
    QCOMPARE(stored(), QStringList({"C|3|0", "A|1|0", "B|2|0"}));

    // The button is clicked directly, since a second open() would add another list called
    // "Market".
    QTest::mouseClick(m_detail->addTile()->button(), Qt::LeftButton);
    view = m_detail->viewAttached();
    QVERIFY(view);
    QTest::keyClicks(view->inputName(6), QStringLiteral("D"));
    QTest::keyClicks(view->inputQuantity(6), QStringLiteral("4"));
    QTest::keyClicks(view->inputName(5), QStringLiteral("E"));
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    // The new items have no position, so they come first.
    QCOMPARE(stored(), QStringList({"D|4|0", "E||0", "C|3|0", "A|1|0", "B|2|0"}));
    QCOMPARE(test::columnTexts(m_detail->itemsModel(), ShoppListView::ItemColumn),
             QStringList({"D (4)", "E", "C (3)", "A (1)", "B (2)"}));
}

void TestEditingView::returnIsDoneAndEscapeIsCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    // No reorder has taken place here, so the item ids decide and Bread, stored earlier, stays
    // ahead of Jam.
    QTest::newRow("Return") << int(Qt::Key_Return) << QStringList({"Bread|1|0", "Jam||0"});
    QTest::newRow("Enter") << int(Qt::Key_Enter) << QStringList({"Bread|1|0", "Jam||0"});
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QStringList({"Bread|1|0"});
}

void TestEditingView::returnIsDoneAndEscapeIsCancel()
{
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    EditingView *view = open(EditingView::kNewItem);
    QVERIFY(view);
    // Row 6 stays empty above the filled row, which must not keep Jam from being stored.
    QTest::keyClicks(view->inputName(5), QStringLiteral("Jam"));
    QTest::keyClick(view->inputName(5), Qt::Key(key));
    QCOMPARE(stored(), expected);
    QVERIFY(!m_detail->attachedWindow());
}

// Fields are written as "name 6" or "quantity 1", the row being the last character. Focus must
// pass over hidden fields: with one item, quantity 1 leads back to name 1, and with the list name
// alone Tab has nowhere else to go.
void TestEditingView::tabGoesRoundTheFieldsShown_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("name to its quantity") << QString(EditingView::kNewItem) << "name 6"
                                          << "quantity 6";
    QTest::newRow("quantity to the row below") << QString(EditingView::kNewItem) << "quantity 6"
                                               << "name 5";
    QTest::newRow("bottom row back to the top") << QString(EditingView::kNewItem) << "quantity 1"
                                                << "name 6";
    QTest::newRow("one item: back to its name") << QString(EditingView::kEditItem) << "quantity 1"
                                                << "name 1";
    QTest::newRow("list name: stays") << QString(EditingView::kEditName) << "name 1"
                                      << "name 1";
}

void TestEditingView::tabGoesRoundTheFieldsShown()
{
    QFETCH(QString, mode);
    QFETCH(QString, from);
    QFETCH(QString, to);
    EditingView *view = open(mode);
    QVERIFY(view);
    const auto field = [view](const QString &name) {
        // Reads one digit only, which is enough for rows 1 to 6.
        const int row = name.right(1).toInt();
        return name.startsWith(QLatin1String("name")) ? view->inputName(row) : view->inputQuantity(row);
    };
    field(from)->setFocus();
    QTest::keyClick(field(from), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field(to));
    QCOMPARE(m_detail->viewAttached(), view);
}

void TestEditingView::editItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("alert");
    QTest::newRow("name cleared") << ""
                                  << "1" << QStringList({"Bread|1|0", "Milk|2|0"}) << true;
    QTest::newRow("new quantity") << "Bread"
                                  << "3 loaves" << QStringList({"Bread|3 loaves|0", "Milk|2|0"}) << false;
    // Bread with quantity 1 becomes "milk" while Milk with quantity 2 exists, so the two merge
    // into one row: the new spelling stays, and the edited item's quantity comes first, as "1, 2".
    QTest::newRow("renamed onto another item") << "milk"
                                               << "1" << QStringList({"milk|1, 2|0"}) << false;
}

void TestEditingView::editItem()
{
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(QStringList, expected);
    QFETCH(bool, alert);
    EditingView *view = open(EditingView::kEditItem, {QStringLiteral("1|Bread"), QStringLiteral("2|Milk")});
    QVERIFY(view);
    QCOMPARE(view->inputName(1)->text(), QStringLiteral("Bread"));
    QCOMPARE(view->inputQuantity(1)->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), view->inputName(1));
    QVERIFY(view->inputName(2)->isHidden());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("editing-item")));
    resetModified();
    // setText() replaces the loaded value, whereas typed keys would be added to it.
    view->inputName(1)->setText(name);
    view->inputQuantity(1)->setText(quantity);
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    QCOMPARE(stored(), expected);
    QCOMPARE(m_dialogs->panels, alert ? QStringList({Resource::Form_IntroduceItemCorrectly()}) : QStringList());
    // The popover stays open exactly when the alert was raised, and in that case the list is not
    // marked as modified either.
    QCOMPARE(m_detail->viewAttached() == view, alert);
    QCOMPARE(modified(), alert ? 0 : 1);
}

void TestEditingView::editName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << ""
                           << "Market";
    QTest::newRow("renamed, blanks kept") << " Picnic "
                                          << " Picnic ";
}

void TestEditingView::editName()
{
    QFETCH(QString, name);
    // QFETCH needs a variable named like its column, so within this test the local hides the
    // member function stored().
    QFETCH(QString, stored);
    EditingView *view = open(EditingView::kEditName);
    QVERIFY(view);
    QCOMPARE(view->inputName(1)->text(), QStringLiteral("Market"));
    QVERIFY(view->inputQuantity(1)->isHidden());
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("editing-name")));
    view->inputName(1)->setText(name);
    QTest::keyClick(view->inputName(1), Qt::Key_Return);
    // The lookup refreshes the lists first. For the empty name it searches for "Market", which
    // shows that the old name survived the refusal.
    QCOMPARE(m_program->listIndex(stored) >= 0, true);
    if (name.isEmpty()) {
        QCOMPARE(m_dialogs->panels, QStringList({Resource::Form_IntroduceShoppingListNameName()}));
        QCOMPARE(m_detail->viewAttached(), view);
    } else {
        QVERIFY(m_dialogs->panels.isEmpty());
        QCOMPARE(m_detail->inputShoppListName()->text(), stored);
        QCOMPARE(modified(), 1);
    }
}

void TestEditingView::clearedCommentsAreStored()
{
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET Comments = 'x'")));
    EditingView *view = open(EditingView::kEditComments);
    QVERIFY(view);
    QCOMPARE(QApplication::focusWidget(), view->commentsTextView());
    QVERIFY(view->inputName(1)->isHidden());
    QTest::keyClicks(view->commentsTextView(), QStringLiteral("Before noon"));
    // In the comments Return starts a new line and Escape leaves the popover open, unlike in the
    // name fields, where they mean Done and Cancel.
    QTest::keyClick(view->commentsTextView(), Qt::Key_Return);
    QTest::keyClicks(view->commentsTextView(), QStringLiteral("Cash only"));
    QTest::keyClick(view->commentsTextView(), Qt::Key_Escape);
    QCOMPARE(m_detail->viewAttached(), view);
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("editing-comments")));
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    QCOMPARE(m_detail->commentsTextView()->toPlainText(), QStringLiteral("Before noon\nCash only"));

    resetModified();
    QTest::mouseClick(m_detail->goButton(), Qt::LeftButton);
    view = m_detail->viewAttached();
    QVERIFY(view);
    QCOMPARE(view->commentsTextView()->toPlainText(), QStringLiteral("Before noon\nCash only"));
    view->commentsTextView()->clear();
    QTest::mouseClick(view->doneButton().button(), Qt::LeftButton);
    // Unlike an empty list name, empty comments are accepted. Had the old text stayed, the length
    // would be 21: 11 characters, the line break and 9 more.
    QCOMPARE(m_program->number("SELECT LENGTH(Comments) FROM ShoppingLists"), 0);
    QCOMPARE(modified(), 1);
}

void TestEditingView::commentsStopAtFiveHundredCharacters()
{
    EditingView *view = open(EditingView::kEditComments);
    QVERIFY(view);
    CommentsTextView *comments = view->commentsTextView();
    // 495 letters and the 5 characters of " word" make exactly 500, so the text starts out full
    // and both keys that follow must be refused.
    comments->setPlainText(QString(495, QLatin1Char('a')) + QStringLiteral(" word"));
    comments->moveCursor(QTextCursor::End);
    QTest::keyClick(comments, Qt::Key_X);
    QTest::keyClick(comments, Qt::Key_Return);
    QCOMPARE(comments->toPlainText().size(), 500);
    // Deleting still works in a full text and brings it to 499, one below the limit.
    QTest::keyClick(comments, Qt::Key_Backspace);
    QCOMPARE(comments->toPlainText(), QString(495, QLatin1Char('a')) + QStringLiteral(" wor"));

    // Below the limit a paste goes in whole; a full text takes a selection's replacement only.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // The limit is tested before the paste and not on its result: 499 is below 500, so all 6
    // characters go in and make 505. The next paste finds the text full and changes nothing.
    comments->paste();
    QCOMPARE(comments->toPlainText().size(), 505);
    comments->paste();
    QCOMPARE(comments->toPlainText().size(), 505);
    // Selects "worpasted" back to the space before it. Typing over a selection is allowed even at
    // 505, and the 9 characters become a single z.
    comments->moveCursor(QTextCursor::StartOfWord, QTextCursor::KeepAnchor);
    QTest::keyClick(comments, Qt::Key_Z);
    QVERIFY(comments->toPlainText().endsWith(QLatin1String(" z")));
}

void TestEditingView::fieldsHaveTheirLengthLimits()
{
    EditingView *view = open(EditingView::kNewItem);
    QVERIFY(view);
    for (int row = 1; row <= EditingView::kRowCount; ++row) {
        // The limits sit in each field's validator. The cast gives null for a missing validator or
        // one of another type, which the check below catches before it is used.
        const auto *name = qobject_cast<const CustomTextFieldFormatter *>(view->inputName(row)->validator());
        const auto *quantity = qobject_cast<const CustomTextFieldFormatter *>(view->inputQuantity(row)->validator());
        QVERIFY(name && quantity);
        QCOMPARE(name->maximumLength(), 100);
        QCOMPARE(quantity->maximumLength(), 70);
    }
}

QTEST_MAIN(TestEditingView)
#include "test_editingview.moc"
