// The recipe screen's edit mode: entering it, the photo, the ingredients and categories of the edit,
// the checks, Save and Cancel, and the walk back to the stored state.

#include "recipes/RecipeView.h"

#include "app/AppDelegate.h"
#include "recipes/CategoriesControlView.h"
#include "recipes/IngredientCellDelegate.h"
#include "recipes/IngredientTableModel.h"
#include "recipes/LanguageNames.h"
#include "recipes/RecipeTextView.h"
#include "shell/HeaderView.h"
#include "shell/ScreenDialogs.h"
#include "store/Category.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/DatabaseFile.h"
#include "store/EstimateCheck.h"
#include "store/Ingredient.h"
#include "store/LocalStore.h"
#include "store/Recipe.h"
#include "texts/Resource.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace mvt {

namespace {
// The editing header wears the recipe list's title, as the screen's own header does.
constexpr int kEditingHeaderTag = 1;
constexpr double kPickerMargin = 10;

// Why a chosen photo was not taken, in words that point at what the user can do about it.
QString refusedPhotoText(RecipePhoto::StageResult result)
{
    const QString folder = QDir::toNativeSeparators(DatabaseFile::dataFolder());
    switch (result) {
    case RecipePhoto::StageResult::NotAnImage:
        return Resource::Form_PhotoNotAnImage();
    case RecipePhoto::StageResult::DiskFull:
        return Resource::Form_PhotoDiskFull();
    case RecipePhoto::StageResult::NoPermission:
        return Resource::format(Resource::Form_PhotoNoPermission(), {folder});
    case RecipePhoto::StageResult::Staged:
    case RecipePhoto::StageResult::NotStored:
        break;
    }
    return Resource::format(Resource::Form_PhotoNotStored(), {folder});
}
} // namespace

void RecipeView::editButtonActionSelector()
{
    if (m_attachedWindow)
        return;
    m_isEditing = true;
    // The checklist of every category name serves the edit alone (the picker, "+" and Save), so it is
    // built as the edit begins rather than at every opening and walk.
    selectCategories();
    m_ingredients->beginEdit();
    m_photo.backUp(m_recipe);
    m_headerView->hide();
    createEditingHeader();
    setFieldsEditable(true);
    m_inputCategory->clear();
    m_inputRecipeName->setFocus(Qt::OtherFocusReason);
    layoutFrames();
}

void RecipeView::createEditingHeader()
{
    m_editingHeaderView = new HeaderView(kEditingHeaderTag, true, this);
    m_editingHeaderView->setGeometry(m_headerView->geometry());
    m_saveTile = std::make_unique<HeaderTile>(
        m_editingHeaderView, 0, HeaderTile::kWideWidth,
        HeaderTile::Look{QStringLiteral("FrameMenuButtonSave.png"), Resource::Form_Save(), Resource::Form_Save()});
    m_cancelTile = std::make_unique<HeaderTile>(m_editingHeaderView, 89, HeaderTile::kNarrowWidth,
                                                HeaderTile::Look{QStringLiteral("FrameMenuButtonCancel.png"),
                                                                 Resource::Form_Cancel(), Resource::Form_Cancel()});
    // A click on Save or Cancel leaves the field being edited as it is: Save checks the estimates
    // itself, and Cancel discards them, so neither may end their editing first.
    for (HeaderTile *tile : {m_saveTile.get(), m_cancelTile.get()})
        tile->button()->setFocusPolicy(Qt::NoFocus);
    connect(m_saveTile->button(), &QPushButton::clicked, this, &RecipeView::saveActionSelector);
    connect(m_cancelTile->button(), &QPushButton::clicked, this, &RecipeView::cancelActionSelector);
    m_editingHeaderView->show();
}

void RecipeView::setFieldsEditable(bool editable)
{
    for (QLineEdit *field : {m_inputRecipeName, m_inputEstServings, m_inputEstPrepTime, m_inputEstCalServing}) {
        field->setReadOnly(!editable);
        field->setFrame(editable);
    }
    m_inputCategory->setReadOnly(!editable);
    for (RecipeTextView *text : {m_prepTextView, m_commentsTextView}) {
        text->setReadOnly(!editable);
        text->setFrameShape(editable ? QFrame::Box : QFrame::NoFrame);
    }
    m_ingredients->setEditable(editable);
}

// The edit ends: no field keeps an editor open, and the cells become read-only again. The field that
// loses the focus here is not checked: Save has checked it, Cancel discards what it shows.
void RecipeView::finishEditing()
{
    m_isEditing = false;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    setFieldsEditable(false);
}

void RecipeView::chooseFileActionSelector()
{
    const QString path = ScreenDialogs::instance().chooseFile(
        this, Resource::Form_ChoosePhoto(), {QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("jpg")});
    if (path.isEmpty())
        return;
    const RecipePhoto::StageResult staged = m_photo.stage(path);
    if (staged != RecipePhoto::StageResult::Staged) {
        ScreenDialogs::instance().showAlert(this, Resource::Form_ChoosePhoto() + QStringLiteral(": ") +
                                                      QFileInfo(path).fileName() + QLatin1Char('\n') +
                                                      refusedPhotoText(staged));
        return;
    }
    m_imagePathField->setText(QFileInfo(path).fileName());
    drawImage();
}

void RecipeView::removeImageActionSelector()
{
    m_photo.markRemoved();
    drawImage();
}

void RecipeView::addIngredientActionSelector()
{
    m_ingredients->addIngredient();
}

void RecipeView::deleteIngActionSelector(int row)
{
    if (m_isEditing)
        m_ingredients->deleteIngredient(row);
}

void RecipeView::addNewCatSelector()
{
    const QString name = m_inputCategory->text();
    if (!name.isEmpty()) {
        m_app.store().addCategory(m_recipe, name);
        m_categoriesList->append({name, true});
    }
    m_inputCategory->clear();
}

void RecipeView::toggleWindow()
{
    m_sendingToSL = false;
    if (m_attachedWindow)
        return;
    LocalStore &store = m_app.store();
    store.inspectCategories();
    const auto count = store.categories()->size();
    // A long list is held to the room above the field and scrolls.
    const int room = qMax(22, height() - 140);
    const int wanted = static_cast<int>(22 * count);
    m_viewAttached = new CategoriesControlView(QSize(300, qMin(wanted, room)), m_categoriesList);
    if (wanted > room)
        m_viewAttached->categoriesTableView()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_toggleWindowButton->setEnabled(false);
    // Above the middle of the category field, moved right as far as the whole popover needs to stay
    // inside the window.
    const QRectF field = QRectF(m_inputCategory->geometry());
    const double boxHeight = m_recipeViewBox->height();
    const double halfWidth = m_viewAttached->width() / 2.0 + kPickerMargin;
    const QPointF anchor(qMax(field.center().x(), halfWidth), boxHeight - field.center().y());
    openPopover(m_viewAttached, anchor, SideAbove, 18);
    m_attachedWindow->setBorderColor(Qt::white);
    m_attachedWindow->setBackgroundColor(Qt::white);
    m_attachedWindow->setViewMargin(kPickerMargin);
    m_attachedWindow->setBorderWidth(5);
    m_attachedWindow->setCornerRadius(10);
    m_attachedWindow->setArrowBaseWidth(0);
    m_attachedWindow->setArrowHeight(0);
    m_attachedWindow->makeKeyAndOrderFront();
}

bool RecipeView::checkEstimate(QLineEdit *field)
{
    switch (EstimateCheck::check(field->text())) {
    case EstimateCheck::Result::Accepted:
        return true;
    case EstimateCheck::Result::AcceptedEmptied:
        field->clear();
        return true;
    case EstimateCheck::Result::NotValidNumber:
        field->clear();
        ScreenDialogs::instance().showAlertPanel(this, Resource::Form_NotValidNumber());
        return false;
    case EstimateCheck::Result::InvalidRange:
        field->clear();
        ScreenDialogs::instance().showAlertPanel(this, Resource::Form_InvalidRange());
        return false;
    }
    return false;
}

bool RecipeView::checkEstimates()
{
    bool valid = true;
    for (QLineEdit *field : {m_inputEstServings, m_inputEstPrepTime, m_inputEstCalServing})
        valid = checkEstimate(field) && valid;
    return valid;
}

// An ingredient is removed through the store's list; a refresh since may have put other objects there.
void RecipeView::removeStoredIngredient(const std::shared_ptr<Ingredient> &ingredient)
{
    LocalStore &store = m_app.store();
    const auto sameRow = [&ingredient](const std::shared_ptr<Ingredient> &row) {
        return row == ingredient ||
               (row->primaryKey() == ingredient->primaryKey() && row->recipeId() == ingredient->recipeId() &&
                row->deviceId() == ingredient->deviceId());
    };
    auto listed = store.ingredientsByRecipe();
    auto found = std::find_if(listed->begin(), listed->end(), sameRow);
    if (found == listed->end()) {
        store.inspectRec(m_recipe);
        listed = store.ingredientsByRecipe();
        found = std::find_if(listed->begin(), listed->end(), sameRow);
    }
    if (found != listed->end())
        store.removeIngredient(*found);
}

void RecipeView::saveIngredients()
{
    LocalStore &store = m_app.store();
    for (const IngredientRowPtr &row : m_ingredients->recipeIngredients())
        row->record()->unloadData();
    if (!m_ingredients->ingToDelete().isEmpty()) {
        for (const IngredientRowPtr &row : m_ingredients->ingToDelete()) {
            if (m_ingredients->recipeIngredients().contains(row))
                removeStoredIngredient(row->record());
        }
        m_ingredients->dropAddedFromDeleted();
        store.recipeHasBeenModified(m_recipe);
    }
    for (const IngredientRowPtr &row : m_ingredients->ingToAdd())
        store.addIngredient(m_recipe, row->name(), row->quantity());
    m_ingredients->beginEdit();
    store.inspectRec(m_recipe);
    m_ingredients->load(*store.ingredientsByRecipe());
}

void RecipeView::saveRecord()
{
    LocalStore &store = m_app.store();
    m_recipe->setRecipeName(m_inputRecipeName->text());
    m_recipe->setPreparation(m_prepTextView->toPlainText());
    m_recipe->setRecipeComments(m_commentsTextView->toPlainText());
    m_recipe->setEstimatedServing(EstimateCheck::integerValue(m_inputEstServings->text()));
    m_recipe->setEstimatedPreparationTime(EstimateCheck::integerValue(m_inputEstPrepTime->text()));
    m_recipe->setEstimatedCaloriesServing(EstimateCheck::integerValue(m_inputEstCalServing->text()));
    const int language = m_languageButton->currentIndex();
    if (language >= 0 && language < m_app.localeId().size())
        m_recipe->setLanguage(m_app.localeId().at(language));
    if (m_recipe->dirty())
        store.recipeHasBeenModified(m_recipe);
    m_recipe->unloadData();
    // The photo file changes only once the rows of the save are stored.
    store.database().afterCommit([this] { m_photo.commit(m_recipe); });
    m_recipe->loadData();
    showRecipeValues();
}

void RecipeView::saveCategories()
{
    LocalStore &store = m_app.store();
    QStringList selected;
    for (const CategoryCheck &row : std::as_const(*m_categoriesList)) {
        if (row.selected)
            selected.append(row.cat);
    }
    store.inspectRecCategories(m_recipe);
    const auto rows = store.categoriesByRecipe();
    for (const QString &name : std::as_const(selected)) {
        const bool carried =
            std::any_of(rows->begin(), rows->end(), [&name](const auto &row) { return row->categoryName() == name; });
        if (!carried)
            store.addExistingCategories(m_recipe, name);
    }
    for (const auto &row : *rows) {
        if (!selected.contains(row->categoryName().value_or(QString())))
            store.removeCategory(row);
    }
    loadCategories();
    m_newCategoriesList.clear();
}

void RecipeView::saveActionSelector()
{
    // What is still being typed in a cell belongs to the edit being saved.
    m_cellDelegate->commitOpenEditor();
    if (m_inputRecipeName->text().isEmpty()) {
        ScreenDialogs::instance().showAlert(this, Resource::Form_IntroduceRecipeName());
        return;
    }
    if (!checkEstimates())
        return;
    m_ingredientsTableView->clearSelection();
    if (m_ingredients->hasRowWithoutName()) {
        ScreenDialogs::instance().showAlert(this, Resource::Form_IntroduceIngredientCorrectly());
        return;
    }
    try {
        m_app.store().database().inTransaction([this] {
            saveIngredients();
            saveRecord();
            saveCategories();
        });
    } catch (const DatabaseError &) {
        showStoredRecipe();
        throw;
    }
    m_imagePathField->clear();
    leaveEditingHeader();
    finishEditing();
    drawImage();
    layoutFrames();
}

void RecipeView::leaveEditingHeader()
{
    m_saveTile.reset();
    m_cancelTile.reset();
    if (m_editingHeaderView) {
        m_editingHeaderView->hide();
        m_editingHeaderView->deleteLater();
        m_editingHeaderView = nullptr;
    }
    m_headerView->show();
}

void RecipeView::cancelActionSelector()
{
    m_cellDelegate->commitOpenEditor();
    leaveEditingHeader();
    m_photo.discard(m_recipe);
    finishEditing();
    reloadRecipeData();
    m_imagePathField->clear();
    layoutFrames();
}

// A save that failed wrote nothing: the edit ends as Cancel ends it, and the screen shows the recipe as
// it is stored. Categories added with "+" during the edit were stored at once and stay.
void RecipeView::showStoredRecipe()
{
    m_recipe->reload();
    m_newCategoriesList.clear();
    cancelActionSelector();
}

void RecipeView::reloadRecipeData()
{
    LocalStore &store = m_app.store();
    store.inspectRec(m_recipe);
    m_ingredients->load(*store.ingredientsByRecipe());
    m_recipe->loadData();
    showRecipeValues();
    if (!m_newCategoriesList.isEmpty()) {
        for (const auto &category : std::as_const(m_newCategoriesList))
            store.removeCategory(category);
        m_newCategoriesList.clear();
        store.inspectRecCategories(m_recipe);
    }
    loadCategories();
    drawImage();
}

// Tab from a field goes where the recipe's fields follow each other; from the ingredient table it goes
// to the preparation with its whole text selected.
void RecipeView::moveFocusOnTab(QObject *from)
{
    QWidget *next = nullptr;
    if (from == m_inputRecipeName)
        next = m_ingredientsTableView;
    else if (from == m_ingredientsTableView)
        next = m_prepTextView;
    else if (from == m_inputCategory)
        next = m_languageButton;
    else if (from == m_inputEstServings)
        next = m_inputEstPrepTime;
    else if (from == m_inputEstPrepTime)
        next = m_inputEstCalServing;
    else if (from == m_inputEstCalServing)
        next = m_inputRecipeName;
    if (!next)
        return;
    next->setFocus(Qt::TabFocusReason);
    if (next == m_prepTextView)
        m_prepTextView->selectAll();
}

// An estimate is checked when its editing ends, whatever the field shows: Qt's editingFinished leaves
// out a field left unchanged, such as a stored value past the range, and one whose text is longer
// than its typing limit.
void RecipeView::estimateEditingEnded(QObject *field)
{
    if (!m_isEditing || m_discarded)
        return;
    for (QLineEdit *estimate : {m_inputEstServings, m_inputEstPrepTime, m_inputEstCalServing}) {
        if (estimate == field)
            checkEstimate(estimate);
    }
}

bool RecipeView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            moveFocusOnTab(watched);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            estimateEditingEnded(watched);
    } else if (event->type() == QEvent::FocusOut) {
        // The window giving way to a panel or another program leaves the field's editing open.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            estimateEditingEnded(watched);
    }
    return Screen::eventFilter(watched, event);
}

} // namespace mvt
