/*
 * A plain text editor with an optional length limit, applied on two ways in: typed keys and pasted
 * data. Both ask acceptsInsertion before handing over to QPlainTextEdit.
 */
#include "recipes/RecipeTextView.h"

#include <QKeyEvent>
#include <QMimeData>

namespace mvt {

RecipeTextView::RecipeTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool RecipeTextView::acceptsInsertion(const QString &text) const
{
    if (m_limit <= 0 || text.isEmpty() || textCursor().hasSelection())
        return true;
    // Only the present length counts, not that of the new text: with a limit of 500, a text of 499
    // characters accepts and one of 500 refuses.
    return toPlainText().size() < m_limit;
}

void RecipeTextView::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!isReadOnly() && tab && (event->modifiers() & Qt::AltModifier)) {
        if (acceptsInsertion(QStringLiteral("\t")))
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    const bool newline = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = newline ? QStringLiteral("\n") : event->text();
    // Backspace and Ctrl shortcuts carry no text or a control character, so they count as no
    // insertion and stay usable at the limit.
    const bool inserts = newline || (!typed.isEmpty() && typed.at(0).isPrint());
    if (!isReadOnly() && !tab && inserts && !acceptsInsertion(typed))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void RecipeTextView::insertFromMimeData(const QMimeData *source)
{
    if (source && !acceptsInsertion(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace mvt
