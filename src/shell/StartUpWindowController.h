#pragma once

#include <QMainWindow>
#include <QPointer>

#include "shell/Screen.h"

#include <functional>
#include <map>

namespace mvt {

// The main window "MVT" and the switching of its one screen by view tag. Screens of the folders
// above the shell register how they are built; a tag with nothing registered keeps the current screen.
class StartUpWindowController : public QObject
{
    Q_OBJECT

public:
    using PlainFactory = std::function<Screen *()>;
    using ParamFactory = std::function<Screen *(int param)>;
    using OriginFactory = std::function<Screen *(int origin, int param)>;

    explicit StartUpWindowController(QObject *parent = nullptr);
    ~StartUpWindowController() override;

    static void registerScreen(int tag, PlainFactory factory);
    static void registerScreen(int tag, ParamFactory factory);
    static void registerScreen(int tag, OriginFactory factory);

    // The main window, shown, key and in front.
    QMainWindow *window();
    // The window as it is, without showing it.
    QMainWindow *mainWindow() const { return m_window; }
    // The area the screens fill, below the menu bar; it carries the window background.
    QWidget *contentArea() const { return m_content; }
    Screen *view() const { return m_currentView; }

    void changeViewController(int tag);
    void changeViewController(int tag, int param);
    void changeViewController(int tag, int origin, int param);

signals:
    void screenChanged(int tag);

private:
    void setBackground(const QString &hexColor);
    void install(Screen *screen);
    void redisplay();

    QPointer<QMainWindow> m_window;
    QWidget *m_content;
    QPointer<Screen> m_currentView;
    bool m_sized = false;
};

} // namespace mvt
