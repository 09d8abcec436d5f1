#pragma once

#include <functional>

namespace mvt {
class AppDelegate;
}

namespace mvt::bench {

using Settle = std::function<void()>;
using Report = std::function<void(const char *name, double time, double floor)>;

// The shopping-list cases of the screens benchmark, on the program already launched over the large
// cookbook: a list of 500 items among the 5,000 history names, opened on the list detail screen,
// its history picker opened, and one of its rows dragged to the end. Each against the store work it
// is built on.
void benchListScreens(AppDelegate &app, const Settle &settle, const Report &report);

} // namespace mvt::bench
