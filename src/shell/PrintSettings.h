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
    // The shared printer, set to the print layout first; what a print sets stays for Page Setup.
    static QPrinter &preparedPrinter();
    // 50-point margins on every side.
    static void applyPrintLayout(QPrinter &printer);
};

} // namespace mvt
