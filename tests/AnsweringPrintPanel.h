#pragma once

#include "shell/MenuDialogs.h"

#include <QPrinter>

namespace mvt::test {

// Answers the print panel at once, as a user confirming it (or cancelling, with confirm false), and
// counts the panels shown.
class AnsweringPrintPanel : public MenuDialogs
{
public:
    bool runPrintPanel(QWidget *, QPrinter &) override
    {
        ++panels;
        return confirm;
    }
    bool confirm = true;
    int panels = 0;
};

} // namespace mvt::test
