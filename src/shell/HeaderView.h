#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace mvt {

// The bar across the top of a screen: brand image, the screen's title and, on the screens one step
// below the main menu, a Back tile that returns there. The owner screen sets the header's frame and
// may add tiles of its own; frames here are written against the header's width, which is the window's.
class HeaderView : public QWidget
{
    Q_OBJECT

public:
    HeaderView(int viewTag, bool editing, QWidget *parent = nullptr);

    bool firstLevel() const { return m_firstLevel; }
    QLabel *viewLabel() const { return m_viewLabel; }
    QLabel *topImageView() const { return m_topImageView; }
    // Null on headers without a Back tile. A screen disables it while it must not be left.
    QPushButton *backButton() const { return m_backButton; }
    QLabel *backLabel() const { return m_backLabel; }

public slots:
    void backButtonActionSelector();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildBackTile(bool editing);
    void layoutFrames();

    bool m_firstLevel = false;
    QLabel *m_topImageView = nullptr;
    QLabel *m_viewLabel = nullptr;
    QLabel *m_backImageView = nullptr;
    QLabel *m_backStripView = nullptr;
    QLabel *m_backLabel = nullptr;
    QPushButton *m_backButton = nullptr;
};

} // namespace mvt
