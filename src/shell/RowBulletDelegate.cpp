/*
 * Draws one bullet per cell and reports clicks on it. Both painting and mouse handling ask the
 * chooser for the row's bullet at that moment, so nothing is stored here and a change in the
 * list's state shows at the next repaint. The chooser must therefore be callable and give an
 * answer for every row of the model.
 */
#include "shell/RowBulletDelegate.h"

#include "shell/CustomCell.h"
#include "shell/ImageLibrary.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace mvt {

namespace {
constexpr int kConfirmHeight = 20;
constexpr int kConfirmInset = 4;
} // namespace

RowBulletDelegate::RowBulletDelegate(Chooser chooser, QObject *parent)
    : QStyledItemDelegate(parent), m_chooser(std::move(chooser))
{}

// An empty name means there is no picture: None leaves the cell bare, and DeleteConfirm is painted
// as a push button instead.
QString RowBulletDelegate::imageName(RowBullet bullet)
{
    switch (bullet) {
    case RowBullet::Go:
        return QStringLiteral("BulletGo.png");
    case RowBullet::RoundDelete:
        return QStringLiteral("ButtonDelete1");
    case RowBullet::CancelDelete:
        return QStringLiteral("ButtonDelete2");
    case RowBullet::Check:
        return QStringLiteral("BulletCheck.png");
    case RowBullet::CheckOn:
        return QStringLiteral("BulletCheckOn.png");
    case RowBullet::Move:
        return QStringLiteral("Move.png");
    case RowBullet::DeleteIngredient:
        return QStringLiteral("ButtonDeleteIngredients");
    case RowBullet::None:
    case RowBullet::DeleteConfirm:
        break;
    }
    return QString();
}

void RowBulletDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CustomCell::drawHoverHighlight(painter, option, index);
    QStyleOptionViewItem panel(option);
    initStyleOption(&panel, index);
    // The hover highlight has been drawn above, so the style must not add its own, nor treat the
    // cell as focused.
    panel.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);

    const RowBullet bullet = m_chooser(index.row());
    if (bullet == RowBullet::DeleteConfirm) {
        QStyleOptionButton button;
        // In a cell 60 wide and 30 high at the origin, center().y() is 14, so the button's top is
        // 14 - 10 + 1 = 5. That leaves 5 pixels above and below, and the width is 60 - 8 = 52.
        button.rect = QRect(option.rect.left() + kConfirmInset, option.rect.center().y() - kConfirmHeight / 2 + 1,
                            option.rect.width() - 2 * kConfirmInset, kConfirmHeight);
        button.text = Resource::Form_DeleteMessage();
        // Without the enabled flag the style would draw the button greyed out.
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        return;
    }
    const QString name = imageName(bullet);
    if (name.isEmpty())
        return;
    const QPixmap picture = ImageLibrary::pixmap(name);
    // Each side is limited separately and small pictures are not enlarged: a 24 by 24 picture in a
    // cell 40 by 18 is drawn 24 by 18.
    QRect target(QPoint(0, 0), picture.size().boundedTo(option.rect.size()));
    target.moveCenter(option.rect.center());
    painter->drawPixmap(target, picture);
}

bool RowBulletDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const RowBullet bullet = m_chooser(index.row());
        // A click counts on the release of the left button inside the cell, and true marks the
        // event as handled. Other events, and releases over an empty cell, go to the base class.
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()) &&
            bullet != RowBullet::None) {
            emit bulletClicked(bullet, index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace mvt
