#pragma once

class QPrinter;

namespace mvt {

// The one set of print settings the program keeps: Page Setup changes it and every recipe and
// list print uses it, with 50-point margins.
class PrintSettings
{
public:
    static constexpr double kMarginPoints = 50;

    static QPrinter &sharedPrinter();
};

} // namespace mvt
