#pragma once

#include <QPlainTextEdit>

namespace mvt {

// The editing popover's comments: Return starts a new line and Tab inserts a tab. Once the text
// holds kMaximumLength characters or more, typing or pasting with nothing selected adds nothing;
// deletions and replacing a selection still work, and a paste below the limit goes in whole.
class CommentsTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaximumLength = 500;

    explicit CommentsTextView(QWidget *parent = nullptr);

    // Whether a change of the text may go ahead: always, unless it would only add to a full text.
    bool shouldChangeText(bool replacesSelection) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
};

} // namespace mvt
