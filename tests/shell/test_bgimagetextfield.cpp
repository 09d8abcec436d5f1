/*
 * Checks a line edit with pictures at its ends, one of them working as a button: where the parts
 * lie, which mouse gestures send the action and how the pressed state is painted. init() builds a
 * read-only field of 250 x 24 whose button has the opener as its target, and the tests read the
 * opener's count to see whether the action went out. Presses on the button are aimed at
 * calculateButtonFrame(), so the mouse tests rest on the geometry test. The focus test makes its
 * own window, since it needs a second field beside the tested one.
 */
#include "shell/BGImageTextField.h"
#include "shell/CustomTextFieldFormatter.h"
#include "shell/ImageLibrary.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace mvt;

namespace {

// Stands in for the list detail screen, which opens the name editor from the button.
class NameEditorOpener : public QObject
{
    Q_OBJECT

public:
    int opened = 0;

public slots:
    // init() hands this name to setButtonAction() as text, so the two spellings must change
    // together.
    void editShoppListNameAction() { ++opened; }
};

} // namespace

class TestBGImageTextField : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesFollowTheImages();
    void pressAndReleaseInsideSendsTheActionOnce();
    void releaseOutsideSendsNothing();
    void pressOutsideTheButtonIsSwallowed();
    void pressesLeaveTheFocusWhereItWas_data();
    void pressesLeaveTheFocusWhereItWas();
    void tallImageIsScaledAndTheResourceKept();
    void pressedButtonShowsTheAlternateImage();

private:
    BGImageTextField *m_field = nullptr;
    NameEditorOpener *m_opener = nullptr;
};

void TestBGImageTextField::init()
{
    // The list name field of the list detail screen.
    m_field = new BGImageTextField;
    m_field->setReadOnly(true);
    // The validator is a child of the field and is deleted with it.
    m_field->setValidator(new CustomTextFieldFormatter(100, m_field));
    m_field->setText(QStringLiteral("Weekend market"));
    m_field->setButtonImage(QStringLiteral("BulletGo.png"));
    m_opener = new NameEditorOpener;
    m_field->setButtonTarget(m_opener);
    m_field->setButtonAction("editShoppListNameAction");
    m_field->resize(250, 24);
    m_field->show();
    // The tests press and grab the field, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_field));
}

void TestBGImageTextField::cleanup()
{
    // The field goes first, while the target of its button still exists.
    delete m_field;
    delete m_opener;
}

void TestBGImageTextField::framesFollowTheImages()
{
    // A 20 x 20 button image in a field 24 high: x = 250 - 20 - 4, centred vertically.
    QCOMPARE(m_field->calculateButtonFrame(), QRect(226, 2, 20, 20));
    QCOMPARE(m_field->calculateImageFrame(), QRect());
    // The text ends at 224, two before the button's left edge at 226.
    QCOMPARE(m_field->calculateTextFrame(QRect(0, 0, 250, 24)), QRect(0, 0, 250 - 26, 24));

    m_field->setTitleImage(QStringLiteral("BulletCheck.png"));
    QCOMPARE(m_field->calculateImageFrame(), QRect(4, 3, 18, 18));
    // The text starts right after the title image, 4 + 18 = 22, and gives up width on both sides:
    // 250 - 22 - 26 = 202.
    QCOMPARE(m_field->calculateTextFrame(QRect(0, 0, 250, 24)), QRect(22, 0, 250 - 22 - 26, 24));

    m_field->setButtonImage(QString());
    // A null image name removes the button, and the text gets its 26 back.
    QCOMPARE(m_field->calculateButtonFrame(), QRect());
    QCOMPARE(m_field->calculateTextFrame(QRect(0, 0, 250, 24)), QRect(22, 0, 228, 24));
}

void TestBGImageTextField::pressAndReleaseInsideSendsTheActionOnce()
{
    const QPoint button = m_field->calculateButtonFrame().center();
    QTest::mousePress(m_field, Qt::LeftButton, {}, button);
    QVERIFY(m_field->isButtonPressed());
    // The press only arms the button; the action waits for the release.
    QCOMPARE(m_opener->opened, 0);
    QTest::mouseRelease(m_field, Qt::LeftButton, {}, button);
    QVERIFY(!m_field->isButtonPressed());
    QCOMPARE(m_opener->opened, 1);
}

void TestBGImageTextField::releaseOutsideSendsNothing()
{
    QTest::mousePress(m_field, Qt::LeftButton, {}, m_field->calculateButtonFrame().center());
    // (40, 12) lies in the text, so this release gives the press up: the button comes up again
    // without sending its action.
    QTest::mouseRelease(m_field, Qt::LeftButton, {}, QPoint(40, 12));
    QCOMPARE(m_opener->opened, 0);
    QVERIFY(!m_field->isButtonPressed());
}

void TestBGImageTextField::pressOutsideTheButtonIsSwallowed()
{
    // The field is made editable, and the cursor, which setText() left at the end, is put at 0. A
    // press handled by QLineEdit in its usual way would then show as a moved cursor or a selected
    // word.
    m_field->setReadOnly(false);
    m_field->deselect();
    m_field->setCursorPosition(0);
    QTest::mouseDClick(m_field, Qt::LeftButton, {}, QPoint(40, 12));
    QTest::mouseClick(m_field, Qt::LeftButton, {}, QPoint(80, 12));
    QCOMPARE(m_field->cursorPosition(), 0);
    QVERIFY(!m_field->hasSelectedText());
    QVERIFY(!m_field->isButtonPressed());
    QCOMPARE(m_opener->opened, 0);
}

void TestBGImageTextField::pressesLeaveTheFocusWhereItWas_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("press and release on the text") << "click";
    QTest::newRow("press with a 1-px move") << "move";
    QTest::newRow("double click on the text") << "double";
    QTest::newRow("press and release on the button") << "button";
}

// A press never makes the field the one that edits: the focus, and with it the edit keys and the
// menu bar's Paste, stays with the field that had it.
void TestBGImageTextField::pressesLeaveTheFocusWhereItWas()
{
    QFETCH(QString, gesture);
    QWidget window;
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 0, 250, 24);
    auto *field = new BGImageTextField(&window);
    field->setReadOnly(true);
    field->setText(QStringLiteral("Weekend market"));
    field->setButtonImage(QStringLiteral("BulletGo.png"));
    field->setGeometry(0, 40, 250, 24);
    window.show();
    // init() has already shown another window, and QApplication::focusWidget() answers for the
    // active one, so this window must be active before the focus is checked.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);

    const QPoint text(40, 12);
    if (gesture == QLatin1String("click")) {
        QTest::mouseClick(field, Qt::LeftButton, {}, text);
    } else if (gesture == QLatin1String("move")) {
        // Moving with the button held is how a plain QLineEdit selects text, which the last check
        // would catch.
        QTest::mousePress(field, Qt::LeftButton, {}, text);
        QTest::mouseMove(field, text + QPoint(1, 0));
        QTest::mouseRelease(field, Qt::LeftButton, {}, text + QPoint(1, 0));
    } else if (gesture == QLatin1String("double")) {
        QTest::mouseDClick(field, Qt::LeftButton, {}, text);
    } else {
        // This field has no button target, so the gesture tests nothing but the focus.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->calculateButtonFrame().center());
    }
    QCOMPARE(QApplication::focusWidget(), other);
    QVERIFY(!field->hasFocus());
    QVERIFY(!field->hasSelectedText());
}

void TestBGImageTextField::tallImageIsScaledAndTheResourceKept()
{
    m_field->resize(250, 16);
    // The 20 x 20 bullet is drawn 13 x 13 in a field 16 high.
    QCOMPARE(m_field->calculateButtonFrame().size(), QSize(13, 13));
    const QPixmap fitted = m_field->resizeImage(ImageLibrary::pixmap(QStringLiteral("BulletGo.png")));
    QCOMPARE(fitted.size(), QSize(13, 13));
    // The library still hands out 20 x 20, so the scaling has to work on a copy and not on the
    // shared picture.
    QCOMPARE(ImageLibrary::pixmap(QStringLiteral("BulletGo.png")).size(), QSize(20, 20));
    // A wide image keeps its proportions.
    QCOMPARE(m_field->resizeImage(ImageLibrary::pixmap(QStringLiteral("FrameMenuButtonBack.png"))).size(),
             QSize(48, 13));
    // An image that fits is left at its size.
    m_field->resize(250, 40);
    // The size follows the field's present height, so the picture regains its full 20 x 20 after
    // having been 13 x 13.
    QCOMPARE(m_field->calculateButtonFrame().size(), QSize(20, 20));
}

void TestBGImageTextField::pressedButtonShowsTheAlternateImage()
{
    const QRect button = m_field->calculateButtonFrame();
    // grab() paints the field as it stands, without waiting for a repaint, and the copy keeps only
    // the button so that nothing else can make two pictures differ.
    auto buttonPixels = [&] { return m_field->grab().toImage().copy(button); };
    const QImage up = buttonPixels();
    QTest::mousePress(m_field, Qt::LeftButton, {}, button.center());
    // No alternate image: the pressed button draws nothing.
    const QImage pressedWithout = buttonPixels();
    QVERIFY(pressedWithout != up);
    // Released outside the button, so this press sends nothing; the single action counted at the
    // end belongs to the second press.
    QTest::mouseRelease(m_field, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(buttonPixels(), up);

    m_field->setAlternateButtonImage(QStringLiteral("ButtonDelete2"));
    QTest::mousePress(m_field, Qt::LeftButton, {}, button.center());
    const QImage pressedWith = buttonPixels();
    QVERIFY(pressedWith != up);
    // Differing from the empty button shows that the alternate picture was found and drawn, not
    // just that the normal one went away.
    QVERIFY(pressedWith != pressedWithout);
    QTest::mouseRelease(m_field, Qt::LeftButton, {}, button.center());
    QCOMPARE(m_opener->opened, 1);
}

QTEST_MAIN(TestBGImageTextField)
#include "test_bgimagetextfield.moc"
