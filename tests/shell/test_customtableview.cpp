#include "Screenshots.h"
#include "shell/CustomCell.h"
#include "shell/CustomTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace mvt;

namespace {

// Collects what the viewport repaints, to check a row change redraws just the two rows.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The regions are added up, since one change of row may be painted in several events.
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        // False lets the event go on to the viewport, so recording does not stop the painting.
        return false;
    }
};

struct HoverTable
{
    // Declared before the table, so it is destroyed after the table that shows it.
    QStandardItemModel model{8, 3};
    CustomTableView table;

    explicit HoverTable(bool withCustomCell = true)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            // The outer columns hold empty text, which leaves plain background for the pixel
            // probes.
            model.setItem(row, 0, new QStandardItem(QString()));
            model.setItem(row, 1, new QStandardItem(QStringLiteral("Recipe %1").arg(row)));
            model.setItem(row, 2, new QStandardItem(QString()));
        }
        table.setModel(&model);
        if (withCustomCell)
            table.setItemDelegate(new CustomCell(&table));
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        table.setShowGrid(false);
        table.verticalHeader()->hide();
        table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // rowPoint() and rowRect() count with this fixed height and with an unscrolled table;
        // change it and their results fall on other rows.
        table.verticalHeader()->setDefaultSectionSize(25);
        table.horizontalHeader()->hide();
        // The three columns end at x 330, so the default x 300 of rowPoint() lies in the last one.
        table.setColumnWidth(0, 50);
        table.setColumnWidth(1, 200);
        table.setColumnWidth(2, 80);
        QPalette palette = table.palette();
        // looksHighlighted() expects the strip over white, so the background must not come from
        // the platform's palette.
        palette.setColor(QPalette::Base, Qt::white);
        table.setPalette(palette);
        // Eight rows take 200 of the height, which leaves room below the last one for
        // belowTheLastRowNothingIsHovered().
        table.resize(400, 300);
        table.show();
    }

    QWidget *viewport() { return table.viewport(); }
    QPoint rowPoint(int row, int x = 300) { return QPoint(x, row * 25 + 12); }

    void enter(const QPoint &at)
    {
        // QEnterEvent takes the position in the widget, in its window and on the screen; the table
        // is the window here.
        QEnterEvent event(at, viewport()->mapTo(&table, at), viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewport(), &event);
    }
    void move(const QPoint &at)
    {
        // No button is down, so this is a plain hover and not a drag.
        QMouseEvent event(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(viewport(), &event);
    }
    QRect rowRect(int row) { return QRect(0, row * 25, viewport()->width(), 25); }
};

// White under 30 % of the strip's blue.
bool looksHighlighted(const QColor &color)
{
    // With the strip color 59 99 E5, red becomes 0.7 * 255 + 0.3 * 89, about 205, and blue about
    // 247, a gap of 42. Plain white has no gap and fails.
    return color.blue() > 235 && color.red() < 225 && color.blue() - color.red() > 25;
}

} // namespace

class TestCustomTableView : public QObject
{
    Q_OBJECT

private slots:
    void highlightFollowsTheMouseRowByRow();
    void onlyTheOldAndNewRowsRepaint();
    void leavingClearsAndReenteringWaitsForAMove();
    void belowTheLastRowNothingIsHovered();
    void withoutTheHighlightDelegateNothingIsTracked();
    void hoverCoversAResizedTable();
    void stripIsTheBlueGradient();
    void screenshotShowsTheStripOnTheHoveredRowOnly();
    void onlyAPressSelects_data();
    void onlyAPressSelects();
    void keysMoveTheCurrentRowAndSelectNothing_data();
    void keysMoveTheCurrentRowAndSelectNothing();
    void returnSelectsTheCurrentRow_data();
    void returnSelectsTheCurrentRow();
    void currentRowIsMarkedWhereTheKeysLeaveIt();
};

void TestCustomTableView::highlightFollowsTheMouseRowByRow()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    QCOMPARE(t.table.mouseOverRow(), -1);
    QSignalSpy changes(&t.table, &CustomTableView::mouseOverRowChanged);
    t.enter(t.rowPoint(3));
    // Entering alone sets no row; the first move does.
    QCOMPARE(t.table.mouseOverRow(), -1);
    t.move(t.rowPoint(3));
    QCOMPARE(t.table.mouseOverRow(), 3);
    t.move(t.rowPoint(3, 20));
    // The second move stayed in row 3, so only the step from -1 to 3 was signalled.
    QCOMPARE(changes.count(), 1);
    t.move(t.rowPoint(4));
    QCOMPARE(t.table.mouseOverRow(), 4);
    t.move(t.rowPoint(5));
    QCOMPARE(t.table.mouseOverRow(), 5);
    // The three changes are -1 to 3, 3 to 4 and 4 to 5.
    QCOMPARE(changes.count(), 3);
}

void TestCustomTableView::onlyTheOldAndNewRowsRepaint()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.enter(t.rowPoint(3));
    t.move(t.rowPoint(3));
    // Lets the painting caused by showing the table and by highlighting row 3 finish before the
    // recorder listens.
    QTest::qWait(20);

    PaintRecorder recorder;
    t.viewport()->installEventFilter(&recorder);
    t.move(t.rowPoint(3, 100));
    t.move(t.rowPoint(3, 30));
    // Requested updates are painted from the event loop, so pending ones must run before a count
    // of 0 means anything.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.paints, 0);

    t.move(t.rowPoint(4));
    QCoreApplication::processEvents();
    QVERIFY(recorder.paints > 0);
    // Row 3 loses the strip and row 4 gains it. The two checks together ask for exactly these
    // rows, no more and no less.
    const QRegion expected = QRegion(t.rowRect(3)) + t.rowRect(4);
    QVERIFY2(recorder.painted.subtracted(expected).isEmpty(), "nothing outside rows 3 and 4 is redrawn");
    QVERIFY2(expected.subtracted(recorder.painted).isEmpty(), "both rows are redrawn whole");
}

void TestCustomTableView::leavingClearsAndReenteringWaitsForAMove()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.enter(t.rowPoint(2));
    t.move(t.rowPoint(2));
    QCOMPARE(t.table.mouseOverRow(), 2);
    t.leave();
    QCOMPARE(t.table.mouseOverRow(), -1);
    QVERIFY(!t.table.mouseOverView());
    // A stray move delivered after leaving does not bring the hover back.
    t.move(t.rowPoint(2));
    QCOMPARE(t.table.mouseOverRow(), -1);
    t.enter(t.rowPoint(2));
    // Coming back to the same place does not restore the row held before leaving.
    QCOMPARE(t.table.mouseOverRow(), -1);
    t.move(t.rowPoint(2));
    QCOMPARE(t.table.mouseOverRow(), 2);
}

void TestCustomTableView::belowTheLastRowNothingIsHovered()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.enter(t.rowPoint(7));
    t.move(t.rowPoint(7));
    QCOMPARE(t.table.mouseOverRow(), 7);
    // The rows end at 8 * 25 = 200, so y 230 is on the viewport but on no row.
    t.move(QPoint(100, 8 * 25 + 30));
    QCOMPARE(t.table.mouseOverRow(), -1);
}

void TestCustomTableView::withoutTheHighlightDelegateNothingIsTracked()
{
    // With Qt's default delegate in place of CustomCell, the same events must leave the row at -1.
    HoverTable t(false);
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.enter(t.rowPoint(1));
    t.move(t.rowPoint(1));
    t.move(t.rowPoint(2));
    QCOMPARE(t.table.mouseOverRow(), -1);
}

void TestCustomTableView::hoverCoversAResizedTable()
{
    HoverTable t;
    t.model.setRowCount(30);
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.table.resize(700, 700);
    QCoreApplication::processEvents();
    // Row 25 is at y 25 * 25 + 12 = 637, past the first height of 300, and x 650 is past both the
    // first width of 400 and the columns' 330. A hover area kept at the old size would miss this
    // point.
    t.enter(t.rowPoint(25, 650));
    t.move(t.rowPoint(25, 650));
    QCOMPARE(t.table.mouseOverRow(), 25);
}

void TestCustomTableView::stripIsTheBlueGradient()
{
    const QImage &strip = CustomCell::highlightImage();
    QCOMPARE(strip.size(), QSize(1, 18));
    QCOMPARE(QColor(strip.pixel(0, 0)), QColor(0x3D, 0x7B, 0xDA));
    QCOMPARE(QColor(strip.pixel(0, 1)), QColor(0x59, 0x99, 0xE5));
    QCOMPARE(QColor(strip.pixel(0, 17)), QColor(0x1F, 0x5C, 0xCF));
    for (int row = 2; row < 18; ++row)
        QVERIFY2(QColor(strip.pixel(0, row)).red() <= QColor(strip.pixel(0, row - 1)).red(), "darkens downward");
}

void TestCustomTableView::screenshotShowsTheStripOnTheHoveredRowOnly()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.enter(t.rowPoint(2));
    t.move(t.rowPoint(2));
    QImage shot = t.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Probes in every column, away from the text of the middle one.
    for (int x : {10, 45, 240, 300}) {
        // x 10 and 45 lie in the first column, 240 near the end of the second and 300 in the
        // third. The rows above and below must stay pure white.
        QVERIFY2(looksHighlighted(QColor(shot.pixel(x, 2 * 25 + 12))),
                 qPrintable(QStringLiteral("row 2 is highlighted at x %1").arg(x)));
        QCOMPARE(QColor(shot.pixel(x, 1 * 25 + 12)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(x, 3 * 25 + 12)), QColor(Qt::white));
    }
    // The strip's darker bottom lies at the foot of the row.
    QVERIFY(QColor(shot.pixel(10, 2 * 25 + 23)).red() < QColor(shot.pixel(10, 2 * 25 + 3)).red());

    // Selected, the row under the mouse looks exactly as it does with the mouse elsewhere.
    t.table.selectRow(2);
    // Taken with the mouse still on row 2, so a strip laid over the selection would show here.
    const QImage selectedHovered = t.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    t.move(t.rowPoint(5));
    const QImage selectedAlone = t.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(selectedHovered.copy(t.rowRect(2)), selectedAlone.copy(t.rowRect(2)));
    // A selection elsewhere does not stop the highlight: row 5, now under the mouse, has the
    // strip.
    QVERIFY(looksHighlighted(QColor(selectedAlone.pixel(300, 5 * 25 + 12))));
}

void TestCustomTableView::onlyAPressSelects_data()
{
    QTest::addColumn<QList<int>>("rowsPassed");
    QTest::newRow("one pixel") << QList<int>{2};
    QTest::newRow("down three rows") << QList<int>{3, 4, 5};
    QTest::newRow("up and back") << QList<int>{1, 0, 2};
}

// A press selects the row under it; moving with the button held selects no other row.
void TestCustomTableView::onlyAPressSelects()
{
    QFETCH(QList<int>, rowsPassed);
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    QSignalSpy selections(t.table.selectionModel(), &QItemSelectionModel::selectionChanged);
    QTest::mousePress(t.viewport(), Qt::LeftButton, {}, t.rowPoint(2));
    QCOMPARE(selections.count(), 1);
    // Clearing is the second change of the selection. With nothing selected, a row picked up by
    // the drag would show both in the count and in selectedRows().
    t.table.clearSelection();
    QPoint at;
    for (int row : rowsPassed) {
        // x 301 instead of 300 makes the first step a real move even where it stays in row 2.
        at = t.rowPoint(row, 301);
        QTest::mouseMove(t.viewport(), at);
    }
    QTest::mouseRelease(t.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(selections.count(), 2);
    QVERIFY(t.table.selectionModel()->selectedRows().isEmpty());

    // A new press after the drag still selects, so the drag leaves nothing behind that blocks it.
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.rowPoint(4));
    // value(0) gives an invalid index with row -1 when nothing is selected, so the check fails
    // cleanly instead of reading past the list.
    QCOMPARE(t.table.selectionModel()->selectedRows().value(0).row(), 4);
}

void TestCustomTableView::keysMoveTheCurrentRowAndSelectNothing_data()
{
    // The row the keys leave current: from the first or the last row, by pages and rows; the list may
    // first be scrolled to a row, as the mouse wheel does.
    QTest::addColumn<int>("scrolledTo");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("fromLast");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");
    QTest::newRow("Down marks the first row") << 0 << QList<int>{Qt::Key_Down} << false << 0 << 0;
    QTest::newRow("Up marks the first row") << 0 << QList<int>{Qt::Key_Up} << false << 0 << 0;
    QTest::newRow("Down three times") << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << false << 0 << 2;
    QTest::newRow("Up at the top stays") << 0 << QList<int>{Qt::Key_Down, Qt::Key_Up} << false << 0 << 0;
    QTest::newRow("End") << 0 << QList<int>{Qt::Key_End} << true << 0 << 0;
    QTest::newRow("End, Up") << 0 << QList<int>{Qt::Key_End, Qt::Key_Up} << true << 0 << -1;
    QTest::newRow("Down at the end stays") << 0 << QList<int>{Qt::Key_End, Qt::Key_Down} << true << 0 << 0;
    QTest::newRow("End, Home") << 0 << QList<int>{Qt::Key_End, Qt::Key_Home} << false << 0 << 0;
    QTest::newRow("Page Down") << 0 << QList<int>{Qt::Key_Down, Qt::Key_PageDown} << false << 1 << 0;
    QTest::newRow("Page Down twice") << 0 << QList<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown} << false << 2
                                     << 0;
    QTest::newRow("End, Page Up") << 0 << QList<int>{Qt::Key_End, Qt::Key_PageUp} << true << -1 << 0;
    QTest::newRow("Page Up near the top")
        << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp} << false << 0 << 0;
    QTest::newRow("Page Down near the end")
        << 0 << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown} << true << 0 << 0;
    QTest::newRow("Right and Left leave it")
        << 0 << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Left} << false << 0 << 0;
    QTest::newRow("scrolled: Down marks the first row shown") << 40 << QList<int>{Qt::Key_Down} << false << 0 << 40;
    QTest::newRow("scrolled: Home still goes to the first") << 40 << QList<int>{Qt::Key_Home} << false << 0 << 0;
}

// The keys move the current row and bring it into view; the selection, which the screens act on, stays empty.
void TestCustomTableView::keysMoveTheCurrentRowAndSelectNothing()
{
    QFETCH(int, scrolledTo);
    QFETCH(QList<int>, keys);
    QFETCH(bool, fromLast);
    QFETCH(int, pages);
    QFETCH(int, rows);
    HoverTable t;
    t.model.setRowCount(100);
    for (int row = 8; row < 100; ++row)
        t.model.setItem(row, 1, new QStandardItem(QStringLiteral("Recipe %1").arg(row)));
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.table.setFocus(Qt::OtherFocusReason);
    QVERIFY2(!t.table.currentIndex().isValid(), "taking the keyboard makes no row current");
    t.table.verticalScrollBar()->setValue(scrolledTo);
    const int page = t.viewport()->height() / 25;
    QVERIFY(page > 5);
    QSignalSpy selections(t.table.selectionModel(), &QItemSelectionModel::selectionChanged);

    for (int key : keys)
        QTest::keyClick(&t.table, Qt::Key(key));
    QCOMPARE(t.table.currentIndex().row(), (fromLast ? 99 : 0) + pages * page + rows);
    QVERIFY2(t.viewport()->rect().contains(t.table.visualRect(t.table.currentIndex())), "the current row is in view");
    QCOMPARE(selections.count(), 0);
    QVERIFY(t.table.selectionModel()->selectedRows().isEmpty());
}

void TestCustomTableView::returnSelectsTheCurrentRow_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");
    QTest::newRow("Return") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 1;
    QTest::newRow("Enter") << QList<int>{Qt::Key_End, Qt::Key_Enter} << 7;
    QTest::newRow("Return with no current row") << QList<int>{Qt::Key_Return} << -1;
    QTest::newRow("Space") << QList<int>{Qt::Key_Down, Qt::Key_Space} << -1;
}

// Return and Enter select the current row as a press on it does, once.
void TestCustomTableView::returnSelectsTheCurrentRow()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.table.setFocus(Qt::OtherFocusReason);
    QSignalSpy selections(t.table.selectionModel(), &QItemSelectionModel::selectionChanged);
    for (int key : keys)
        QTest::keyClick(&t.table, Qt::Key(key));
    QCOMPARE(t.table.selectionModel()->selectedRows().value(0).row(), selected);
    QCOMPARE(selections.count(), selected < 0 ? 0 : 1);
}

// A frame in the highlight colour marks the current row and moves with it; no row wears it before a key.
void TestCustomTableView::currentRowIsMarkedWhereTheKeysLeaveIt()
{
    HoverTable t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.table));
    t.table.setFocus(Qt::OtherFocusReason);
    const QColor mark = t.table.palette().color(QPalette::Highlight);
    const auto shot = [&t] { return t.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The frame's top, bottom and side edges of a row.
    const auto marked = [](const QImage &image, int row, const QColor &color) {
        const int top = row * 25;
        for (QPoint at : {QPoint(150, top), QPoint(150, top + 24), QPoint(0, top + 12), QPoint(329, top + 12)}) {
            if (QColor(image.pixel(at)) != color)
                return false;
        }
        return true;
    };
    QVERIFY(!marked(shot(), 0, mark));

    for (int k = 0; k < 3; ++k)
        QTest::keyClick(&t.table, Qt::Key_Down);
    QImage image = shot();
    QVERIFY2(marked(image, 2, mark), "the current row wears the frame");
    QCOMPARE(QColor(image.pixel(150, 1 * 25 + 24)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(150, 3 * 25 + 1)), QColor(Qt::white));
    QVERIFY(test::saveScreenshot(&t.table, QStringLiteral("table-current-row")));

    QTest::keyClick(&t.table, Qt::Key_Down);
    image = shot();
    QVERIFY2(!marked(image, 2, mark), "the row left behind loses the frame");
    QVERIFY(marked(image, 3, mark));

    // Selected, the row keeps a frame that shows on the selection colour.
    QTest::keyClick(&t.table, Qt::Key_Return);
    image = shot();
    QVERIFY(marked(image, 3, t.table.palette().color(QPalette::HighlightedText)));
    QVERIFY(QColor(image.pixel(150, 3 * 25 + 12)) != t.table.palette().color(QPalette::HighlightedText));
}

QTEST_MAIN(TestCustomTableView)
#include "test_customtableview.moc"
