#pragma once

#include <QTimer>
#include <QWidget>

namespace mvt {

// The small spinning wheel of a task under way: twelve spokes, the brightest one going round while
// it animates. It takes no input.
class ActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace mvt
