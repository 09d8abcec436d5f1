/*
 * Drives a DSClickableURLTextField with synthetic mouse events and checks when it opens its
 * address, which cursor it shows and what it does with a context menu. A recording opener takes
 * the browser's place, so an opening is an entry in a list. The tests find the link by looking for
 * its colour in the label's rendered pixels and aim their clicks from that rectangle, which ties
 * the hit area to what is really drawn. Each test gets a new host and label from init(), while the
 * recorder is shared and emptied there.
 */
#include "platform/RecordingUrlOpener.h"
#include "platform/UrlOpener.h"
#include "shell/DSClickableURLTextField.h"

#include <QtTest>

using namespace mvt;

namespace {
// The two addresses differ, so a test that replaces one link with another can tell from the opened
// address which of them was hit.
const QString kAbout = QStringLiteral("http://127.0.0.1:8733/AboutUs.aspx?L=en");
const QString kTerms = QStringLiteral("http://127.0.0.1:8733/TermsOfUse.aspx?Language=en");
} // namespace

// Counts the context menus that reach it from its children.
class MenuCountingHost : public QWidget
{
public:
    int menus = 0;

protected:
    // Qt passes a context menu event that a child ignores on to its parent, so a label that lets
    // one through shows up here as a count. Accepting it ends its way up.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menus;
        event->accept();
    }
};

class TestLinkLabel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickOpensOnlyOnPressAndReleaseOnTheLink_data();
    void clickOpensOnlyOnPressAndReleaseOnTheLink();
    void rightButtonOpensNothing();
    void delegateDecidesWhetherTheBrowserIsAsked();
    void plainTextOpensNothingAndKeepsTheArrow();
    void cursorIsThePointingHandOnlyOverTheLink();
    void shorterLinkLeavesNothingAtTheOldPosition();
    void insetTextIsHitWhereItIsDrawn_data();
    void insetTextIsHitWhereItIsDrawn();
    void noContextMenu();

private:
    // The rectangle of the pixels drawn in the link colour.
    QRect drawnLink() const;
    void click(const QPoint &press, const QPoint &release);
    void hover(const QPoint &position);

    // Owns m_label as its child. Both are created in init() and deleted together in cleanup().
    MenuCountingHost *m_host = nullptr;
    DSClickableURLTextField *m_label = nullptr;
    // Lives as long as the test object, so openings from one test would be counted in the next if
    // init() did not clear the list.
    test::RecordingUrlOpener m_browser;
};

void TestLinkLabel::init()
{
    m_browser.opened.clear();
    UrlOpener::setCurrent(&m_browser);
    m_host = new MenuCountingHost;
    m_host->resize(300, 60);
    m_label = new DSClickableURLTextField(m_host);
    m_label->setGeometry(10, 10, 200, 20);
    m_label->setStringValue(QStringLiteral("Software Kelvaro"), kAbout);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
}

void TestLinkLabel::cleanup()
{
    UrlOpener::setCurrent(nullptr);
    delete m_host;
    m_host = nullptr;
    m_label = nullptr;
}

// Takes the smallest rectangle around the pixels near the link colour, with less than 24 of
// difference per channel: red 118 to 164, green and blue 181 to 227. The result is invalid when no
// pixel matches, and the tests use that to tell plain text from a link. Callers use it as label
// coordinates, which requires a device pixel ratio of 1.
QRect TestLinkLabel::drawnLink() const
{
    const QImage image = m_label->grab().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Anti-aliased edges blend with the background; the cores of the glyphs keep the colour.
            if (qAbs(c.red() - 0x8D) < 24 && qAbs(c.green() - 0xCC) < 24 && qAbs(c.blue() - 0xCC) < 24)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Press and release are separate so that they can land on different points of the label.
void TestLinkLabel::click(const QPoint &press, const QPoint &release)
{
    QTest::mousePress(m_label, Qt::LeftButton, {}, press);
    QTest::mouseRelease(m_label, Qt::LeftButton, {}, release);
}

// Sends the move straight to the label without touching the real pointer. Delivery is synchronous,
// so the cursor can be checked as soon as this returns.
void TestLinkLabel::hover(const QPoint &position)
{
    QMouseEvent move(QEvent::MouseMove, position, m_label->mapToGlobal(position), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(m_label, &move);
}

// The columns hold names of places instead of points, because the points depend on the drawn text
// and no label exists yet when the rows are built.
void TestLinkLabel::clickOpensOnlyOnPressAndReleaseOnTheLink_data()
{
    QTest::addColumn<QString>("pressAt");
    QTest::addColumn<QString>("releaseAt");
    QTest::addColumn<int>("openings");
    QTest::newRow("press and release on the link") << "link"
                                                   << "link" << 1;
    QTest::newRow("press on the link, release beside it") << "link"
                                                          << "beside" << 0;
    QTest::newRow("press beside the link, release on it") << "beside"
                                                          << "link" << 0;
    QTest::newRow("press and release beside the link") << "beside"
                                                       << "beside" << 0;
    QTest::newRow("press and release below the text") << "below"
                                                      << "below" << 0;
}

void TestLinkLabel::clickOpensOnlyOnPressAndReleaseOnTheLink()
{
    QFETCH(QString, pressAt);
    QFETCH(QString, releaseAt);
    QFETCH(int, openings);
    const QRect link = drawnLink();
    QVERIFY2(link.isValid(), "the link is drawn in its colour");
    // The point called "beside" lies 15 pixels right of the link. Asking for 20 keeps it inside
    // the label, where it still tests a miss on the label itself.
    QVERIFY2(link.right() + 20 < m_label->width(), "there is room beside the link");
    const QMap<QString, QPoint> points = {{"link", link.center()},
                                          {"beside", QPoint(link.right() + 15, link.center().y())},
                                          {"below", QPoint(link.center().x(), m_label->height() - 1)}};
    click(points.value(pressAt), points.value(releaseAt));
    QCOMPARE(m_browser.opened.size(), openings);
    // The list has no first entry in the rows that expect no opening, so the address is compared
    // only when there is one.
    if (openings > 0)
        QCOMPARE(m_browser.opened.first(), QUrl(kAbout));
}

void TestLinkLabel::rightButtonOpensNothing()
{
    const QPoint onLink = drawnLink().center();
    QTest::mousePress(m_label, Qt::RightButton, {}, onLink);
    QTest::mouseRelease(m_label, Qt::RightButton, {}, onLink);
    QVERIFY(m_browser.opened.isEmpty());
    // A right click between a left press and its release does not spoil the click either.
    QTest::mousePress(m_label, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(m_label, Qt::RightButton, {}, onLink);
    QTest::mouseRelease(m_label, Qt::LeftButton, {}, onLink);
    QCOMPARE(m_browser.opened.size(), 1);
}

void TestLinkLabel::delegateDecidesWhetherTheBrowserIsAsked()
{
    QList<QUrl> offered;
    bool handles = true;
    // The lambda captures by reference, so changing handles later changes the answer without
    // setting a new delegate. An offer is recorded only if the label passed itself as the sender.
    m_label->setDelegate([&](DSClickableURLTextField *label, const QUrl &url) {
        if (label == m_label)
            offered << url;
        return handles;
    });
    const QPoint onLink = drawnLink().center();
    click(onLink, onLink);
    QCOMPARE(offered, QList<QUrl>{QUrl(kAbout)});
    QVERIFY2(m_browser.opened.isEmpty(), "a delegate that handles the link keeps the browser out");

    // The delegate is asked again, which makes two offers, but now declines, so the address goes
    // on to the browser.
    handles = false;
    click(onLink, onLink);
    QCOMPARE(offered.size(), 2);
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(kAbout)});
}

void TestLinkLabel::plainTextOpensNothingAndKeepsTheArrow()
{
    // The position has to be taken while the link is still drawn, since drawnLink() finds nothing
    // once the text is plain.
    const QPoint onOldLink = drawnLink().center();
    m_label->setStringValue(QStringLiteral("Software Kelvaro"));
    QVERIFY2(!drawnLink().isValid(), "a plain text is not drawn in the link colour");
    QVERIFY(m_label->urlAtMouse(onOldLink).isEmpty());
    hover(onOldLink);
    QCOMPARE(m_label->cursor().shape(), Qt::ArrowCursor);
    click(onOldLink, onOldLink);
    QVERIFY(m_browser.opened.isEmpty());
}

void TestLinkLabel::cursorIsThePointingHandOnlyOverTheLink()
{
    const QRect link = drawnLink();
    hover(link.center());
    QCOMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    hover(QPoint(link.right() + 15, link.center().y()));
    QCOMPARE(m_label->cursor().shape(), Qt::ArrowCursor);
    // Coming back to the link shows that the arrow was not a final state and that the cursor
    // changes in both directions.
    hover(link.center());
    QCOMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
}

void TestLinkLabel::shorterLinkLeavesNothingAtTheOldPosition()
{
    m_label->setStringValue(QStringLiteral("Software Kelvaro terms of use"), kAbout);
    const QRect longLink = drawnLink();
    m_label->setStringValue(QStringLiteral("Terms"), kTerms);
    const QRect shortLink = drawnLink();
    QVERIFY2(shortLink.right() + 10 < longLink.right(), "the new link is shorter");

    // Three pixels inside the old link's right end. The check above puts this point at least eight
    // pixels beyond the new link, so a hit here could come only from a leftover of the old one.
    const QPoint oldEnd(longLink.right() - 3, longLink.center().y());
    QVERIFY(m_label->urlAtMouse(oldEnd).isEmpty());
    click(oldEnd, oldEnd);
    QVERIFY(m_browser.opened.isEmpty());

    click(shortLink.center(), shortLink.center());
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(kTerms)});
}

// The rows shift the text by different means: contents margins, the label's own margin and
// alignment. Alignment travels as an int and is turned back into Qt::Alignment by the test.
void TestLinkLabel::insetTextIsHitWhereItIsDrawn_data()
{
    QTest::addColumn<QMargins>("contents");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("alignment");
    QTest::newRow("contents margins") << QMargins(40, 4, 0, 0) << 0 << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("label margin") << QMargins() << 6 << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("centred") << QMargins(20, 0, 0, 0) << 0 << int(Qt::AlignCenter);
    QTest::newRow("right aligned") << QMargins(0, 0, 12, 0) << 0 << int(Qt::AlignRight | Qt::AlignBottom);
}

void TestLinkLabel::insetTextIsHitWhereItIsDrawn()
{
    QFETCH(QMargins, contents);
    QFETCH(int, margin);
    QFETCH(int, alignment);
    m_label->setGeometry(10, 10, 240, 40);
    m_label->setContentsMargins(contents);
    m_label->setMargin(margin);
    m_label->setAlignment(Qt::Alignment(alignment));
    const QRect link = drawnLink();
    QVERIFY(link.isValid());

    const int y = link.center().y();
    // The rectangle covers only the coloured glyph pixels, so the probes keep some distance from
    // it: four pixels sideways, six above and below.
    QVERIFY2(!m_label->urlAtMouse(QPoint(link.left() - 4, y)).isValid(), "nothing left of the drawn link");
    QVERIFY2(!m_label->urlAtMouse(QPoint(link.right() + 4, y)).isValid(), "nothing right of the drawn link");
    QVERIFY2(!m_label->urlAtMouse(QPoint(link.center().x(), link.top() - 6)).isValid(), "nothing above it");
    QVERIFY2(!m_label->urlAtMouse(QPoint(link.center().x(), link.bottom() + 6)).isValid(), "nothing below it");

    // One pixel inside each end of the drawn link. Both clicks must open, so a hit area that is
    // shifted or too narrow gives fewer than two openings.
    const QPoint firstLetter(link.left() + 1, y);
    const QPoint lastLetter(link.right() - 1, y);
    click(firstLetter, firstLetter);
    click(lastLetter, lastLetter);
    QCOMPARE(m_browser.opened.size(), 2);
}

void TestLinkLabel::noContextMenu()
{
    const QPoint onLink = drawnLink().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, onLink, m_label->mapToGlobal(onLink));
    QApplication::sendEvent(m_label, &event);
    QCOMPARE(m_host->menus, 0);
}

// The macro supplies main() with a QApplication, which widgets need. The moc output is included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLinkLabel)
#include "test_linklabel.moc"
