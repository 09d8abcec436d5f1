#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace mvt {

// The program's alerts: application-modal panels that wait for their answer, and sheets on the main
// window that leave the program running. Texts are shown as plain text, never as markup or formats.
// Code calls Alerts::current(); tests install their own alerts and answer them.
class Alerts
{
public:
    enum class Style
    {
        Warning,
        Informational,
        Critical,
    };

    virtual ~Alerts() = default;

    // A panel with a title, a text (may be empty), the default button and, when not empty, an
    // alternate button; returns once it is closed, true when the alternate button was pressed.
    virtual bool runPanel(Style style, const QString &title, const QString &text, const QString &defaultButton,
                          const QString &alternateButton) = 0;
    // Runs once a sheet has been closed with its button.
    using SheetClosed = std::function<void()>;

    // A sheet on the window with one button; returns at once, and closed runs when it is closed.
    virtual void showSheet(QWidget *window, Style style, const QString &message, const QString &button,
                           SheetClosed closed = {}) = 0;

    // The alerts in use: real message boxes unless others were installed.
    static Alerts &current();
    // Installs alerts the caller keeps alive; nullptr goes back to the message boxes.
    static void setCurrent(Alerts *alerts);
};

} // namespace mvt
