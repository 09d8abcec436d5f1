#pragma once

#include "shell/CustomTableView.h"
#include "shell/RowBulletDelegate.h"

#include <QAbstractItemModel>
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

inline RowBullet bulletAt(QAbstractItemView *table, int row, int column)
{
    auto *delegate = qobject_cast<RowBulletDelegate *>(table->itemDelegateForColumn(column));
    return delegate ? delegate->bulletAt(row) : RowBullet::None;
}

} // namespace mvt::test
