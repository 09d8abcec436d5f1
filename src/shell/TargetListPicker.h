#pragma once

#include <QSize>

#include <functional>
#include <memory>

class QWidget;

namespace mvt {

class Recipe;

// How the recipe screen's List tile reaches the target-list picker of the shopping-list screens
// without depending on them: the lists library registers a factory at start, the recipe screen asks
// for a picker and shows it in its popover.
//
// The factory builds the picker's content view for the recipe the screen shows (the content holds
// the recipe; it may be shown while the screen walks on to another recipe). The recipe screen gives
// it the size kContentSize and shows it in an AttachedWindow of the main window below the header's
// centre. The content closes its popover through ShellController::closeChild(0), before or after
// it sends: the recipe screen then hides the popover at once and deletes it (content included) only
// once control has left the content's own slot, so the content may go on working after the call.
// Without a registered factory the List tile does nothing.
class TargetListPicker
{
public:
    using Factory = std::function<QWidget *(const std::shared_ptr<Recipe> &recipe)>;

    static constexpr QSize kContentSize{300, 280};

    static void registerFactory(Factory factory);
    static bool isRegistered();
    // The content view for the recipe, without parent; null without a factory.
    static QWidget *create(const std::shared_ptr<Recipe> &recipe);
};

} // namespace mvt
