#pragma once

#include <QTableView>

namespace mvt {

// The tables of the list screens, the list detail screen and the pickers, whose screens act on the row
// that becomes selected. A row is selected by a mouse press on it and by nothing else: neither moving
// the pointer with the button held nor the keyboard selects a row, so one click acts once, on the row
// it pressed. The keys that move through a list scroll it instead (the list screens' CustomTableView
// moves a current row with them). A selection made in code passes.
class ListTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ListTableView(QWidget *parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Scrolls for the arrows, Page Up, Page Down, Home and End; false for any other key.
    bool scrollForKey(int key);

    bool m_handlingKey = false;
};

} // namespace mvt
