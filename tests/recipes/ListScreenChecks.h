#pragma once

#include "shell/CustomTableView.h"
#include "shell/RowBulletDelegate.h"

#include <QAbstractItemModel>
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
