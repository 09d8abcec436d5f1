#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace mvt {

// A row of picture segments of one width that act as push buttons: a click reports the segment
// and leaves none selected. Each segment can be enabled on its own.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    SegmentedControl(const QList<QIcon> &segments, int segmentWidth, QWidget *parent = nullptr);

    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    QToolButton *segment(int index) const { return m_segments.at(index); }
    void setImage(const QIcon &image, int index);
    void setEnabled(bool enabled, int index);
    bool isEnabledForSegment(int index) const;

signals:
    void segmentClicked(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QToolButton *> m_segments;
    QButtonGroup *m_group;
    int m_segmentWidth;
};

} // namespace mvt
