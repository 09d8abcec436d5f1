/*
 * Keeps the one controller pointer without owning it; instance() gives null until one is set.
 */
#include "shell/ShellController.h"

namespace mvt {

namespace {
ShellController *g_controller = nullptr;
}

ShellController *ShellController::instance()
{
    return g_controller;
}

void ShellController::setInstance(ShellController *controller)
{
    g_controller = controller;
}

} // namespace mvt
