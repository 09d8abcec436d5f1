#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QAction;
class QMenu;

namespace mvt {

// Keeps a menu's items enabled exactly while what they act on can answer them, as the platform's
// automatic enabling did. The rules are checked when the menu opens, when the focus moves, when a
// screen comes into view, when a text widget turns read-only or editable, and right before a key
// equivalent is matched, so a shortcut never acts on a state the menu has not seen.
class MenuItemValidator : public QObject
{
    Q_OBJECT

public:
    using Rule = std::function<bool()>;

    // Lives as long as the menu.
    explicit MenuItemValidator(QMenu *menu);

    void addRule(QAction *action, Rule rule);
    void validate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::pair<QPointer<QAction>, Rule>> m_rules;
};

} // namespace mvt
