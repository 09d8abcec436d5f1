#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>

namespace mvt {

// A text field with an optional title image at its left end and an image button at its right end.
// A release inside the button invokes the action (a slot or invokable method name, no arguments)
// on the target. Presses outside the button are swallowed: the field neither edits nor selects
// through them, and no press gives it the focus.
class BGImageTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit BGImageTextField(QWidget *parent = nullptr);

    QString titleImage() const { return m_titleImage; }
    void setTitleImage(const QString &name);
    QString buttonImage() const { return m_buttonImage; }
    void setButtonImage(const QString &name);
    QString alternateButtonImage() const { return m_alternateButtonImage; }
    void setAlternateButtonImage(const QString &name);
    QObject *buttonTarget() const { return m_myTarget; }
    void setButtonTarget(QObject *target) { m_myTarget = target; }
    QByteArray buttonAction() const { return m_myAction; }
    void setButtonAction(const QByteArray &action) { m_myAction = action; }
    bool isButtonPressed() const { return m_mouseDown; }

    // Rectangles in the field's own coordinates; all zero when the image is not set.
    QRect calculateButtonFrame() const;
    QRect calculateImageFrame() const;
    QRect calculateTextFrame(const QRect &rect) const;
    // The image scaled to the field's height minus 3 when it is taller, else the image itself; the named
    // image is untouched.
    QPixmap resizeImage(const QPixmap &image) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap fittedImage(const QString &name) const;
    QRect centredFrame(const QPixmap &image, double x) const;
    void updateTextMargins();

    QString m_titleImage;
    QString m_buttonImage;
    QString m_alternateButtonImage;
    QPointer<QObject> m_myTarget;
    QByteArray m_myAction;
    bool m_mouseDown = false;
};

} // namespace mvt
