/*
 * Opens a popover, resizes the main window and compares the popover's distance from its anchor
 * widget before and after. Each of the three popovers is opened the way its own screen does it,
 * which leaves a window and an anchor for the common part of the test. The first distance has to
 * be taken once the popover is visible, and the second only after the new width has reached the
 * window's content, or old positions would be compared.
 */
#include "ListFixture.h"
#include "Screenshots.h"
#include "lists/ShoppListView.h"
#include "recipes/FilterView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/HeaderTile.h"
#include "shell/HeaderView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace mvt;

namespace {

// Where the popover's outline starts, from the centre of the widget it points at, in the main
// window's content.
QPoint offsetFrom(const AttachedWindow *popover, const QWidget *anchor)
{
    const QWidget *host = popover->parentWidget();
    // Popover and anchor are both measured in the popover's parent, so the place of the main
    // window on the desktop doesn't matter. mapTo needs that parent to be an ancestor of the
    // anchor.
    const QPoint centre = anchor->mapTo(host, anchor->rect().center());
    return popover->geometry().topLeft() - centre;
}

} // namespace

// An open popover stays with what it points at while the user resizes the main window: the filter
// under the header, the list editors on the name and on the comments.
class TestPopoverResize : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void popoverFollowsItsAnchor_data();
    void popoverFollowsItsAnchor();

private:
    std::unique_ptr<test::ListProgram> m_program;
};

void TestPopoverResize::init()
{
    m_program = std::make_unique<test::ListProgram>();
    QVERIFY(m_program->launched());
    m_program->addRecipe(QStringLiteral("Lasagne"), {}, {QStringLiteral("Pasta")});
    m_program->addList(QStringLiteral("Market"), {QStringLiteral("2 l|Milk")});
}

void TestPopoverResize::cleanup()
{
    m_program.reset();
}

void TestPopoverResize::popoverFollowsItsAnchor_data()
{
    QTest::addColumn<QString>("popover");
    QTest::addColumn<QSize>("frame");
    // Three popovers at three sizes make nine rows. The test compares these names as text, and one
    // that it doesn't know would be treated as the comments case.
    for (const char *popover : {"filter", "list name", "comments"}) {
        QTest::addRow("%s, larger", popover) << QString::fromLatin1(popover) << QSize(1200, 900);
        QTest::addRow("%s, taller", popover) << QString::fromLatin1(popover) << QSize(800, 820);
        QTest::addRow("%s, wider", popover) << QString::fromLatin1(popover) << QSize(1100, 600);
    }
}

void TestPopoverResize::popoverFollowsItsAnchor()
{
    QFETCH(QString, popover);
    QFETCH(QSize, frame);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    AttachedWindow *window = nullptr;
    const QWidget *anchor = nullptr;
    if (popover == QLatin1String("filter")) {
        m_program->app().changeViewWithTag(FilterView::kViewTag);
        auto *screen = m_program->screenAs<FilterView>();
        QVERIFY(screen);
        QTest::mouseClick(screen->filterTile()->button(), Qt::LeftButton);
        window = screen->attachedWindow();
        // The filter is opened by its tile but measured from the whole header.
        anchor = screen->headerView();
    } else {
        m_program->app().changeViewWithTag(ShoppListView::kViewTag, m_program->listIndex(QStringLiteral("Market")));
        auto *detail = m_program->screenAs<ShoppListView>();
        QVERIFY(detail);
        if (popover == QLatin1String("list name")) {
            BGImageTextField *name = detail->inputShoppListName();
            // Aims at the centre of the button frame that the field reports, which need not be the
            // centre of the field.
            QTest::mouseClick(name, Qt::LeftButton, {}, name->calculateButtonFrame().center());
            anchor = name;
        } else {
            QTest::mouseClick(detail->goButton(), Qt::LeftButton);
            // The button only opens the editor; the popover is measured from the comments text.
            anchor = detail->commentsTextView();
        }
        window = detail->attachedWindow();
    }
    QVERIFY(window);
    // The popover may become visible only after more events have been handled, so this waits
    // instead of checking once.
    QTRY_VERIFY(window->isVisible());
    const QPoint before = offsetFrom(window, anchor);
    const QSize size = window->size();

    m_program->resize(frame.width(), frame.height());
    QTRY_COMPARE(m_program->window()->centralWidget()->width(), frame.width());
    QVERIFY(window->isVisible());
    // The popover should move with its anchor but not stretch with the window.
    QCOMPARE(window->size(), size);
    const QPoint after = offsetFrom(window, anchor);
    // Allows one pixel in all, since centres are whole numbers and may round differently at
    // another size. The length adds both directions, so a shift of (1, 0) passes and (1, 1), which
    // makes 2, fails.
    QVERIFY2((after - before).manhattanLength() <= 1, qPrintable(QStringLiteral("offset (%1, %2) became (%3, %4)")
                                                                     .arg(before.x())
                                                                     .arg(before.y())
                                                                     .arg(after.x())
                                                                     .arg(after.y())));
    // Spaces become dashes for the file name, so "list name" ends in list-name.
    QVERIFY(
        test::saveScreenshot(m_program->window(), QStringLiteral("popover-after-resize-") +
                                                      QString(popover).replace(QLatin1Char(' '), QLatin1Char('-'))));
}

QTEST_MAIN(TestPopoverResize)
#include "test_popoverresize.moc"
