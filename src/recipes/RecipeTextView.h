#pragma once

#include <QPlainTextEdit>

namespace mvt {

// The preparation and comments texts of the recipe screen. Return breaks the line, Alt+Tab puts a
// tab in, a plain Tab moves on. With a typing limit, a text at the limit refuses what would only
// add to it (typing or pasting at the caret); replacing a selection, deleting included, still works.
class RecipeTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit RecipeTextView(QWidget *parent = nullptr);

    void setTypingLimit(int characters) { m_limit = characters; }
    int typingLimit() const { return m_limit; }
    // Whether a change that replaces the current selection by text may happen.
    bool acceptsInsertion(const QString &text) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int m_limit = 0;
};

} // namespace mvt
