#pragma once

#include "shell/AttachedWindow.h"
#include "shell/HeaderTile.h"
#include "shell/ListScreen.h"

#include <QPointer>

#include <memory>

class QPushButton;

namespace mvt {

class AppDelegate;
class FilterModalView;

// The filtered recipes screen (view tag 6): the recipes that carry every name of the stored category
// filter, every recipe when it is empty. The Filter tile opens the filter popover; while it is open,
// Back, the view switch, the Filter tile and the rows do nothing.
class FilterView : public ListScreen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 6;

    explicit FilterView(AppDelegate &app, QWidget *parent = nullptr);
    ~FilterView() override;

    QPushButton *backButton() const { return m_backButton; }
    HeaderTile *filterTile() const { return m_filterTile.get(); }
    AttachedWindow *attachedWindow() const { return m_attachedWindow; }
    FilterModalView *filterModalView() const;

    void closeAttachedWindow() override;

public slots:
    void reloadDataTableView();
    void backButtonActionSelector();
    void filterButtonActionSelector();

protected:
    void tableViewSelectionDidChange(int row) override;
    void layoutTiles() override;

private:
    void segmentAction(int segment);

    AppDelegate &m_app;
    QPushButton *m_backButton;
    std::unique_ptr<HeaderTile> m_filterTile;
    QPointer<AttachedWindow> m_attachedWindow;
};

} // namespace mvt
