/*
 * Builds the recipe screen and runs it outside editing: showing a record, walking to its
 * neighbours, going back, printing, and handing over to sharing and the target-list picker. The
 * two factories pick the record and note the origin, and the constructor loads it, creates the
 * widgets, fills them and connects the signals, in that order. After that the walk swaps m_recipe
 * and reloads. Popovers share the one pointer m_attachedWindow, and Back, print, share, mail and
 * the list tile do nothing while it is set.
 */
#include "recipes/RecipeView.h"

#include "app/AppDelegate.h"
#include "recipes/CategoriesControlView.h"
#include "recipes/IngredientCellDelegate.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/LanguageNames.h"
#include "recipes/RecipePrintDocument.h"
#include "recipes/RecipeShareActions.h"
#include "recipes/RecipeTextView.h"
#include "shell/BottomBar.h"
#include "shell/CustomTextFieldFormatter.h"
#include "shell/HeaderView.h"
#include "shell/HtmlPrinter.h"
#include "shell/ImageLibrary.h"
#include "shell/LabelStyle.h"
#include "shell/RowBulletDelegate.h"
#include "shell/SegmentedControl.h"
#include "shell/TargetListPicker.h"
#include "shell/TransparentButton.h"
#include "store/Category.h"
#include "store/Ingredient.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace mvt {

namespace {
// Back passes these numbers to changeViewWithTag, so they have to equal the tags under which those
// screens are registered.
constexpr int kRecipeListTag = 1;
constexpr int kFilterTag = 6;
constexpr int kCategoriesTag = 7;

// Makes a field that starts read-only, as the screen opens for viewing. A limit of 0 installs no
// validator; otherwise the validator is a child of the field and is deleted with it.
QLineEdit *recipeField(int lengthLimit, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFrame(false);
    if (lengthLimit > 0)
        field->setValidator(new CustomTextFieldFormatter(lengthLimit, field));
    return field;
}

// An absent estimate and a stored 0 both show as an empty field, so 0 reads as "not given"; 45
// shows as "45".
QString estimateText(std::optional<int> value)
{
    return value && *value != 0 ? QString::number(*value) : QString();
}

QToolButton *squareButton(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

// A list the screen was opened from, by its origin.
SharedRecords<Recipe> listOf(LocalStore &store, int viewOrigin)
{
    switch (viewOrigin) {
    case RecipeView::FromRecipesList:
        return store.recipes();
    case RecipeView::FromFilter:
        return store.recipesByCategories();
    case RecipeView::FromCategories:
        return store.recipesByCategory();
    default:
        return nullptr;
    }
}
} // namespace

RecipeView *RecipeView::withOrigin(AppDelegate &app, int viewOrigin, int index)
{
    const SharedRecords<Recipe> list = listOf(app.store(), viewOrigin);
    // An unknown origin gives a null list and ends here, as does an index outside the list: with
    // three recipes only 0 to 2 pass. The caller has to expect null.
    if (!list || index < 0 || index >= list->size())
        return nullptr;
    auto *screen = new RecipeView(app, list->at(index));
    // Having a value here is what lets segmentAction walk; newRecipe leaves it empty.
    screen->m_selectedIndex = index;
    screen->m_currIndex = index;
    screen->m_fromRecipesList = viewOrigin == FromRecipesList;
    screen->m_fromFilter = viewOrigin == FromFilter;
    screen->m_fromCategories = viewOrigin == FromCategories;
    // The walk goes through the list as it was when the screen was built, whatever refreshes follow.
    screen->m_recipesList = *list;
    // The constructor switched both arrows off, so this has to follow the copying of the list and
    // turns on those the position allows.
    screen->updateNavigation(index);
    return screen;
}

RecipeView *RecipeView::newRecipe(AppDelegate &app, int index)
{
    const SharedRecords<Recipe> list = app.store().recipes();
    // An index outside the recipe list opens nothing. The caller gets null, as from withOrigin.
    if (index < 0 || index >= list->size())
        return nullptr;
    auto *screen = new RecipeView(app, list->at(index));
    screen->m_fromRecipesList = true;
    return screen;
}

// Needs a recipe that is not null, since it is used at once; both factories take theirs from a
// list after checking the index. The category checks are created here and afterwards filled in
// place, so whoever shares the pointer sees the same rows.
RecipeView::RecipeView(AppDelegate &app, std::shared_ptr<Recipe> recipe)
    : Screen(kViewTag), m_app(app), m_recipe(std::move(recipe)), m_categoriesList(std::make_shared<CategoryChecks>()),
      m_photo(app.store())
{
    LocalStore &store = m_app.store();
    // The record is loaded before any widget is made, because the drawing and filling steps below
    // read from m_recipe.
    store.inspectRec(m_recipe);
    m_recipe->loadData();

    m_headerView = new HeaderView(kRecipeListTag, false, this);
    createHeaderButtons();
    // The box comes before the drawing steps, which use it and the inner box as parents of their
    // widgets.
    m_recipeViewBox = filledBox(QStringLiteral("E8E8E8"), this);
    m_secundaryViewBox = new QFrame(m_recipeViewBox);
    m_secundaryViewBox->setFrameShape(QFrame::StyledPanel);
    m_secundaryViewBox->setFrameShadow(QFrame::Sunken);

    drawImage();
    drawLabels();
    drawBoxes();
    createLanguageButton();
    // Needs the fields from drawBoxes and the entries from createLanguageButton, of which it
    // selects one.
    showRecipeValues();
    loadCategories();
    m_ingredients->load(*store.ingredientsByRecipe());
    m_photo.removeLeftovers();
    m_bottomBarView = new BottomBar(QStringLiteral("333333"), QStringLiteral("FFFFFF"), this);
    // Comes after the building steps because it uses the tiles, buttons, fields and cell delegate
    // they made.
    connectActions();

    // Collects the categories added to this recipe's list while the screen lives. Insertions into
    // other lists are told apart by the key, and the index is checked against the list as it is
    // when the signal arrives.
    observe(&store, &LocalStore::inserted, [this](const QString &key, int index) {
        const auto categories = m_app.store().categoriesByRecipe();
        if (key == QLatin1String("categoriesByRecipe") && index >= 0 && index < categories->size())
            m_newCategoriesList.append(categories->at(index));
    });
    // The category picker goes when it loses key status; the target-list picker stays until it is done.
    observe(&m_app, &AppDelegate::secundaryWindow, [this] {
        if (!m_sendingToSL)
            removeSecundaryWindow();
    });
}

// A screen that goes while the program quits still has the store; a replaced one was cleaned up
// when it was discarded, since it may be deleted only after the store is gone.
RecipeView::~RecipeView()
{
    if (!m_discarded)
        m_photo.discard(m_recipe);
}

// A chosen photo not saved goes with the screen; the recipe's photo file stays as it was.
void RecipeView::discard()
{
    // The popover goes first, while the screen that opened it is still whole.
    closePopover();
    m_photo.discard(m_recipe);
    m_discarded = true;
    Screen::discard();
}

void RecipeView::createHeaderButtons()
{
    m_backToRecListButton = transparentButton(Resource::Form_Back(), m_headerView);
    m_backToRecListButton->setToolTip(Resource::Form_Back());
    // The five tiles stand 67 apart: 89, 156, 223, 290 and 357. A tile put between them means
    // moving those to its right.
    const auto tile = [this](double x, const char *icon, const QString &caption, const QString &tip) {
        return std::make_unique<HeaderTile>(m_headerView, x, HeaderTile::kNarrowWidth,
                                            HeaderTile::Look{QString::fromLatin1(icon), caption, tip});
    };
    m_editTile = tile(89, "FrameMenuButtonEdit.png", Resource::Form_Edit(), Resource::Form_EditRecipett());
    m_listTile = tile(156, "FrameMenuButtonList.png", Resource::format(QStringLiteral("➔ %@"), {Resource::Form_List()}),
                      Resource::Form_SendToShoppingListtt());
    m_shareTile = tile(223, "FrameMenuButtonShare.PNG", Resource::Form_Share(), Resource::Form_ShareRecipett());
    m_mailTile = tile(290, "FrameMenuButtonEmail.png", Resource::Form_Email(), Resource::Form_EmailRecipett());
    m_printTile = tile(357, "FrameMenuButtonPrint.png", Resource::Form_Print(), Resource::Form_PrintRecipett());

    const QStyle *style = QApplication::style();
    // The order of the icons fixes the segment numbers: 0 is the left arrow and 1 the right, as
    // segmentAction and updateNavigation expect.
    m_navOptions = new SegmentedControl(
        {style->standardIcon(QStyle::SP_ArrowLeft), style->standardIcon(QStyle::SP_ArrowRight)}, 30, m_headerView);
    m_navOptions->setStyleSheet(QStringLiteral("QToolButton { background: #E8E8E8; border: 1px solid #222222; }"));
    // No walk until the screen is opened from a list.
    m_navOptions->setEnabled(false, 0);
    m_navOptions->setEnabled(false, 1);
}

void RecipeView::drawLabels()
{
    m_recipeNameLabel = fieldLabel(Resource::Form_RecipeName(), m_recipeViewBox);
    m_ingredientsLabel = fieldLabel(Resource::Form_Ingredients(), m_recipeViewBox);
    m_preparationLabel = fieldLabel(Resource::Form_Preparation(), m_recipeViewBox);
    m_commentsLabel = fieldLabel(Resource::Form_Comments(), m_recipeViewBox);
    m_categoriesLabel = fieldLabel(Resource::Form_Categories(), m_recipeViewBox);
    m_languageLabel = fieldLabel(Resource::Form_Language(), m_recipeViewBox);
    // The estimate labels are children of the inner box, so their positions count from its corner
    // and they show and hide with it.
    m_estServingLabel = fieldLabel(Resource::Form_EstimatedServings(), Qt::black, m_secundaryViewBox);
    m_estPrepTimeLabel = fieldLabel(Resource::Form_PreparationTime(), Qt::black, m_secundaryViewBox);
    m_estCalServigLabel = fieldLabel(Resource::Form_EstimatedCalories(), Qt::black, m_secundaryViewBox);
    m_minLabel = fieldLabel(QStringLiteral("min."), Qt::black, m_secundaryViewBox);
}

void RecipeView::drawBoxes()
{
    m_inputRecipeName = recipeField(100, m_recipeViewBox);
    m_inputEstServings = recipeField(4, m_secundaryViewBox);
    m_inputEstPrepTime = recipeField(4, m_secundaryViewBox);
    m_inputEstCalServing = recipeField(4, m_secundaryViewBox);
    m_inputCategory = recipeField(100, m_recipeViewBox);
    m_languageTextField = recipeField(0, m_recipeViewBox);
    m_imagePathField = recipeField(0, m_recipeViewBox);
    createTableView();

    m_prepTextView = new RecipeTextView(m_recipeViewBox);
    m_commentsTextView = new RecipeTextView(m_recipeViewBox);
    // Only the comments are limited; m_prepTextView keeps its limit of 0, which acceptsInsertion
    // takes as no limit.
    m_commentsTextView->setTypingLimit(500);
    for (RecipeTextView *text : {m_prepTextView, m_commentsTextView}) {
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
    }

    m_chooseFileButton = new QPushButton(Resource::Form_ChoosePhoto(), m_recipeViewBox);
    m_removeImageButton = new QPushButton(QStringLiteral("X"), m_recipeViewBox);
    m_addIngredientButton = squareButton(QString(), Resource::Form_AddIngredient(), m_recipeViewBox);
    m_addIngredientButton->setIcon(QIcon(ImageLibrary::pixmap(QStringLiteral("NewButtonAdd"))));
    m_addIngredientButton->setIconSize(QSize(19, 19));
    m_addIngredientButton->setAutoRaise(true);
    m_toggleWindowButton = squareButton(QStringLiteral("▼"), Resource::Form_ChooseFromExistingCat(), m_recipeViewBox);
    m_addNewCatButton = squareButton(QStringLiteral("+"), Resource::Form_AddCategory(), m_recipeViewBox);
}

void RecipeView::createTableView()
{
    // The model belongs to the screen, not to the table, since a view does not take ownership of
    // the model it is given.
    m_ingredients = new IngredientTableModel(this);
    m_ingredientsTableView = new QTableView(m_recipeViewBox);
    m_ingredientsTableView->setModel(m_ingredients);
    m_cellDelegate = new IngredientCellDelegate(m_ingredientsTableView);
    m_ingredientsTableView->setItemDelegate(m_cellDelegate);
    // The mode is read on each call, so the delete bullets come and go with m_isEditing and the
    // delegate need not be exchanged.
    auto *bullets = new RowBulletDelegate(
        [this](int) { return m_isEditing ? RowBullet::DeleteIngredient : RowBullet::None; }, m_ingredientsTableView);
    // A delegate set for a column takes precedence over the table's own, so m_cellDelegate serves
    // the remaining columns.
    m_ingredientsTableView->setItemDelegateForColumn(IngredientTableModel::EditColumn, bullets);
    connect(bullets, &RowBulletDelegate::bulletClicked, this,
            [this](RowBullet, int row) { deleteIngActionSelector(row); });
    m_ingredientsTableView->setShowGrid(false);
    m_ingredientsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ingredientsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ingredientsTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_ingredientsTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ingredientsTableView->setWordWrap(false);
    // With cell-to-cell movement off, Tab is free to leave the table; the delegate's tabPressed
    // signal leads to moveFocusOnTab for the same purpose.
    m_ingredientsTableView->setTabKeyNavigation(false);
    m_ingredientsTableView->verticalHeader()->hide();
    m_ingredientsTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ingredientsTableView->verticalHeader()->setDefaultSectionSize(23);
    QHeaderView *header = m_ingredientsTableView->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(IngredientTableModel::EditColumn, QHeaderView::Fixed);
    header->resizeSection(IngredientTableModel::EditColumn, 50);
    // The two stretched columns share what the fixed one leaves: in a table 450 wide, 50 go to the
    // bullets and 200 to each of the others.
    header->setSectionResizeMode(IngredientTableModel::QuantityColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(IngredientTableModel::NameColumn, QHeaderView::Stretch);
}

// The entries follow the order of localeId(), so an entry's position equals its identifier's index
// there. showRecipeValues relies on this; sorting the box would select wrong languages.
void RecipeView::createLanguageButton()
{
    m_languageButton = new QComboBox(m_recipeViewBox);
    for (const QString &identifier : m_app.localeId())
        m_languageButton->addItem(LanguageNames::displayName(identifier, m_app.appLanguage()));
}

void RecipeView::connectActions()
{
    connect(m_backToRecListButton, &QPushButton::clicked, this, &RecipeView::backButtonActionSelector);
    connect(m_editTile->button(), &QPushButton::clicked, this, &RecipeView::editButtonActionSelector);
    connect(m_listTile->button(), &QPushButton::clicked, this, &RecipeView::sendToSLButtonActionSelector);
    connect(m_shareTile->button(), &QPushButton::clicked, this, &RecipeView::shareButtonActionSelector);
    connect(m_mailTile->button(), &QPushButton::clicked, this, &RecipeView::mailButtonActionSelector);
    connect(m_printTile->button(), &QPushButton::clicked, this, &RecipeView::printButtonActionSelector);
    connect(m_navOptions, &SegmentedControl::segmentClicked, this, &RecipeView::segmentAction);
    connect(m_chooseFileButton, &QPushButton::clicked, this, &RecipeView::chooseFileActionSelector);
    connect(m_removeImageButton, &QPushButton::clicked, this, &RecipeView::removeImageActionSelector);
    connect(m_addIngredientButton, &QToolButton::clicked, this, &RecipeView::addIngredientActionSelector);
    connect(m_toggleWindowButton, &QToolButton::clicked, this, &RecipeView::toggleWindow);
    connect(m_addNewCatButton, &QToolButton::clicked, this, &RecipeView::addNewCatSelector);
    connect(m_cellDelegate, &IngredientCellDelegate::tabPressed, this,
            [this] { moveFocusOnTab(m_ingredientsTableView); });
    // The casts give the list a single element type, which the loop needs because line edits and a
    // table view are mixed. The filter lets eventFilter see the events of these widgets before
    // they do.
    for (QObject *field :
         {static_cast<QObject *>(m_inputRecipeName), static_cast<QObject *>(m_inputCategory),
          static_cast<QObject *>(m_inputEstServings), static_cast<QObject *>(m_inputEstPrepTime),
          static_cast<QObject *>(m_inputEstCalServing), static_cast<QObject *>(m_ingredientsTableView)})
        field->installEventFilter(this);
}

// The fields the screen shows for the record as stored.
void RecipeView::showRecipeValues()
{
    m_inputRecipeName->setText(m_recipe->recipeName().value_or(QString()));
    m_prepTextView->setPlainText(m_recipe->preparation().value_or(QString()));
    // Setting the whole text does not pass through the typing limit, so stored comments longer
    // than 500 characters are shown in full.
    m_commentsTextView->setPlainText(m_recipe->recipeComments().value_or(QString()));
    m_inputEstServings->setText(estimateText(m_recipe->estimatedServing()));
    m_inputEstPrepTime->setText(estimateText(m_recipe->estimatedPreparationTime()));
    m_inputEstCalServing->setText(estimateText(m_recipe->estimatedCaloriesServing()));
    const QString language = m_recipe->language().value_or(QString());
    m_languageTextField->setText(language.isEmpty() ? QString()
                                                    : LanguageNames::displayName(language, Resource::language()));
    // A language that is not in localeId() gives -1, which leaves the box with no selection.
    m_languageButton->setCurrentIndex(static_cast<int>(m_app.localeId().indexOf(language)));
}

void RecipeView::selectCategories()
{
    // The rows are filled in place: a picker showing them keeps the same rows.
    LocalStore &store = m_app.store();
    // Stays null until the first name is asked about, then serves all the others, so the store is
    // queried at most once per fill and not at all when there are no names.
    SharedRecords<Category> own;
    fillCategoryChecks(*m_categoriesList, store, [&](const QString &name) {
        if (!own) {
            store.inspectRecCategories(m_recipe);
            own = store.categoriesByRecipe();
        }
        // A stored row without a name compares unequal to every name and so ticks nothing.
        return std::any_of(own->begin(), own->end(), [&name](const auto &row) { return row->categoryName() == name; });
    });
}

void RecipeView::loadCategories()
{
    LocalStore &store = m_app.store();
    // The recipe is named only here; categoriesByRecipe() takes no argument, so this call has to
    // come before it.
    store.inspectRecCategories(m_recipe);
    QStringList names;
    for (const auto &category : *store.categoriesByRecipe())
        names.append(category->categoryName().value_or(QString()));
    // The names "Soups" and "Vegan" become "Soups, Vegan", and a recipe without categories gives
    // an empty text. The result is kept because getHTMLforPrint uses it too.
    m_recipeCats = names.join(QStringLiteral(", "));
    m_inputCategory->setText(m_recipeCats);
}

void RecipeView::drawImage()
{
    // The first call, from the constructor, creates the label; later calls only exchange its
    // picture.
    if (!m_recImageView) {
        m_recImageView = new QLabel(m_recipeViewBox);
        m_recImageView->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_recImageView->setScaledContents(true);
    }
    QPixmap photo;
    // While editing, a removed photo wins over a chosen one, and both win over the stored one.
    // Outside editing only the stored photo counts, and the default picture stands in when its
    // bytes cannot be read as an image, empty data included.
    if (m_isEditing && m_photo.removed())
        photo = ImageLibrary::pixmap(QStringLiteral("DefaultImage.png"));
    else if (m_isEditing && m_photo.staged())
        photo = QPixmap::fromImage(m_photo.stagedImage());
    else if (!photo.loadFromData(m_app.store().getRecipeImage(m_recipe)))
        photo = ImageLibrary::pixmap(QStringLiteral("DefaultImage.png"));
    m_recImageView->setPixmap(photo);
}

void RecipeView::backButtonActionSelector()
{
    if (m_attachedWindow)
        return;
    // The factories set exactly one of these flags, so the order of the tests does not matter.
    if (m_fromRecipesList)
        m_app.changeViewWithTag(kRecipeListTag);
    else if (m_fromFilter)
        m_app.changeViewWithTag(kFilterTag);
    else if (m_fromCategories)
        m_app.changeViewWithTag(kCategoriesTag);
}

void RecipeView::updateNavigation(int index)
{
    const auto count = m_recipesList.size();
    // In a list of three, index 0 enables only the right arrow, 1 both, and 2 only the left. An
    // empty list enables neither.
    m_navOptions->setEnabled(index > 0 && count > 0, 0);
    m_navOptions->setEnabled(index < count - 1 && count > 0, 1);
}

void RecipeView::segmentAction(int segment)
{
    // Walking during an edit would exchange m_recipe beneath the fields being changed. Without a
    // selected index the screen was not opened for a walk.
    if (m_isEditing || !m_selectedIndex)
        return;
    // From position 4, segment 0 leads to 3 and the other segment to 5.
    const int next = m_currIndex + (segment == 0 ? -1 : 1);
    // Repeats the bounds that the disabled arrows already express, since this is a public slot and
    // can be called without a click.
    if (next < 0 || next >= m_recipesList.size())
        return;
    // Only the walking position moves; m_selectedIndex keeps the row the screen was opened at.
    m_currIndex = next;
    updateNavigation(m_currIndex);
    // Has to be set before the reload, which takes no argument and works on the member.
    m_recipe = m_recipesList.at(m_currIndex);
    reloadRecipeData();
}

// Overwrites the pointer without closing a popover it may hold, so a caller has to make sure that
// none is open.
void RecipeView::openPopover(QWidget *content, const QPointF &point, int side, double distance)
{
    m_attachedWindow = AttachedWindow::create(content, point, window(), side, distance);
}

void RecipeView::closePopover()
{
    if (AttachedWindow *popover = m_attachedWindow) {
        // Cleared before the removal, so that a handler running during it, such as the one for
        // secundaryWindow, finds no popover and does not close this one a second time.
        m_attachedWindow = nullptr;
        popover->removeAndRelease();
    }
}

void RecipeView::sendToSLButtonActionSelector()
{
    // Without a registered picker there is nothing to open, and an open popover has to be finished
    // first.
    if (m_attachedWindow || !TargetListPicker::isRegistered())
        return;
    m_sendingToSL = true;
    QWidget *content = TargetListPicker::create(m_recipe);
    if (!content)
        return;
    content->resize(TargetListPicker::kContentSize);
    const QRect header = m_headerView->geometry();
    // The constants add up to height() - 101, and the point lies at the middle of the header: with
    // a header at 0 that is 900 wide on a screen 700 high, it is (450, 599).
    openPopover(content, QPointF(header.x() + header.width() / 2.0, height() + 22 - 106 + 53 - 70), SideBelow, 0);
    m_attachedWindow->setDarkPanelLook();
    m_attachedWindow->makeKeyAndOrderFront();
}

void RecipeView::closeAttachedWindow()
{
    closePopover();
    // From now on a loss of key status may close popovers again, as the observer in the
    // constructor tests this flag.
    m_sendingToSL = false;
}

void RecipeView::removeSecundaryWindow()
{
    // With no popover open the toggle button is left as it is.
    if (!m_attachedWindow)
        return;
    closePopover();
    // closePopover does not touch this button, so a category picker closed through it alone would
    // leave a disabled button disabled.
    m_toggleWindowButton->setEnabled(true);
}

QString RecipeView::getHTMLforPrint() const
{
    RecipePrintValues values;
    // The texts are read from the record and not from the input fields, so what is typed there and
    // not yet stored is not printed. The ingredients are the exception: they come from the table's
    // model.
    values.name = m_recipe->recipeName().value_or(QString());
    for (const IngredientRowPtr &row : m_ingredients->ingList())
        values.ingredients.append({row->quantity(), row->name()});
    const QString photo = m_app.store().getRecipeImagePath(m_recipe);
    // The store's answer for a recipe without a photo is this file name; photoPath then stays
    // empty and the default picture is not printed.
    if (photo != QLatin1String("DefaultImage.png"))
        values.photoPath = photo;
    values.preparationHtml = m_recipe->preparationHTML().value_or(QString());
    values.comments = m_recipe->recipeComments().value_or(QString());
    values.commentsHtml = m_recipe->recipeCommentsHTML().value_or(QString());
    values.categories = m_recipeCats;
    values.estimatedServing = m_recipe->estimatedServing();
    values.estimatedPreparationTime = m_recipe->estimatedPreparationTime();
    values.estimatedCaloriesServing = m_recipe->estimatedCaloriesServing();
    return RecipePrintDocument::html(values);
}

// Prints straight to the given printer, with no panel and whether or not a popover is open; the
// print tile goes through printWithPanel instead.
void RecipeView::print(QPrinter &printer)
{
    HtmlPrinter::print(getHTMLforPrint(), printer);
}

void RecipeView::printButtonActionSelector()
{
    if (!m_attachedWindow)
        HtmlPrinter::printWithPanel(this, getHTMLforPrint());
}

void RecipeView::shareButtonActionSelector()
{
    if (!m_attachedWindow)
        RecipeShareActions::share(*this);
}

void RecipeView::mailButtonActionSelector()
{
    if (!m_attachedWindow)
        RecipeShareActions::mail(*this);
}

void RecipeView::userAction(int buttonTag)
{
    RecipeShareActions::answer(*this, buttonTag);
}

// Takes the same route as a button of the prompt, with tag 3 standing for the cancelled upload.
void RecipeView::cancelSync()
{
    RecipeShareActions::answer(*this, RecipeShareActions::kCancelTag);
}

} // namespace mvt
