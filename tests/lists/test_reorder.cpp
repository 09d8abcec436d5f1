/*
 * Drives the reordering of a shopping list by drag and drop and checks both the table on screen
 * and the rows in the database. The drag tests open a list in the detail screen of a newly
 * launched program and turn delete mode on with the edit tile, because rows can be dragged in that
 * mode alone. A drag is played by filling a QMimeData with writeRowsWithIndexes and handing it to
 * acceptDrop, or by sending drag events to the table's viewport. m_detail is borrowed from the
 * program, so it has to be fetched again after a change of view.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/CountOfIndexesInRange.h"
#include "lists/EditingView.h"
#include "lists/ShoppListView.h"
#include "shell/ListTableModel.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace mvt;

// Reordering a list's items by dragging them in delete mode.
class TestReorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void countOfIndexesInRange_data();
    void countOfIndexesInRange();
    void dropMovesTheRowAndStoresEveryPosition_data();
    void dropMovesTheRowAndStoresEveryPosition();
    void dropGoesIntoTheNearestGap();
    void noDragOutsideDeleteMode();
    void dropsFromElsewhereAreRefused();
    void dragHeldAtAnEdgeScrollsTowardsIt_data();
    void dragHeldAtAnEdgeScrollsTowardsIt();
    void dropClearsThePendingDeletion();
    void rowsShiftedByANewItemClearThePendingDeletion();

private:
    ShoppListView *openMarket();
    // Reads the table's model through m_detail, so a screen must have been fetched before. It
    // gives the order the user sees; the stored order has to be asked of the database separately.
    QStringList shown() const { return test::columnTexts(m_detail->itemsModel(), ShoppListView::ItemColumn); }

    std::unique_ptr<test::ListProgram> m_program;
    // Not owned: the screen belongs to m_program, so the pointer is dropped together with the
    // program.
    ShoppListView *m_detail = nullptr;
};

void TestReorder::init()
{
    // Qt Test calls init() and cleanup() around each test function and around each of its data
    // rows, so no list, position or mode carries over. If the check below fails, Qt Test skips the
    // test function itself.
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
}

void TestReorder::cleanup()
{
    m_program.reset();
    m_detail = nullptr;
}

// Returns null when the screen is not the expected one or its window does not show up in time.
// QVERIFY cannot be used here because it leaves with a bare return, so callers wrap the call in
// their own QVERIFY.
ShoppListView *TestReorder::openMarket()
{
    // An item is written as quantity, bar, name. Nothing before the bar makes an item without a
    // quantity.
    m_program->addList(QStringLiteral("Market"),
                       {QStringLiteral("|A"), QStringLiteral("|B"), QStringLiteral("|C"), QStringLiteral("|D")});
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    return m_detail && QTest::qWaitForWindowExposed(m_program->window()) ? m_detail : nullptr;
}

void TestReorder::countOfIndexesInRange_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    // The range starts at location and ends before location + length, and the indexes are 2, 5 and
    // 9. So (0, 3) covers 0 to 2 and finds one, (2, 4) covers 2 to 5 and finds two, and (0, 10)
    // still reaches 9.
    QTest::newRow("(0, 3)") << 0 << 3 << 1;
    QTest::newRow("(2, 4)") << 2 << 4 << 2;
    QTest::newRow("(10, 5)") << 10 << 5 << 0;
    QTest::newRow("(0, 0)") << 0 << 0 << 0;
    // The range starts on an index that is in the set, but a length of zero holds nothing.
    QTest::newRow("(5, 0)") << 5 << 0 << 0;
    QTest::newRow("(0, 10) holds all") << 0 << 10 << 3;
}

void TestReorder::countOfIndexesInRange()
{
    QFETCH(int, location);
    QFETCH(int, length);
    QFETCH(int, count);
    // The namespace has to be spelled out: inside the class the plain name finds this test method,
    // which hides the function under test.
    QCOMPARE(mvt::countOfIndexesInRange({2, 5, 9}, location, length), count);
}

void TestReorder::dropMovesTheRowAndStoresEveryPosition_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("above");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("place");
    // "above" is the gap counted while the dragged row is still in its place, and "place" is the
    // row where it ends up. Taking out A at row 0 closes the list up by one, so gap 3 becomes row
    // 2. D at row 3 lies after gap 0, so it lands on row 0 exactly.
    QTest::newRow("A above D") << 0 << 3 << QStringList({"B", "C", "A", "D"}) << 2;
    QTest::newRow("D above A") << 3 << 0 << QStringList({"D", "A", "B", "C"}) << 0;
    QTest::newRow("B above itself") << 1 << 1 << QStringList({"A", "B", "C", "D"}) << 1;
    // Both gaps next to the dragged row leave the order alone: gap 2 less the removed row 1 is row
    // 1 again.
    QTest::newRow("B above C") << 1 << 2 << QStringList({"A", "B", "C", "D"}) << 1;
    QTest::newRow("A below the last row") << 0 << 4 << QStringList({"B", "C", "D", "A"}) << 3;
    // A gap below 0 counts as the top of the list.
    QTest::newRow("a row above a negative row") << 2 << -1 << QStringList({"C", "A", "B", "D"}) << 0;
}

void TestReorder::dropMovesTheRowAndStoresEveryPosition()
{
    QFETCH(int, dragged);
    QFETCH(int, above);
    QFETCH(QStringList, order);
    QFETCH(int, place);
    QVERIFY(openMarket());
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    // Clears the flag that adding the list may have set, so that the 1 read further down can come
    // only from the drop.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingLists SET ModifiedSinceSync = 0")));
    QMimeData drag;
    QVERIFY(m_detail->writeRowsWithIndexes({dragged}, drag));
    QVERIFY(drag.hasFormat(QStringLiteral("MOVED_ROWS_TYPE")));
    QVERIFY(drag.data(QStringLiteral("COPIED_ROWS_TYPE")).contains("\"item\""));
    // The table itself as the source means a move. Another widget as the source yields a copy, as
    // dropsFromElsewhereAreRefused() shows.
    QCOMPARE(m_detail->validateDrop(m_detail->itemsTableView(), above), Qt::MoveAction);
    QVERIFY(m_detail->acceptDrop(drag, m_detail->itemsTableView(), above));
    QCOMPARE(shown(), order);
    QVERIFY(m_detail->isEditing());
    // Every row is renumbered along the shown order, not just the dragged one, and this holds even
    // for drops that change nothing, such as B above itself.
    QList<int> positions;
    for (const ItemRow &row : m_detail->itemsList())
        positions.append(row.order);
    QCOMPARE(positions, QList<int>({0, 1, 2, 3}));
    QCOMPARE(m_program->number("SELECT ModifiedSinceSync FROM ShoppingLists"), 1);
    // Moving the row into its own gap reports the same row. The stored order is read after this
    // call, so the checks below also show that it disturbed nothing.
    QCOMPARE(m_detail->moveObjectsInArrangedObjectsFromIndexes({place}, place), QList<int>({place}));

    // The positions are stored: a new visit shows the same order.
    QStringList stored;
    for (const QString &row : m_program->storedItems(QStringLiteral("Market")))
        stored.append(row.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(stored, order);
    // Four different values between 0 and 3 for four items leave no room for a duplicate or a
    // missing position.
    QCOMPARE(m_program->number("SELECT COUNT(DISTINCT Ordering) FROM ShoppingListItems WHERE Ordering BETWEEN 0 AND 3"),
             4);
    // Goes to the lists screen and back, so the order has to come from the store and not from the
    // model the drop changed.
    m_program->app().changeViewWithTag(2);
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    QVERIFY(m_detail);
    QCOMPARE(shown(), order);
}

void TestReorder::dropGoesIntoTheNearestGap()
{
    QVERIFY(openMarket());
    ItemTableView *table = m_detail->itemsTableView();
    const QRect second = table->visualRect(m_detail->itemsModel()->index(1, ShoppListView::ItemColumn));
    // The upper part of a row means the gap above it and the lower part the gap under it: for row
    // 1 these are gaps 1 and 2. The empty space below the last of the four rows means gap 4.
    QCOMPARE(table->dropRowAt(second.topLeft() + QPoint(5, 2)), 1);
    QCOMPARE(table->dropRowAt(second.bottomLeft() + QPoint(5, -2)), 2);
    QCOMPARE(table->dropRowAt(QPoint(5, table->viewport()->height() - 2)), 4);

    // While a drag hovers over the lower half of the second row, a line marks the gap under it.
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    QMimeData drag;
    QVERIFY(m_detail->writeRowsWithIndexes({0}, drag));
    QWidget *viewport = table->viewport();
    const QPoint over = second.bottomLeft() + QPoint(60, -3);
    // The viewport is the widget that receives a scroll area's drag events, and the enter event
    // has to be accepted before the moves count.
    QDragEnterEvent enter(over, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(over, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    const QImage shot = viewport->grab().toImage();
    // QRect::bottom() is the last pixel line inside the row, so one more is the first line below
    // it, where the mark is drawn.
    const QColor line(shot.pixel(300, second.bottom() + 1));
    QCOMPARE(line, table->palette().color(QPalette::Highlight));
    QVERIFY(test::saveScreenshot(m_program->window(), QStringLiteral("list-detail-drop-gap")));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    // Once the drag has left, the same pixel must have lost the mark's colour.
    QVERIFY(viewport->grab().toImage().pixel(300, second.bottom() + 1) != line.rgb());
}

void TestReorder::noDragOutsideDeleteMode()
{
    QVERIFY(openMarket());
    QMimeData drag;
    // Refused outside delete mode, and the mime data must stay untouched, not half filled.
    QVERIFY(!m_detail->writeRowsWithIndexes({0}, drag));
    QVERIFY(drag.formats().isEmpty());
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    QVERIFY(m_detail->writeRowsWithIndexes({0}, drag));
    QTest::mouseClick(m_detail->doneTile()->button(), Qt::LeftButton);
    // The drag was begun properly in delete mode, yet the drop is refused because the mode has
    // ended in between.
    QVERIFY(!m_detail->acceptDrop(drag, m_detail->itemsTableView(), 3));
    QCOMPARE(shown(), QStringList({"A", "B", "C", "D"}));
    // The items were added without positions, so a single non-null value would betray a drop that
    // was stored.
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItems WHERE Ordering IS NOT NULL"), 0);
}

void TestReorder::dropsFromElsewhereAreRefused()
{
    QVERIFY(openMarket());
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    QMimeData drag;
    QVERIFY(m_detail->writeRowsWithIndexes({0}, drag));
    QWidget elsewhere;
    // The mime data is valid here, so the refusal can rest on the source widget alone.
    QCOMPARE(m_detail->validateDrop(&elsewhere, 3), Qt::CopyAction);
    QVERIFY(!m_detail->acceptDrop(drag, &elsewhere, 3));

    // A drop that no drag of this table started, as another program's would arrive.
    QWidget *viewport = m_detail->itemsTableView()->viewport();
    // An event built by hand while no drag is running has no source widget, just as a drop from
    // another program has none.
    QDropEvent drop(QPointF(5, viewport->height() - 2), Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QVERIFY(!drop.isAccepted());

    // The format name is right and the source is the table, but the content cannot be read as
    // rows. The drop must fail without touching the list.
    QMimeData garbled;
    garbled.setData(QStringLiteral("MOVED_ROWS_TYPE"), QByteArray("not rows"));
    QVERIFY(!m_detail->acceptDrop(garbled, m_detail->itemsTableView(), 3));
    QCOMPARE(shown(), QStringList({"A", "B", "C", "D"}));
    QCOMPARE(m_program->number("SELECT COUNT(*) FROM ShoppingListItems WHERE Ordering IS NOT NULL"), 0);
}

void TestReorder::dragHeldAtAnEdgeScrollsTowardsIt_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<bool>("fromTheMiddle");
    QTest::addColumn<bool>("bottomEdge");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QString>("landsAt");
    // With 30 items, gap 30 is below the last row and gap 0 above the first. "dragged" is a model
    // row given straight to writeRowsWithIndexes.
    QTest::newRow("first item to the bottom") << 0 << false << true << 30 << "last";
    QTest::newRow("from the middle to the top") << 20 << true << false << 0 << "first";
    QTest::newRow("from the middle to the bottom") << 3 << true << true << 30 << "last";
}

// A drag of ours is driven here by the move events the platform sends it over the viewport (the
// offscreen platform runs no drag loop): the first at the edge, then none while the pointer is held.
void TestReorder::dragHeldAtAnEdgeScrollsTowardsIt()
{
    QFETCH(int, dragged);
    QFETCH(bool, fromTheMiddle);
    QFETCH(bool, bottomEdge);
    QFETCH(int, gap);
    QFETCH(QString, landsAt);
    QStringList items;
    // Numbers are padded to two digits, so 7 gives "Item 07". Thirty rows are needed to make the
    // table scroll.
    for (int k = 1; k <= 30; ++k)
        items.append(QStringLiteral("|Item %1").arg(k, 2, 10, QLatin1Char('0')));
    m_program->addList(QStringLiteral("Market"), items);
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    QVERIFY(m_detail);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    ItemTableView *table = m_detail->itemsTableView();
    QScrollBar *scroller = table->verticalScrollBar();
    QVERIFY2(scroller->maximum() > 10, "the list is far longer than the view");
    if (fromTheMiddle)
        scroller->setValue(scroller->maximum() / 2);
    const int start = scroller->value();
    // Remembered before the move, since the row number stops meaning this item afterwards.
    const QString name = m_detail->itemsList()[dragged].item;

    QMimeData drag;
    QVERIFY(m_detail->writeRowsWithIndexes({dragged}, drag));
    QWidget *viewport = table->viewport();
    const QPoint centre(viewport->width() / 2, viewport->height() / 2);
    // A few pixels inside the viewport, because a point outside it would not be over the table at
    // all. The drag enters at the centre, away from both edges.
    const QPoint edge(centre.x(), bottomEdge ? viewport->height() - 4 : 3);
    QDragEnterEvent enter(centre, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(edge, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());

    // The QTRY macros keep the event loop running while they wait. No further move event is sent,
    // so the table must go on scrolling by itself until it reaches the end.
    QTRY_VERIFY2(bottomEdge ? scroller->value() > start : scroller->value() < start, "the table scrolls");
    QTRY_COMPARE_WITH_TIMEOUT(scroller->value(), bottomEdge ? scroller->maximum() : 0, 10000);
    // The pointer rests while the rows pass under it, so the gap has to be worked out again as the
    // table scrolls.
    QTRY_COMPARE(table->dropRow(), gap);
    QVERIFY(test::saveScreenshot(m_program->window(),
                                 QStringLiteral("list-detail-drag-scrolled-") + (bottomEdge ? "down" : "up")));

    // Back from the edge, the table stands still.
    QDragMoveEvent away(centre, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &away);
    const int still = scroller->value();
    // At the end of its range the bar could not move further anyway. Putting it in the middle
    // makes a scrolling that still runs visible within the half second.
    scroller->setValue(scroller->maximum() / 2);
    QTest::qWait(500);
    QCOMPARE(scroller->value(), scroller->maximum() / 2);
    scroller->setValue(still);
    QDragMoveEvent back(edge, Qt::MoveAction | Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &back);
    QCOMPARE(table->dropRow(), gap);

    // The drop the table takes there; a drop needs the drag's own source, which only a drag loop gives.
    QVERIFY(m_detail->acceptDrop(drag, table, table->dropRowAt(edge)));
    const QStringList rows = shown();
    // Compared by name, and the count after it shows that the move neither lost nor doubled an
    // item.
    QCOMPARE(landsAt == QLatin1String("last") ? rows.last() : rows.first(), name);
    QCOMPARE(rows.size(), 30);
}

void TestReorder::dropClearsThePendingDeletion()
{
    QVERIFY(openMarket());
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    ItemTableView *table = m_detail->itemsTableView();
    // In delete mode a click on the left bullet marks the row, and its right bullet then offers
    // the confirmation.
    test::clickCell(table, 1, ShoppListView::CheckColumn);
    QCOMPARE(test::bulletAt(table, 1, ShoppListView::EditColumn), RowBullet::DeleteConfirm);
    QMimeData drag;
    QVERIFY(m_detail->writeRowsWithIndexes({3}, drag));
    // D moves from row 3 to the top and pushes B, the marked item, from row 1 to row 2. A mark
    // kept by row number would now sit on A, so the drop has to clear it.
    QVERIFY(m_detail->acceptDrop(drag, table, 0));
    QCOMPARE(shown(), QStringList({"D", "A", "B", "C"}));
    QCOMPARE(m_detail->pendingDeletion().pendingRow(), -1);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(test::bulletAt(table, row, ShoppListView::CheckColumn), RowBullet::RoundDelete);
        QCOMPARE(test::bulletAt(table, row, ShoppListView::EditColumn), RowBullet::Move);
    }
    QCOMPARE(m_program->storedItems(QStringLiteral("Market")).size(), 4);
}

// A new item without a position is listed first, so every row moves down one.
void TestReorder::rowsShiftedByANewItemClearThePendingDeletion()
{
    m_program->addList(QStringLiteral("Market"),
                       {QStringLiteral("|A"), QStringLiteral("|B"), QStringLiteral("|C"), QStringLiteral("|D")});
    // Gives the four items positions, so that the item added later is the one without.
    QVERIFY(m_program->exec(QStringLiteral("UPDATE ShoppingListItems SET Ordering = ItemId")));
    m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
    m_detail = m_program->screenAs<ShoppListView>();
    QVERIFY(m_detail);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    // Marks B at row 1 and leaves delete mode, which keeps the mark. Once Jam is listed first, row
    // 1 is A, so a kept mark would point to the wrong item.
    test::clickCell(m_detail->itemsTableView(), 1, ShoppListView::CheckColumn);
    QTest::mouseClick(m_detail->doneTile()->button(), Qt::LeftButton);

    QTest::mouseClick(m_detail->addTile()->button(), Qt::LeftButton);
    EditingView *editing = m_detail->viewAttached();
    QVERIFY(editing);
    QTest::keyClicks(editing->inputName(6), QStringLiteral("Jam"));
    QTest::mouseClick(editing->doneButton().button(), Qt::LeftButton);
    QCOMPARE(shown(), QStringList({"Jam", "A", "B", "C", "D"}));

    QTest::mouseClick(m_detail->editTile()->button(), Qt::LeftButton);
    QCOMPARE(m_detail->pendingDeletion().pendingRow(), -1);
    for (int row = 0; row < 5; ++row)
        QVERIFY(test::bulletAt(m_detail->itemsTableView(), row, ShoppListView::EditColumn) != RowBullet::DeleteConfirm);
}

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestReorder)
#include "test_reorder.moc"
