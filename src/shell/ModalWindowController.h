#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

namespace mvt {

// The small application-modal window that holds the conflict prompt (modal view tag 4).
// The prompt's content view is registered by the folder that builds it.
class ModalWindowController : public QObject
{
    Q_OBJECT

public:
    using PromptFactory =
        std::function<QWidget *(const QString &message, const QString &option1, const QString &option2)>;
    static constexpr int kRequestUserTag = 4;

    ModalWindowController(QWidget *parent, const QString &message, const QString &option1, const QString &option2,
                          int tag);
    ~ModalWindowController() override;

    static void registerPrompt(PromptFactory factory);

    void changeViewController(int tag);
    // The dialog, key and in front.
    QDialog *window();
    QWidget *currentView() const { return m_currentView; }
    QWidget *requestUserView() const { return m_requestUserView; }

private:
    QPointer<QDialog> m_window;
    QPointer<QWidget> m_currentView;
    QPointer<QWidget> m_requestUserView;
};

} // namespace mvt
