#include "shell/StartUpWindowController.h"

#include "shell/AppColors.h"
#include "shell/MasterView.h"
#include "shell/Screen.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace mvt {

namespace {
struct Factories
{
    std::map<int, StartUpWindowController::PlainFactory> plain;
    std::map<int, StartUpWindowController::ParamFactory> withParam;
    std::map<int, StartUpWindowController::OriginFactory> withOrigin;
};

Factories &factories()
{
    static Factories table;
    return table;
}

template <typename Map, typename... Args> Screen *build(const Map &map, int tag, Args... args)
{
    const auto found = map.find(tag);
    return found == map.end() ? nullptr : found->second(args...);
}

constexpr int kMainMenuTag = 0;

// Centred on each axis where the window fits the area, at the area's start where it does not, so its
// title bar and menu bar are on the screen even when the rest cannot be.
int firstPlaceOnAxis(int areaStart, int areaLength, int length)
{
    return length <= areaLength ? areaStart + (areaLength - length) / 2 : areaStart;
}

// The frame's top-left corner: a window not shown yet places its frame there once the frame is known.
QPoint firstPlace(const QRect &available, const QSize &frame)
{
    return QPoint(firstPlaceOnAxis(available.x(), available.width(), frame.width()),
                  firstPlaceOnAxis(available.y(), available.height(), frame.height()));
}
} // namespace

// The screens fill the content area below the menu bar: 800 x 600 at first, never less than
// 800 x 578 (the frames the screens are drawn for include a 22-point title bar).
StartUpWindowController::StartUpWindowController(QObject *parent)
    : QObject(parent), m_window(new QMainWindow), m_content(new QWidget)
{
    m_window->setWindowTitle(QStringLiteral("MVT"));
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_content->setMinimumSize(800, 600 - 22);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_window->setCentralWidget(m_content);
    changeViewController(kMainMenuTag);
}

StartUpWindowController::~StartUpWindowController()
{
    delete m_window;
}

void StartUpWindowController::registerScreen(int tag, PlainFactory factory)
{
    factories().plain[tag] = std::move(factory);
}

void StartUpWindowController::registerScreen(int tag, ParamFactory factory)
{
    factories().withParam[tag] = std::move(factory);
}

void StartUpWindowController::registerScreen(int tag, OriginFactory factory)
{
    factories().withOrigin[tag] = std::move(factory);
}

QMainWindow *StartUpWindowController::window()
{
    if (!m_sized) {
        m_sized = true;
        const int menuHeight = m_window->menuWidget() ? m_window->menuWidget()->sizeHint().height() : 0;
        m_window->resize(800, 600 + menuHeight);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(firstPlace(screen->availableGeometry(), m_window->frameGeometry().size()));
    }
    m_window->show();
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

// The colour goes to the content area only, so the menu bar keeps the desktop's own look.
void StartUpWindowController::setBackground(const QString &hexColor)
{
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, AppColors::colorWithHexColorString(hexColor));
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
}

void StartUpWindowController::changeViewController(int tag)
{
    setBackground(QStringLiteral("333333"));
    if (tag == kMainMenuTag) {
        setBackground(QStringLiteral("000000"));
        install(new MasterView);
        return;
    }
    // Tags that need a parameter are not built by the plain switch.
    if (Screen *screen = build(factories().plain, tag))
        install(screen);
    else
        redisplay();
}

void StartUpWindowController::changeViewController(int tag, int param)
{
    setBackground(QStringLiteral("333333"));
    if (Screen *screen = build(factories().withParam, tag, param))
        install(screen);
    else
        redisplay();
}

void StartUpWindowController::changeViewController(int tag, int origin, int param)
{
    setBackground(QStringLiteral("333333"));
    if (Screen *screen = build(factories().withOrigin, tag, origin, param))
        install(screen);
    else
        redisplay();
}

// Every switch leaves the main window key and in front, once it has been shown at all.
void StartUpWindowController::redisplay()
{
    if (m_window->isVisible())
        window();
    m_window->update();
}

// The replaced screen usually started this switch from one of its own slots, so it is only
// disconnected and hidden now and deleted once control has left it.
void StartUpWindowController::install(Screen *screen)
{
    if (Screen *old = m_currentView) {
        old->discard();
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_currentView = screen;
    m_content->layout()->addWidget(screen);
    screen->show();
    redisplay();
    emit screenChanged(screen->viewTag());
}

} // namespace mvt
