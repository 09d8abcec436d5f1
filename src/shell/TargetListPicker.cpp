/*
 * Keeps one factory and calls it for each picker asked for.
 */
#include "shell/TargetListPicker.h"

namespace mvt {

namespace {
TargetListPicker::Factory &factory()
{
    // A static inside the function exists before its first use, even by a registration during
    // start-up.
    static TargetListPicker::Factory registered;
    return registered;
}
} // namespace

void TargetListPicker::registerFactory(Factory made)
{
    factory() = std::move(made);
}

bool TargetListPicker::isRegistered()
{
    return static_cast<bool>(factory());
}

QWidget *TargetListPicker::create(const std::shared_ptr<Recipe> &recipe)
{
    return factory() ? factory()(recipe) : nullptr;
}

} // namespace mvt
