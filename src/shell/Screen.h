#pragma once

#include <QWidget>

class QPrinter;

namespace mvt {

// A screen of the main window. Screens set their children's frames in one layout pass
// (layoutFrames), called on resize, on show and after a mode change, never while painting.
class Screen : public QWidget
{
    Q_OBJECT

public:
    explicit Screen(int viewTag, QWidget *parent = nullptr);

    int viewTag() const { return m_viewTag; }

    // Routed here by the controller for the screens that hold popovers or run a conflict prompt.
    virtual void closeAttachedWindow() {}
    virtual void userAction(int buttonTag) { Q_UNUSED(buttonTag); }
    virtual void cancelSync() {}

    // Screens that print say so; the menu bar's Print follows it.
    virtual bool canPrint() const { return false; }
    virtual void print(QPrinter &printer) { Q_UNUSED(printer); }

    // Stops every observation the screen registered; called when it is replaced.
    virtual void discard();

protected:
    // Connects an outside signal (a shared list, the controller) to this screen so that discard()
    // cuts it at once, even though the screen itself is deleted only later.
    template <typename Sender, typename Signal, typename Slot> void observe(Sender *sender, Signal signal, Slot slot)
    {
        m_observations.append(connect(sender, signal, this, slot));
    }

    virtual void layoutFrames() {}
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_viewTag;
    QList<QMetaObject::Connection> m_observations;
};

} // namespace mvt
