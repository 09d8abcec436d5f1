#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace mvt {

// The conflict prompt, the content of the modal window (modal view tag 4): the message and four
// answers, tagged 0 (the first answer), 1 (the second), 2 (skip) and 3 (cancel). An answer ends the
// window's modal run and goes to the controller's userRequest. Escape or closing the window is Cancel.
class RequestUserView : public QWidget
{
    Q_OBJECT

public:
    RequestUserView(const QString &message, const QString &option1, const QString &option2, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_messageLabel; }
    QPushButton *option1Button() const { return m_option1Button; }
    QPushButton *option2Button() const { return m_option2Button; }
    QPushButton *skipButton() const { return m_skipButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // The answer of the clicked button, by its tag.
    void optionSelector(int tag);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *answerButton(const QString &title, int tag);
    void layoutFrames();
    void windowDismissed();

    QLabel *m_messageLabel = nullptr;
    QPushButton *m_option1Button = nullptr;
    QPushButton *m_option2Button = nullptr;
    QPushButton *m_skipButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_answered = false;
};

} // namespace mvt
