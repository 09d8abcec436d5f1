/*
 * Edits a shopping list or its items in a popover whose fields depend on the mode string in
 * m_editedFieldKey. The fields of all modes are created up front; layoutFrames places those the
 * mode uses and hides the others. The mode and the records have to be set before the first
 * showing, because the setters neither lay out nor fill anything and fillFields runs just once.
 * Done picks the mode's store method, which writes the typed text into the shared record objects
 * and passes the change to the LocalStore, and the popover closes unless that method answers
 * false.
 */
#include "lists/EditingView.h"

#include "app/AppDelegate.h"
#include "lists/CommentsTextView.h"
#include "shell/CustomTextFieldFormatter.h"
#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/ScreenDialogs.h"
#include "store/Item.h"
#include "store/LocalStore.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mvt {

namespace {
constexpr int kNameLength = 100;
constexpr int kQuantityLength = 70;
// The rows' heights in the box, row 1 at the bottom.
constexpr double kRowY[EditingView::kRowCount] = {10, 40, 70, 100, 130, 160};

} // namespace

// The labels and the comments field are built with m_editingViewBox, so the box has to stay
// declared before them in the class. The two buttons get their frames here from the given size;
// layoutFrames does not move them.
EditingView::EditingView(AppDelegate &app, const QSize &size, QWidget *parent)
    : QWidget(parent), m_app(app), m_editingViewBox(filledBox(QStringLiteral("E8E8E8"), this)),
      m_doneButton(this, QRectF(10, size.height() - 40, 120, 30), size.height(), Resource::Form_Done()),
      m_cancelButton(this, QRectF(size.width() - 130, size.height() - 40, 120, 30), size.height(),
                     Resource::Form_Cancel()),
      m_quantityLabel(fieldLabel(Resource::Form_Quantity(), m_editingViewBox)),
      m_nameLabel(fieldLabel(Resource::Form_Item(), m_editingViewBox)),
      m_commentsLabel(fieldLabel(Resource::Form_Comments(), m_editingViewBox)),
      m_shoppingListNameLabel(fieldLabel(Resource::Form_ShoppingListName(), m_editingViewBox)),
      m_commentsTextView(new CommentsTextView(m_editingViewBox))
{
    resize(size);
    for (int k = 0; k < kRowCount; ++k) {
        m_inputQuantity[k] = textField(kQuantityLength);
        m_inputName[k] = textField(kNameLength);
    }
    m_commentsTextView->setFrameShape(QFrame::NoFrame);
    m_commentsTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commentsTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(m_doneButton.button(), &QPushButton::clicked, this, &EditingView::doneButtonActionSelector);
    connect(m_cancelButton.button(), &QPushButton::clicked, this, &EditingView::cancelButtonActionSelector);
}

EditingView::~EditingView() = default;

// Makes one hidden, length-limited field inside the box. The field owns its validator, and the
// event filter is what gives it the popover's Return, Escape and Tab.
QLineEdit *EditingView::textField(int maximumLength)
{
    auto *field = new QLineEdit(m_editingViewBox);
    field->setValidator(new CustomTextFieldFormatter(maximumLength, field));
    field->installEventFilter(this);
    field->hide();
    return field;
}

void EditingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrames();
}

// The fields are filled from the records once, at the first showing; later ones keep what was typed.
void EditingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutFrames();
    if (m_firstEntry) {
        m_firstEntry = false;
        fillFields();
    }
}

void EditingView::layoutFrames()
{
    const double w = width();
    const double h = height();
    // Frames are given with y counted up from the bottom. The box leaves the top 50 units to the
    // buttons: at a height of 280 it covers 0 to 230 and the buttons cover 240 to 270.
    const double bh = h - 50;
    m_editingViewBox->setGeometry(flipToQt(0, 0, w, bh, h));
    QList<QWidget *> placed;
    const auto place = [&placed, bh](QWidget *widget, double x, double y, double width, double height) {
        widget->setGeometry(flipToQt(x, y, width, height, bh));
        placed.append(widget);
    };
    // For a width of 300 this is 120, so the names span 10 to 130 and the quantities 155 to 275.
    const double half = w / 2 - 30;
    if (m_editedFieldKey == kNewItem) {
        place(m_nameLabel, 10, 188, 120, 22);
        place(m_quantityLabel, w / 2 + 5, 188, 120, 22);
        for (int k = 0; k < kRowCount; ++k) {
            place(m_inputName[k], 10, kRowY[k], half, 25);
            place(m_inputQuantity[k], w / 2 + 5, kRowY[k], half, 25);
        }
    } else if (m_editedFieldKey == kEditItem) {
        place(m_nameLabel, 10, 38, 120, 22);
        place(m_quantityLabel, w / 2 + 5, 38, 120, 22);
        place(m_inputName[0], 10, 10, half, 25);
        place(m_inputQuantity[0], w / 2 + 5, 10, half, 25);
    } else if (m_editedFieldKey == kEditName) {
        // As wide as the field, so the label's longer translations are not cut off.
        place(m_shoppingListNameLabel, 10, 38, w - 30, 22);
        place(m_inputName[0], 10, 10, w - 30, 25);
    } else if (m_editedFieldKey == kEditComments) {
        place(m_commentsLabel, 10, 40, 100, 22);
        place(m_commentsTextView, 10, 5, w - 30, 40);
    }
    // What the mode does not show keeps no frame and is hidden, so it cannot take the focus either.
    for (QWidget *child : m_editingViewBox->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Only the box's direct children come through this loop, so the inner widgets of the
        // comments editor are left to the editor itself.
        if (!placed.contains(child))
            child->setGeometry(0, 0, 0, 0);
        // focusNextField relies on this flag to tell which fields belong to the mode.
        child->setVisible(placed.contains(child));
    }
}

void EditingView::fillFields()
{
    // Editing one item or the list's name uses the bottom row, index 0. New items start at the top
    // row instead, index 5, where the Tab cycle also begins.
    QWidget *focus = m_inputName[0];
    if (m_editedFieldKey == kNewItem) {
        focus = m_inputName[kRowCount - 1];
    } else if (m_editedFieldKey == kEditItem && m_editedItemObject) {
        m_inputName[0]->setText(m_editedItemObject->itemName().value_or(QString()));
        m_inputQuantity[0]->setText(m_editedItemObject->quantity().value_or(QString()));
    } else if (m_editedFieldKey == kEditName && m_editedObject) {
        m_inputName[0]->setText(m_editedObject->shoppingListName().value_or(QString()));
    } else if (m_editedFieldKey == kEditComments && m_editedObject) {
        m_commentsTextView->setPlainText(m_editedObject->shoppingListComments().value_or(QString()));
        focus = m_commentsTextView;
    }
    // The popover gives its content the focus when it is shown; the proxy passes it on to the field.
    setFocusProxy(focus);
    focus->setFocus(Qt::OtherFocusReason);
}

void EditingView::doneButtonActionSelector()
{
    // Without a list there is nothing to store into, and the popover stays open.
    if (!m_editedObject)
        return;
    // Stays true for the comments, which have no check that could fail, and for an unknown mode,
    // which closes with nothing stored.
    bool stored = true;
    if (m_editedFieldKey == kNewItem)
        stored = storeNewItems();
    else if (m_editedFieldKey == kEditItem)
        stored = storeItem();
    else if (m_editedFieldKey == kEditName)
        stored = storeName();
    else if (m_editedFieldKey == kEditComments)
        storeComments();
    if (stored)
        closePopover();
}

void EditingView::cancelButtonActionSelector()
{
    closePopover();
}

// Every row is checked before the first item is stored, so an alert leaves the list as it was.
bool EditingView::storeNewItems()
{
    QList<std::pair<QString, QString>> pending;
    // Goes from the top row down, so the items are added in the order they are read on screen. A
    // row with both fields empty is skipped, and gaps between filled rows do no harm.
    for (int k = kRowCount - 1; k >= 0; --k) {
        const QString name = m_inputName[k]->text();
        const QString quantity = m_inputQuantity[k]->text();
        if (!name.isEmpty()) {
            pending.append({name, quantity});
        } else if (!quantity.isEmpty()) {
            ScreenDialogs::instance().showAlertPanel(this, Resource::Form_IntroduceItemCorrectly());
            return false;
        }
    }
    LocalStore &store = m_app.store();
    for (const auto &[name, quantity] : pending) {
        // A name the list already holds is passed over without an alert, its typed quantity
        // included, and the popover still closes.
        if (store.ItemExistInDatabase(m_editedObject, name))
            continue;
        store.addItem(m_editedObject);
        // addItem returns nothing that is used here; the new item is taken to be the last of
        // itemsByShoppingList. It has to be fetched before anything else adds to that collection
        // or reorders it.
        const std::shared_ptr<Item> item = store.itemsByShoppingList()->last();
        item->setItemName(name);
        item->setQuantity(quantity);
        // Name and quantity are set before this call and before the item goes into the history, so
        // both work on the filled item.
        item->unloadData();
        store.addToHistory(item);
    }
    return true;
}

bool EditingView::storeItem()
{
    const QString name = m_inputName[0]->text();
    if (name.isEmpty()) {
        ScreenDialogs::instance().showAlertPanel(this, Resource::Form_IntroduceItemCorrectly());
        return false;
    }
    // With no item to change, Done simply closes the popover.
    if (!m_editedItemObject)
        return true;
    m_editedItemObject->setItemName(name);
    // An empty quantity is accepted and replaces the old one; only the name is required.
    m_editedItemObject->setQuantity(m_inputQuantity[0]->text());
    m_editedItemObject->unloadData();
    m_app.store().shoppListHasBeenModified(m_editedObject);
    return true;
}

// The name is stored as typed, blanks included, and may be another list's name too.
bool EditingView::storeName()
{
    const QString name = m_inputName[0]->text();
    if (name.isEmpty()) {
        ScreenDialogs::instance().showAlertPanel(this, Resource::Form_IntroduceShoppingListNameName());
        return false;
    }
    m_editedObject->setShoppingListName(name);
    m_editedObject->unloadData();
    m_app.store().shoppListHasBeenModified(m_editedObject);
    return true;
}

void EditingView::storeComments()
{
    // An empty text is stored as well, which is how comments are cleared. The length was already
    // limited while typing, so it is not checked here.
    m_editedObject->setShoppingListComments(m_commentsTextView->toPlainText());
    m_editedObject->unloadData();
    m_app.store().shoppListHasBeenModified(m_editedObject);
}

void EditingView::closePopover()
{
    m_app.closeChild(0);
}

// Sees the keys before the field does, and true keeps them from it; otherwise Tab would follow
// Qt's own focus order. The comments editor has no such filter, so there Return and Tab go into
// the text.
bool EditingView::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doneButtonActionSelector();
        return true;
    case Qt::Key_Escape:
        cancelButtonActionSelector();
        return true;
    case Qt::Key_Tab:
        focusNextField(field);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Name 6, quantity 6, name 5, ... quantity 1, and round again; fields the mode does not show are
// passed over, since they cannot take the focus.
void EditingView::focusNextField(QLineEdit *from)
{
    QList<QLineEdit *> cycle;
    for (int k = kRowCount - 1; k >= 0; --k)
        cycle << m_inputName[k] << m_inputQuantity[k];
    const auto start = cycle.indexOf(from);
    // The cycle has 12 entries, from name 6 at 0 to quantity 1 at 11. From quantity 1 the first
    // step wraps to (11 + 1) % 12 = 0. When one item is edited, entries 0 to 9 are hidden and step
    // 11 reaches name 1 at 10. The last step comes back to the starting field, so a lone field
    // keeps the focus.
    for (int step = 1; step <= cycle.size(); ++step) {
        QLineEdit *next = cycle[(start + step) % cycle.size()];
        if (!next->isHidden()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace mvt
