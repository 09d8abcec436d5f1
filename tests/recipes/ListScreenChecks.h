#pragma once

#include "shell/CustomTableView.h"
#include "shell/RowBulletDelegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace mvt::test {

inline QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

// A click in the middle of the cell, as the mouse gives it: a press, then a release.
inline void clickCell(QAbstractItemView *table, int row, int column)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// A press in the middle of the cell, moves of the pointer with the button held to each offset from
// the press, and the release where the last move left the pointer.
inline void pressMoveRelease(QAbstractItemView *table, int row, int column, const QList<QPoint> &offsets)
{
    const QPoint pressed = table->visualRect(table->model()->index(row, column)).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, pressed);
    QPoint at = pressed;
    for (const QPoint &offset : offsets) {
        at = pressed + offset;
        QTest::mouseMove(table->viewport(), at);
    }
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
}

// The keys that move through a list.
inline QList<int> navigationKeys()
{
    return {Qt::Key_End,  Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp,
            Qt::Key_Down, Qt::Key_Up,   Qt::Key_Right,    Qt::Key_Left};
}

// Types the keys, one after the other, into the widget that has the keyboard, as a user does.
inline void typeKeys(const QList<int> &keys)
{
    for (int key : keys) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "a widget has the keyboard");
        QTest::keyClick(focus, Qt::Key(key));
    }
}

// The table takes the keys once its screen is shown; the keys move its current row, keep it in view and
// leave no row selected, so they open nothing.
inline void checkKeysMoveTheCurrentRow(QAbstractItemView *table, const QList<int> &keys, int expectedRow)
{
    QTRY_COMPARE(QApplication::focusWidget(), table);
    typeKeys(keys);
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(table->currentIndex().row(), expectedRow);
    QVERIFY2(table->viewport()->rect().contains(table->visualRect(table->currentIndex())),
             "the current row is in view");
}

// The cell editor the table has open: the one shown (a closed one may linger until it is deleted).
inline QLineEdit *openCellEditor(QAbstractItemView *table)
{
    for (QLineEdit *editor : table->viewport()->findChildren<QLineEdit *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Types into a cell: the cell is opened as the keyboard opens it, Return ends it.
inline void typeIntoCell(QAbstractItemView *table, int row, int column, const QString &text, bool finish = true)
{
    const QModelIndex index = table->model()->index(row, column);
    table->setCurrentIndex(index);
    table->edit(index);
    QLineEdit *editor = openCellEditor(table);
    QVERIFY(editor);
    QTest::keyClicks(editor, text);
    if (finish)
        QTest::keyClick(editor, Qt::Key_Return);
}

inline RowBullet bulletAt(QAbstractItemView *table, int row, int column)
{
    auto *delegate = qobject_cast<RowBulletDelegate *>(table->itemDelegateForColumn(column));
    return delegate ? delegate->bulletAt(row) : RowBullet::None;
}

} // namespace mvt::test
