#include "lists/ShoppListView.h"

#include "app/AppDelegate.h"
#include "lists/EditingView.h"
#include "lists/ItemsModalView.h"
#include "lists/SuggestionsModalView.h"
#include "shell/AttachedWindow.h"
#include "shell/BGImageTextField.h"
#include "shell/BottomBar.h"
#include "shell/CustomTextFieldFormatter.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/HtmlPrinter.h"
#include "shell/ImageLibrary.h"
#include "shell/LabelStyle.h"
#include "shell/ListTableModel.h"
#include "shell/TableSetup.h"
#include "shell/TransparentButton.h"
#include "store/Item.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "store/ShoppingList.h"
#include "texts/Resource.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace mvt {

namespace {
constexpr int kListsTag = 2;
constexpr int kRecipeTag = 9;
constexpr int kFromRecipeList = 0;
constexpr double kHeaderHeight = 106;
constexpr int kRowHeight = 23;
constexpr int kNameLength = 100;
constexpr double kNewItemsHeight = 270;
constexpr double kOneFieldHeight = 120;

} // namespace

// The index is used just once, to fetch the record; m_shoppingList then holds it, so later changes
// in the order of the store's lists do not matter. The index must be valid, which detailScreen
// checks before building the screen.
ShoppListView::ShoppListView(AppDelegate &app, int listIndex, QWidget *parent)
    : Screen(kViewTag, parent), m_app(app), m_shoppingList(app.store().shoppingLists()->at(listIndex))
{
    build();
}

ShoppListView::ShoppListView(AppDelegate &app, int recipeIndex, int listIndex, QWidget *parent)
    : Screen(kViewTag, parent), m_app(app), m_shoppingList(app.store().shoppingLists()->at(listIndex))
{
    const auto recipes = app.store().recipes();
    // An index outside the recipes leaves m_originRecipe empty, and Back then leads to the lists
    // screen.
    if (recipeIndex >= 0 && recipeIndex < recipes->size())
        m_originRecipe = recipes->at(recipeIndex);
    build();
}

ShoppListView::~ShoppListView() = default;

// The steps depend on each other: the list's data is loaded before drawBoxes shows its texts, and
// the header, the box and the table must exist before the tiles, the fields and the bullets that
// are built on them.
void ShoppListView::build()
{
    m_shoppingList->loadData();
    m_headerView = new HeaderView(kListsTag, false, this);
    createHeaderButtons();
    m_shoppListViewBox = filledBox(QStringLiteral("E8E8E8"), this);
    drawLabels();
    drawBoxes();
    createBullets();
    m_goButton = new QToolButton(m_shoppListViewBox);
    m_goButton->setIcon(ImageLibrary::pixmap(QStringLiteral("BulletGo.png")));
    m_goButton->setIconSize(QSize(20, 20));
    m_goButton->setAutoRaise(true);
    m_goButton->setAccessibleName(Resource::Form_Comments());
    connect(m_goButton, &QToolButton::clicked, this, qOverload<>(&ShoppListView::editBulletActionSelector));
    m_bottomBarView = new BottomBar(QStringLiteral("333333"), QStringLiteral("FFFFFF"), this);
    loadItems();
    reloadTable();
    // The store names the list a removal concerns; only itemsByShoppingList affects the rows of
    // this screen.
    observe(&m_app.store(), &LocalStore::removed, [this](const QString &key, int) {
        if (key != QLatin1String("itemsByShoppingList"))
            return;
        loadItems();
        reloadTable();
    });
}

void ShoppListView::createHeaderButtons()
{
    // The screen's own Back lies over the header's Back tile, which would lead to the main menu.
    m_backToShoppingListButton = transparentButton(Resource::Form_Back(), m_headerView);
    m_backToShoppingListButton->setToolTip(Resource::Form_Back());
    connect(m_backToShoppingListButton, &QPushButton::clicked, this, &ShoppListView::backButtonActionSelector);
    // Builds one tile and wires its button to a slot. The x and width passed here are repeated in
    // layoutTiles, which sets the button's frame, so moving a tile means changing both places.
    const auto tile = [this](const char *icon, double x, double width, const QString &caption, const QString &tip,
                             void (ShoppListView::*action)()) {
        auto made = std::make_unique<HeaderTile>(m_headerView, x, width,
                                                 HeaderTile::Look{QString::fromLatin1(icon), caption, tip});
        connect(made->button(), &QPushButton::clicked, this, action);
        return made;
    };
    m_addTile = tile("FrameMenuButtonNew.png", 89, HeaderTile::kNarrowWidth, Resource::Form_Add(),
                     Resource::Form_AddItemstt(), &ShoppListView::addItemActionSelector);
    m_editTile = tile("FrameMenuButtonEdit.png", 156, HeaderTile::kNarrowWidth, Resource::Form_Edit(),
                      Resource::Form_DeleteItemstt(), &ShoppListView::editButtonActionSelector);
    m_clearTile = tile("FrameMenuButtonDelete.png", 223, HeaderTile::kNarrowWidth, Resource::Form_Clear(),
                       Resource::Form_ClearItemstt(), &ShoppListView::clearButtonActionSelector);
    m_historyTile = tile("FrameMenuButtonHistory.png", 290, HeaderTile::kNarrowWidth, Resource::Form_History(),
                         Resource::Form_Historytt(), &ShoppListView::historyButtonActionSelector);
    m_suggestionsTile =
        tile("FrameMenuButtonSuggestions.png", 357, HeaderTile::kWideWidth, Resource::Form_Suggestions(),
             Resource::Form_SuggestionItems(), &ShoppListView::suggestionsButtonActionSelector);
    m_printTile = tile("FrameMenuButtonPrint.png", 446, HeaderTile::kNarrowWidth, Resource::Form_Print(),
                       Resource::Form_PrintShoppingListtt(), &ShoppListView::printButtonActionSelector);
}

void ShoppListView::drawLabels()
{
    m_shoppListNameLabel = fieldLabel(Resource::Form_ShoppingListName(), m_shoppListViewBox);
    m_itemsListLabel = fieldLabel(Resource::Form_Items(), m_shoppListViewBox);
    m_shoppListCommentsLabel = fieldLabel(Resource::Form_Comments(), m_shoppListViewBox);
}

void ShoppListView::drawBoxes()
{
    m_inputShoppListName = new BGImageTextField(m_shoppListViewBox);
    m_inputShoppListName->setReadOnly(true);
    // Read-only and changed through its button: neither a press nor the focus a hidden tile gives up
    // goes into the name.
    m_inputShoppListName->setFocusPolicy(Qt::NoFocus);
    m_inputShoppListName->setValidator(new CustomTextFieldFormatter(kNameLength, m_inputShoppListName));
    m_inputShoppListName->setButtonImage(QStringLiteral("BulletGo.png"));
    m_inputShoppListName->setButtonTarget(this);
    // The slot is named as text, so renaming editShoppListNameAction needs the same change in this
    // string, which the compiler does not check.
    m_inputShoppListName->setButtonAction("editShoppListNameAction");
    createTableView();
    m_commentsTextView = new QPlainTextEdit(m_shoppListViewBox);
    m_commentsTextView->setReadOnly(true);
    // setReadOnly sets interaction flags of its own, so these must come after it; they let the
    // text be selected with the keyboard as well as the mouse.
    m_commentsTextView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_commentsTextView->setFrameShape(QFrame::NoFrame);
    m_commentsTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_commentsTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    showListTexts();
}

void ShoppListView::createTableView()
{
    m_itemsTableView = new ItemTableView(*this, m_shoppListViewBox);
    // Only the item column has text; the outer two are drawn by the bullet delegates and answer
    // with an empty string. The row check covers a request for a row that m_itemsList no longer
    // has.
    m_model = new ListTableModel(
        {
            {QStringLiteral("checkColumn"), 50, true, QString()},
            {QStringLiteral("itemColumn"), 190, false, Resource::Form_Item()},
            {QStringLiteral("editColumn"), 80, true, QString()},
        },
        [this] { return static_cast<int>(m_itemsList.size()); },
        [this](int row, int column) {
            return column == ItemColumn && row < m_itemsList.size() ? m_itemsList[row].text() : QString();
        },
        nullptr);
    setUpTable(m_itemsTableView, m_model, kRowHeight);
    connectRowSelection(m_itemsTableView, this, [this](int row) { tableViewSelectionDidChange(row); });
}

void ShoppListView::createBullets()
{
    auto *check = new RowBulletDelegate([this](int row) { return checkColumnBullet(row); }, m_itemsTableView);
    auto *edit = new RowBulletDelegate([this](int row) { return editColumnBullet(row); }, m_itemsTableView);
    m_itemsTableView->setItemDelegateForColumn(CheckColumn, check);
    m_itemsTableView->setItemDelegateForColumn(EditColumn, edit);
    connect(check, &RowBulletDelegate::bulletClicked, this, &ShoppListView::onBullet);
    connect(edit, &RowBulletDelegate::bulletClicked, this, &ShoppListView::onBullet);
}

RowBullet ShoppListView::checkColumnBullet(int row) const
{
    if (m_isEditing)
        return m_itemState.markBullet(row);
    const bool done = row >= 0 && row < m_itemsList.size() && m_itemsList[row].completed;
    return done ? RowBullet::CheckOn : RowBullet::Check;
}

RowBullet ShoppListView::editColumnBullet(int row) const
{
    // Move is passed as the ordinary bullet of delete mode, which m_itemState may replace for a
    // pending row; outside delete mode the bullet opens the item's editor.
    return m_isEditing ? m_itemState.confirmBullet(row, RowBullet::Move) : RowBullet::Go;
}

// The check marks change on the press that selected the row; the move handle only drags.
void ShoppListView::onBullet(RowBullet bullet, int row)
{
    if (bullet == RowBullet::Go) {
        editBulletActionSelector(row);
        return;
    }
    PendingDeletion::runStep(bullet, row,
                             {[this](int pending) { deleteFirstActionSelector(pending); },
                              [this] { cancelDeleteActionSelector(); },
                              [this](int confirmed) { deleteConfirmActionSelector(confirmed); }});
}

// The done mark and the position come with the item, read by the same query a moment ago; asking
// the store for them again would cost two more queries per row.
ItemRow ShoppListView::makeRow(const std::shared_ptr<Item> &item)
{
    ItemRow row;
    row.item = item->itemName().value_or(QString());
    row.quantity = item->quantity().value_or(QString());
    row.itemId = item->primaryKey();
    row.shoppingListId = item->shoppingListId();
    row.deviceId = item->deviceId();
    // Only a stored 1 counts as done; a missing mark or another number gives an unticked row. A
    // missing position likewise becomes 0.
    row.completed = item->completed().value_or(0) == 1;
    row.order = item->ordering().value_or(0);
    row.itemObj = item;
    return row;
}

void ShoppListView::loadItems()
{
    // The old rows are kept aside for the comparison at the end, and m_itemsList starts empty, so
    // it stays empty if the store no longer holds this list.
    const QList<ItemRow> before = std::exchange(m_itemsList, {});
    LocalStore &store = m_app.store();
    if (store.shoppingLists()->contains(m_shoppingList)) {
        // The store has one shared item list, which may have held another shopping list's items
        // until now, so this call has to come before itemsByShoppingList is read.
        store.inspectShoppingList(m_shoppingList);
        const auto items = store.itemsByShoppingList();
        m_itemsList.reserve(items->size());
        for (const std::shared_ptr<Item> &item : *items)
            m_itemsList.append(makeRow(item));
        // The stable sort keeps the store's order among equal positions: A, B, C with orders 2, 0,
        // 2 come out as B, A, C.
        std::stable_sort(m_itemsList.begin(), m_itemsList.end(),
                         [](const ItemRow &a, const ItemRow &b) { return a.order < b.order; });
    }
    // The pending deletion names a row: once other items stand in the rows, it would name another item.
    if (m_itemState.pendingRow() >= 0 && !sameItems(before, m_itemsList))
        m_itemState.clear(static_cast<int>(m_itemsList.size()));
}

// Compares the rows pairwise by their three keys, not by name or done mark, so a renamed or ticked
// item still counts as the same. Lists of different length are unequal, and so are the same items
// in another order.
bool ShoppListView::sameItems(const QList<ItemRow> &rows, const QList<ItemRow> &others)
{
    return std::equal(
        rows.cbegin(), rows.cend(), others.cbegin(), others.cend(), [](const ItemRow &a, const ItemRow &b) {
            return a.itemId == b.itemId && a.shoppingListId == b.shoppingListId && a.deviceId == b.deviceId;
        });
}

QString ShoppListView::textComments() const
{
    return m_shoppingList->shoppingListComments().value_or(QString());
}

void ShoppListView::showListTexts()
{
    m_inputShoppListName->setText(m_shoppingList->shoppingListName().value_or(QString()));
    m_commentsTextView->setPlainText(textComments());
}

void ShoppListView::reloadTable()
{
    m_model->reloadData();
}

void ShoppListView::tableViewSelectionDidChange(int row)
{
    if (m_isEditing || m_attachedWindow || row >= m_itemsList.size())
        return;
    // A press on the edit bullet selects its row too; the bullet edits the item and ticks nothing.
    if (m_itemsTableView->pressedColumn() == EditColumn)
        return;
    // The row shows the new mark only once it is stored; a failed store leaves the row as it was, and
    // unselected, so the next click on it tries again.
    const auto unselect = qScopeGuard([this] { m_itemsTableView->clearSelection(); });
    ItemRow &item = m_itemsList[row];
    LocalStore &store = m_app.store();
    store.updateItem(item.item, item.itemId, item.shoppingListId, item.deviceId, item.completed ? 0 : 1);
    item.completed = !item.completed;
    store.inspectShoppingList(m_shoppingList);
    reloadTable();
}

void ShoppListView::layoutFrames()
{
    const double w = width();
    // h counts the title bar as well, while the flip uses the widget's own height. The header's
    // top therefore comes out at minus kTitleBarHeight, and the box starts at kHeaderHeight minus
    // kTitleBarHeight and reaches the bottom.
    const double h = height() + kTitleBarHeight;
    const QRect header = flipToQt(0, h - kHeaderHeight, w, kHeaderHeight, height());
    m_headerView->setGeometry(header);
    if (m_editingHeaderView)
        m_editingHeaderView->setGeometry(header);
    m_shoppListViewBox->setGeometry(flipToQt(0, 0, w, h - kHeaderHeight, height()));
    layoutBox();
    m_bottomBarView->setGeometry(flipToQt(0, 0, w, 22, height()));
    m_bottomBarView->raise();
    layoutTiles();
}

void ShoppListView::layoutBox()
{
    // Positions count upwards from the box's lower edge. In a box of 800 by 500 the column is 480
    // wide from x 160; the table reaches from 130 up to 400, where the Items label begins, and it
    // shrinks with the box while the comments keep their height.
    const double bw = m_shoppListViewBox->width();
    const double bh = m_shoppListViewBox->height();
    const auto place = [bh](QWidget *widget, double x, double y, double w, double h) {
        widget->setGeometry(flipToQt(x, y, w, h, bh));
    };
    place(m_shoppListNameLabel, 0.2 * bw, bh - 40, 200, 22);
    place(m_inputShoppListName, 0.2 * bw, bh - 68, 0.6 * bw, 24);
    place(m_itemsListLabel, 0.2 * bw, bh - 100, 200, 22);
    place(m_itemsTableView, 0.2 * bw, 130, 0.6 * bw, bh - 230);
    place(m_shoppListCommentsLabel, 0.2 * bw, 100, 0.6 * bw, 22);
    place(m_commentsTextView, 0.2 * bw, 30, 0.6 * bw, 65);
    place(m_goButton, 0.8 * bw - 40, 42, 25, 25);
    // The button lies on the right end of the comments view, at x 600 to 625 in a box 800 wide
    // where the view ends at 640, so it has to be on top to get the click.
    m_goButton->raise();
}

// Each tile's button lies exactly over its icon. In delete mode only Done answers in the tile row.
void ShoppListView::layoutTiles()
{
    const bool normal = !m_isEditing;
    // Delete mode gives these buttons a size of 0 by 0; the tiles themselves live on and get their
    // full frames back when doneActionSelector calls layoutFrames.
    const auto frame = [normal](HeaderTile *tile, double x, double width) {
        tile->setButtonFrame(x, 42, normal ? width : 0, normal ? 41 : 0);
    };
    m_backToShoppingListButton->setGeometry(flipToQt(0, 42, 88, 41, kHeaderHeight));
    m_backToShoppingListButton->setVisible(normal);
    frame(m_addTile.get(), 89, HeaderTile::kNarrowWidth);
    frame(m_editTile.get(), 156, HeaderTile::kNarrowWidth);
    frame(m_clearTile.get(), 223, HeaderTile::kNarrowWidth);
    frame(m_historyTile.get(), 290, HeaderTile::kNarrowWidth);
    frame(m_suggestionsTile.get(), 357, HeaderTile::kWideWidth);
    frame(m_printTile.get(), 446, HeaderTile::kNarrowWidth);
    if (m_doneTile)
        m_doneTile->setButtonFrame(0, 42, 88, 41);
}

void ShoppListView::backButtonActionSelector()
{
    if (m_attachedWindow)
        return;
    if (m_originRecipe) {
        const auto recipes = m_app.store().recipes();
        // The recipe is searched by its two keys because its index may have moved since the list
        // was opened; if it is gone, Back falls through to the lists screen.
        const auto found = std::find_if(recipes->cbegin(), recipes->cend(), [this](const std::shared_ptr<Recipe> &r) {
            return r->primaryKey() == m_originRecipe->primaryKey() && r->deviceId() == m_originRecipe->deviceId();
        });
        if (found != recipes->cend()) {
            m_app.changeViewWithTag(kRecipeTag, kFromRecipeList, static_cast<int>(found - recipes->cbegin()));
            return;
        }
    }
    m_app.changeViewWithTag(kListsTag);
}

void ShoppListView::editButtonActionSelector()
{
    if (m_attachedWindow || m_isEditing)
        return;
    // The flag goes up before the calls below, since the bullets and layoutTiles read it; the Done
    // tile is created before layoutFrames, which places it.
    m_isEditing = true;
    m_headerView->hide();
    createEditingHeader();
    reloadTable();
    layoutFrames();
}

void ShoppListView::createEditingHeader()
{
    m_editingHeaderView = new HeaderView(kListsTag, true, this);
    m_editingHeaderView->setGeometry(m_headerView->geometry());
    m_doneTile = std::make_unique<HeaderTile>(
        m_editingHeaderView, 0, HeaderTile::kWideWidth,
        HeaderTile::Look{QStringLiteral("FrameMenuButtonDone.png"), Resource::Form_Done(), Resource::Form_Done()});
    connect(m_doneTile->button(), &QPushButton::clicked, this, &ShoppListView::doneActionSelector);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_editingHeaderView->show();
}

// Done works with a popover open too, and keeps the pending row for the next visit of delete mode.
void ShoppListView::doneActionSelector()
{
    if (!m_isEditing)
        return;
    m_isEditing = false;
    m_doneTile.reset();
    // The editing header goes once its own Done click has returned.
    m_editingHeaderView->hide();
    m_editingHeaderView->deleteLater();
    m_editingHeaderView = nullptr;
    m_headerView->show();
    reloadTable();
    m_itemsTableView->clearSelection();
    layoutFrames();
}

void ShoppListView::deleteFirstActionSelector(int row)
{
    m_itemState.pend(row, static_cast<int>(m_itemsList.size()));
    reloadTable();
}

void ShoppListView::cancelDeleteActionSelector()
{
    m_itemState.clear(static_cast<int>(m_itemsList.size()));
    reloadTable();
    m_itemsTableView->clearSelection();
}

// The row's own item goes, by its key: whatever the shared list holds at the moment, no neighbour
// can be taken for it.
void ShoppListView::deleteConfirmActionSelector(int row)
{
    if (row < 0 || row >= m_itemsList.size())
        return;
    // The pointer is copied out of the row because the store's removed signal can run loadItems
    // during removeItem and replace m_itemsList.
    const std::shared_ptr<Item> item = m_itemsList[row].itemObj;
    LocalStore &store = m_app.store();
    store.removeItem(item);
    store.shoppListHasBeenModified(m_shoppingList);
    // The removal is announced only while the shared list holds this list's items; read them anyway.
    loadItems();
    // loadItems drops the pending row only when it sees different items; clearing it here ends the
    // pending deletion in the remaining case too.
    m_itemState.clear(static_cast<int>(m_itemsList.size()));
    reloadTable();
    m_itemsTableView->clearSelection();
}

void ShoppListView::clearButtonActionSelector()
{
    if (m_attachedWindow)
        return;
    LocalStore &store = m_app.store();
    store.removeAllItems(m_shoppingList);
    store.shoppListHasBeenModified(m_shoppingList);
    // Once the items are gone the rows differ from the old ones, so loadItems also drops a pending
    // row kept from an earlier delete mode.
    loadItems();
    reloadTable();
}

void ShoppListView::printButtonActionSelector()
{
    if (!m_attachedWindow)
        HtmlPrinter::printWithPanel(this, getHTMLforPrint());
}

void ShoppListView::print(QPrinter &printer)
{
    HtmlPrinter::print(getHTMLforPrint(), printer);
}

void ShoppListView::addItemActionSelector()
{
    if (m_attachedWindow)
        return;
    const double bw = m_shoppListViewBox->width();
    const double bh = m_shoppListViewBox->height();
    // In a box 500 high the anchor lies at y 150 from below, 100 under the middle, which leaves
    // the 270 high content more room above it.
    openEditingView(EditingView::kNewItem, kNewItemsHeight, popoverPoint({bw / 2, bh / 2 - 100}), SideAbove, 18);
}

void ShoppListView::editBulletActionSelector(int row)
{
    // The press on the bullet selected the row as well, and tableViewSelectionDidChange leaves
    // that selection standing for this column, so it is cleared here, even when no editor opens.
    m_itemsTableView->clearSelection();
    if (m_attachedWindow || row < 0 || row >= m_itemsList.size())
        return;
    const double bw = m_shoppListViewBox->width();
    const double bh = m_shoppListViewBox->height();
    openEditingView(EditingView::kEditItem, kOneFieldHeight, popoverPoint({bw / 2, bh / 2 - 30}), SideAbove, 18,
                    m_itemsList[row].itemObj);
}

void ShoppListView::editBulletActionSelector()
{
    if (!m_attachedWindow)
        openEditingView(EditingView::kEditComments, kOneFieldHeight, centreOf(m_commentsTextView), SideAbove, 0);
}

void ShoppListView::editShoppListNameAction()
{
    if (!m_attachedWindow)
        openEditingView(EditingView::kEditName, kOneFieldHeight, centreOf(m_inputShoppListName), SideBelow, 0);
}

void ShoppListView::historyButtonActionSelector()
{
    if (!m_attachedWindow)
        openPopover(new ItemsModalView(m_app, m_shoppingList), centreOf(m_inputShoppListName), SideBelow, 0);
}

void ShoppListView::suggestionsButtonActionSelector()
{
    if (!m_attachedWindow)
        openPopover(new SuggestionsModalView(m_app, m_shoppingList), centreOf(m_inputShoppListName), SideBelow, 0);
}

// The content is handed what it edits before it is shown, since it fills its fields when first shown.
void ShoppListView::openEditingView(const QString &mode, double height, const QPointF &anchor, int side,
                                    double distance, const std::shared_ptr<Item> &item)
{
    auto *content = new EditingView(m_app, QSize(m_itemsTableView->width(), qRound(height)));
    content->setEditedFieldKey(mode);
    content->setEditedObject(m_shoppingList);
    content->setEditedItemObject(item);
    // Only editors are recorded here; the history and suggestions popovers go straight to
    // openPopover.
    m_viewAttached = content;
    openPopover(content, anchor, side, distance);
}

void ShoppListView::openPopover(QWidget *content, const QPointF &anchor, int side, double distance)
{
    // From here on m_attachedWindow is set, and the actions that check it refuse to open a second
    // popover.
    m_attachedWindow = AttachedWindow::create(content, anchor, window(), side, distance);
    m_attachedWindow->setDarkPanelLook();
    m_attachedWindow->makeKeyAndOrderFront();
}

QPointF ShoppListView::popoverPoint(const QPointF &boxPoint) const
{
    // Box points count y from below, while attachmentPoint is given y from above: in a box 500
    // high, 150 becomes 350.
    return AttachedWindow::attachmentPoint(window(), m_shoppListViewBox,
                                           {boxPoint.x(), m_shoppListViewBox->height() - boxPoint.y()});
}

QPointF ShoppListView::centreOf(const QWidget *boxChild) const
{
    // A widget's rect already counts from its top, so its centre needs no flip.
    return AttachedWindow::attachmentPoint(window(), boxChild, QRectF(boxChild->rect()).center());
}

void ShoppListView::closeAttachedWindow()
{
    if (AttachedWindow *popover = m_attachedWindow) {
        // The members are cleared before the popover is released, so code that runs during the
        // release finds no popover open.
        m_attachedWindow = nullptr;
        m_viewAttached = nullptr;
        popover->removeAndRelease();
    }
    // This part runs without a popover too. Items, name and comments are all read again, and
    // loadData comes before showListTexts, which displays what it loaded.
    loadItems();
    m_shoppingList->loadData();
    showListTexts();
    reloadTable();
}

} // namespace mvt
