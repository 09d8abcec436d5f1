/*
 * Shows a conflict message with its four buttons and turns a click, Escape or closing the window
 * into a single answer. All of these paths end in optionSelector, where m_answered lets the first
 * answer through and drops later ones. The answer's tag then goes to the shell controller, if
 * there is one.
 */
#include "online/RequestUserView.h"

#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace mvt {

namespace {
// Shared by the Cancel button and a dismissed window, so both give the same answer.
constexpr int kCancelTag = 3;
} // namespace

RequestUserView::RequestUserView(const QString &message, const QString &option1, const QString &option2,
                                 QWidget *parent)
    : QWidget(parent)
{
    m_messageLabel = new QLabel(message, this);
    styleLabel(m_messageLabel, arialFont(12, true), Qt::white, Qt::AlignLeft | Qt::AlignTop);
    m_messageLabel->setWordWrap(true);
    m_option1Button = answerButton(option1, 0);
    m_option2Button = answerButton(option2, 1);
    m_skipButton = answerButton(Resource::Form_SkipItem(), 2);
    m_cancelButton = answerButton(Resource::Form_Cancel(), kCancelTag);
    layoutFrames();
}

QPushButton *RequestUserView::answerButton(const QString &title, int tag)
{
    auto *button = new QPushButton(title, this);
    // Qt makes push buttons in a dialog auto-default, so Enter could otherwise press an answer the
    // user did not pick.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, tag] { optionSelector(tag); });
    return button;
}

void RequestUserView::layoutFrames()
{
    const double h = height();
    m_messageLabel->setGeometry(flipToQt(10, 230, 300, 44, h));
    m_option1Button->setGeometry(flipToQt(10, 180, 300, 40, h));
    m_option2Button->setGeometry(flipToQt(10, 130, 300, 40, h));
    m_skipButton->setGeometry(flipToQt(10, 80, 300, 40, h));
    m_cancelButton->setGeometry(flipToQt(10, 30, 300, 40, h));
}

void RequestUserView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrames();
}

// Escape and the window's close control reject the dialog; that is the Cancel answer.
void RequestUserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutFrames();
    // The view may be shown more than once; the unique connection keeps the signal from being
    // connected twice.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        connect(dialog, &QDialog::rejected, this, &RequestUserView::windowDismissed, Qt::UniqueConnection);
}

void RequestUserView::windowDismissed()
{
    if (!m_answered)
        optionSelector(kCancelTag);
}

// The modal run ends and the window closes before the answer is handed on, so whatever the answer
// starts runs outside the prompt.
void RequestUserView::optionSelector(int tag)
{
    if (m_answered)
        return;
    // Set before the dialog ends, so anything that ending it sets off finds the question already
    // answered.
    m_answered = true;
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->done(QDialog::Accepted);
    if (ShellController *controller = ShellController::instance())
        controller->userRequest(tag);
}

} // namespace mvt
