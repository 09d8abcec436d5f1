#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>
#include <memory>

class QTextLayout;

namespace mvt {

// A read-only label whose text can be one link: the pointing hand over the link's text, and a press
// and release on the link open it in the browser unless the delegate takes the click.
class DSClickableURLTextField : public QLabel
{
    Q_OBJECT

public:
    // Answers true when it has handled the link itself, so the browser is not asked.
    using Delegate = std::function<bool(DSClickableURLTextField *label, const QUrl &url)>;

    explicit DSClickableURLTextField(QWidget *parent = nullptr);

    // The text without a link, drawn in the label's own font and colour.
    void setStringValue(const QString &text);
    // The whole text as one link, in the link colour, bold and underlined.
    void setStringValue(const QString &text, const QString &url);
    QString stringValue() const { return m_text; }
    QUrl linkURL() const { return m_url; }

    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }

    // The link drawn under a point of the label, or an empty URL.
    QUrl urlAtMouse(const QPoint &position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void showText(const QString &text, const QUrl &url);
    QRect textRect() const;
    QFont textFont() const;
    std::unique_ptr<QTextLayout> layOut() const;
    void updateCursor(const QPoint &position);

    QString m_text;
    QUrl m_url;
    QUrl m_clickedURL;
    Delegate m_delegate;
};

} // namespace mvt
