/*
 * Creates a fixed-size modal dialog and, if a prompt factory is registered, a hidden prompt inside
 * it. changeViewController then puts the prompt into the layout or takes it out, and window()
 * brings the dialog to the front.
 */
#include "shell/ModalWindowController.h"

#include "shell/AppColors.h"

#include <QVBoxLayout>

namespace mvt {

namespace {
ModalWindowController::PromptFactory &promptFactory()
{
    // Built on first use, so a registration made during static initialization finds it ready.
    static ModalWindowController::PromptFactory factory;
    return factory;
}
} // namespace

ModalWindowController::ModalWindowController(QWidget *parent, const QString &message, const QString &option1,
                                             const QString &option2, int tag)
    : m_window(new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint))
{
    m_window->setModal(true);
    m_window->setFixedSize(320, 280);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read only here: the factory must be registered before construction, and it must return a
    // widget, which the dialog then owns.
    if (promptFactory()) {
        m_requestUserView = promptFactory()(message, option1, option2);
        m_requestUserView->setParent(m_window);
        m_requestUserView->hide();
    }
    changeViewController(tag);
}

ModalWindowController::~ModalWindowController()
{
    // The pointer is already null if the parent deleted the dialog first, and deleting null does
    // nothing.
    delete m_window;
}

void ModalWindowController::registerPrompt(PromptFactory factory)
{
    promptFactory() = std::move(factory);
}

// The prompt is the only view this window shows; any other tag leaves it empty.
void ModalWindowController::changeViewController(int tag)
{
    // Removing the view from the layout does not delete it, so the same prompt can be shown again.
    if (m_currentView) {
        m_window->layout()->removeWidget(m_currentView);
        m_currentView->hide();
        m_currentView = nullptr;
    }
    if (tag != kRequestUserTag || !m_requestUserView)
        return;
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, AppColors::colorWithHexColorString(QStringLiteral("333333")));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_currentView = m_requestUserView;
    m_window->layout()->addWidget(m_currentView);
    m_currentView->show();
}

QDialog *ModalWindowController::window()
{
    // Does not wait for an answer, as exec() would.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

} // namespace mvt
