/*
 * Re-evaluates each rule and sets its action's enabled state whenever the menu opens, the focus
 * moves or a watched event passes through the application-wide filter.
 */
#include "shell/MenuItemValidator.h"

#include "shell/Screen.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace mvt {

MenuItemValidator::MenuItemValidator(QMenu *menu) : QObject(menu)
{
    connect(menu, &QMenu::aboutToShow, this, &MenuItemValidator::validate);
    connect(qApp, &QApplication::focusChanged, this, &MenuItemValidator::validate);
    // Installed on the application, so it sees events sent to any widget, and validate must stay
    // cheap.
    qApp->installEventFilter(this);
}

void MenuItemValidator::addRule(QAction *action, Rule rule)
{
    action->setEnabled(rule());
    m_rules.append({action, std::move(rule)});
}

void MenuItemValidator::validate()
{
    for (const auto &[action, rule] : std::as_const(m_rules)) {
        // The guarded pointer is null once the action has been deleted.
        if (action)
            action->setEnabled(rule());
    }
}

bool MenuItemValidator::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::ReadOnlyChange:
        validate();
        break;
    case QEvent::Show:
        if (qobject_cast<Screen *>(watched))
            validate();
        break;
    default:
        break;
    }
    // The filter only observes; true would swallow the event.
    return false;
}

} // namespace mvt
