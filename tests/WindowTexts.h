#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>

namespace mvt::test {

// The titles of the window's menu bar, in order.
inline QStringList menuTitles(QMainWindow *window)
{
    QStringList titles;
    for (QAction *action : window->menuBar()->actions())
        titles.append(action->text());
    return titles;
}

// Every label text a screen shows.
inline QStringList labelTexts(QWidget *screen)
{
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace mvt::test
