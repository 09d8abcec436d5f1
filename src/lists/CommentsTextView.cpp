/*
 * Holds a full comment text at its limit by passing key presses, pasted or dropped data and input
 * method commits through the same check before the base editor acts on them.
 */
#include "lists/CommentsTextView.h"

#include <QKeyEvent>

namespace mvt {

namespace {
bool insertsText(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        // Backspace, the arrows and control shortcuts carry no printable text, so they reach the
        // base editor even when the text is full.
        return !event->text().isEmpty() && event->text().at(0).isPrint();
    }
}
} // namespace

CommentsTextView::CommentsTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
}

bool CommentsTextView::shouldChangeText(bool replacesSelection) const
{
    // At 499 characters one more key is let in; at 500 it is refused.
    return replacesSelection || toPlainText().size() < kMaximumLength;
}

void CommentsTextView::keyPressEvent(QKeyEvent *event)
{
    if (insertsText(event) && !shouldChangeText(textCursor().hasSelection())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CommentsTextView::insertFromMimeData(const QMimeData *source)
{
    if (shouldChangeText(textCursor().hasSelection()))
        QPlainTextEdit::insertFromMimeData(source);
}

void CommentsTextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && !shouldChangeText(textCursor().hasSelection())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace mvt
