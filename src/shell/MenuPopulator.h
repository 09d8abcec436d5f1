#pragma once

#include <QString>

class QMainWindow;
class QMenu;

namespace mvt {

// Builds the menu bar in code from the catalogue texts of the current language. It is rebuilt
// whole on every language change, so its texts always follow the language and its menus never
// pile up. The desktop has no application-wide hiding: Hide minimises the main window.
class MenuPopulator
{
public:
    static QString productName();

    static void populateMainMenu(QMainWindow *window);
    static void populateApplicationMenu(QMenu *menu, QMainWindow *window);
    static void populateFileMenu(QMenu *menu, QMainWindow *window);
    static void populateEditMenu(QMenu *menu);
    static void populateWindowMenu(QMenu *menu, QMainWindow *window);
};

} // namespace mvt
