#pragma once

#include "shell/PlateButton.h"

#include <QLatin1String>
#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;

namespace mvt {

class AppDelegate;
class CommentsTextView;
class Item;
class ShoppingList;

// The list detail screen's editing popover, in one of four modes: up to six new items (name and
// quantity per row, the top row first), one item's name and quantity, the list's name, or its
// comments. Done checks what was typed, stores it and closes the popover; a row with a quantity and
// no name, or an empty name, stops it with an alert before anything is stored. Cancel closes it
// and stores nothing. In the text fields Return is Done, Escape is Cancel and Tab goes round the
// fields the mode shows, top row first.
class EditingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QLatin1String kNewItem{"newItem"};
    static constexpr QLatin1String kEditItem{"editItem"};
    static constexpr QLatin1String kEditName{"editName"};
    static constexpr QLatin1String kEditComments{"editComments"};
    static constexpr int kRowCount = 6;

    // The size is the popover's, fixed by the opener.
    EditingView(AppDelegate &app, const QSize &size, QWidget *parent = nullptr);
    ~EditingView() override;

    const QString &editedFieldKey() const { return m_editedFieldKey; }
    void setEditedFieldKey(const QString &key) { m_editedFieldKey = key; }
    const std::shared_ptr<ShoppingList> &editedObject() const { return m_editedObject; }
    void setEditedObject(std::shared_ptr<ShoppingList> list) { m_editedObject = std::move(list); }
    const std::shared_ptr<Item> &editedItemObject() const { return m_editedItemObject; }
    void setEditedItemObject(std::shared_ptr<Item> item) { m_editedItemObject = std::move(item); }

    // Rows 1 (bottom) to 6 (top); row 1 also holds the one item or the list name.
    QLineEdit *inputName(int row) const { return m_inputName.at(row - 1); }
    QLineEdit *inputQuantity(int row) const { return m_inputQuantity.at(row - 1); }
    CommentsTextView *commentsTextView() const { return m_commentsTextView; }
    PlateButton &doneButton() { return m_doneButton; }
    PlateButton &cancelButton() { return m_cancelButton; }

public slots:
    void doneButtonActionSelector();
    void cancelButtonActionSelector();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *textField(int maximumLength);
    void layoutFrames();
    void fillFields();
    // Each answers false when it stopped at an alert, having stored nothing.
    bool storeNewItems();
    bool storeItem();
    bool storeName();
    void storeComments();
    void focusNextField(QLineEdit *from);
    void closePopover();

    AppDelegate &m_app;
    QString m_editedFieldKey;
    std::shared_ptr<ShoppingList> m_editedObject;
    std::shared_ptr<Item> m_editedItemObject;
    QFrame *m_editingViewBox;
    PlateButton m_doneButton;
    PlateButton m_cancelButton;
    QLabel *m_quantityLabel;
    QLabel *m_nameLabel;
    QLabel *m_commentsLabel;
    QLabel *m_shoppingListNameLabel;
    std::array<QLineEdit *, kRowCount> m_inputName{};
    std::array<QLineEdit *, kRowCount> m_inputQuantity{};
    CommentsTextView *m_commentsTextView;
    bool m_firstEntry = true;
};

} // namespace mvt
