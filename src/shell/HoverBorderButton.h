#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace mvt {

// A momentary button that is only its picture: a border appears while the mouse is inside it, and
// the picture darkens while it is held down.
class HoverBorderButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HoverBorderButton(const QPixmap &picture, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPixmap m_picture;
    // The focus mark shows only when the keyboard brought the focus, not on the window's first focus.
    bool m_keyboardFocus = false;
};

} // namespace mvt
