// The recipe screen's layout pass: every frame from the window's frame at each pass, by mode.

#include "recipes/RecipeView.h"

#include "recipes/RecipeTextView.h"
#include "shell/BottomBar.h"
#include "shell/Frame.h"
#include "shell/HeaderView.h"
#include "shell/SegmentedControl.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace mvt {

namespace {
// Frames inside the header are flipped against this height too, so the Back button and the
// navigation control depend on it as well.
constexpr double kHeaderHeight = 106;

// A frame of the mode not shown: no size, hidden, so it takes no clicks.
void place(QWidget *view, bool shown, double x, double y, double w, double h, double parentHeight)
{
    if (shown) {
        view->setGeometry(flipToQt(x, y, w, h, parentHeight));
        view->show();
    } else {
        view->setGeometry(flipToQt(x, y, 0, 0, parentHeight));
        view->hide();
    }
}
} // namespace

// Places the frames both modes share, then those that depend on m_isEditing, so it has to run
// again after each change of mode. The bottom bar stands for the whole set of widgets: while it is
// null the pass does nothing, since the calls below use the other widgets unchecked.
void RecipeView::layoutFrames()
{
    if (!m_bottomBarView)
        return;
    const double w = width();
    // Frames are given from the bottom edge up. Counting the title bar into h but flipping against
    // height() puts the header's top kTitleBarHeight above the widget's own top edge.
    const double h = height() + kTitleBarHeight;
    for (HeaderView *header : {m_headerView, m_editingHeaderView}) {
        if (header)
            header->setGeometry(flipToQt(0, h - kHeaderHeight, w, kHeaderHeight, height()));
    }
    m_recipeViewBox->setGeometry(flipToQt(0, 0, w, h - kHeaderHeight, height()));
    layoutContent(w, h - kHeaderHeight);
    m_bottomBarView->setGeometry(flipToQt(0, 0, w, 22, height()));
    // The content box reaches down to y 0 and so shares its lowest 22 points with the bar; raising
    // keeps the bar in front.
    m_bottomBarView->raise();
    layoutModeFrames(w, h - kHeaderHeight);
}

void RecipeView::layoutContent(double w, double h)
{
    m_secundaryViewBox->setGeometry(flipToQt(w - 230, 30, 200, 180, h));
    m_recipeNameLabel->setGeometry(flipToQt(10, h - 28, 200, 22, h));
    m_inputRecipeName->setGeometry(flipToQt(10, h - 52, w - 250, 25, h));
    m_ingredientsLabel->setGeometry(flipToQt(10, h - 80, 100, 22, h));
    // The text column is cut at 0.6 and 0.3 of h. With h = 500 the table spans 300 to 420, the
    // preparation 150 to 270 and the comments 70 to 120, each ending where its label begins.
    m_ingredientsTableView->setGeometry(flipToQt(10, 0.6 * h, w - 250, 0.4 * h - 80, h));
    m_preparationLabel->setGeometry(flipToQt(10, 0.6 * h - 30, 100, 22, h));
    m_prepTextView->setGeometry(flipToQt(10, 0.3 * h, w - 250, 0.3 * h - 30, h));
    m_commentsLabel->setGeometry(flipToQt(10, 0.3 * h - 30, 100, 22, h));
    m_commentsTextView->setGeometry(flipToQt(10, 70, w - 250, 0.3 * h - 100, h));
    m_categoriesLabel->setGeometry(flipToQt(10, 42, 100, 22, h));
    const double c = (w - 250) / 2;
    m_languageLabel->setGeometry(flipToQt(c + 20, 42, 100, 22, h));
    m_recImageView->setGeometry(flipToQt(w - 225, h - 215, 200, 190, h));

    // The estimate fields are flipped inside m_secundaryViewBox, so this must equal the height of
    // 180 given to that box above.
    const double box = 180;
    const double fieldX = 200 - 180;
    m_estServingLabel->setGeometry(flipToQt(10, 135, 150, 22, box));
    m_inputEstServings->setGeometry(flipToQt(fieldX, 110, 60, 23, box));
    m_estPrepTimeLabel->setGeometry(flipToQt(10, 85, 150, 22, box));
    m_inputEstPrepTime->setGeometry(flipToQt(fieldX, 60, 60, 23, box));
    m_minLabel->setGeometry(flipToQt(85, 55, 30, 22, box));
    m_estCalServigLabel->setGeometry(flipToQt(10, 35, 150, 22, box));
    m_inputEstCalServing->setGeometry(flipToQt(fieldX, 10, 60, 23, box));
}

void RecipeView::layoutModeFrames(double w, double h)
{
    const bool view = !m_isEditing;
    const bool edit = m_isEditing;
    const double c = (w - 250) / 2;
    m_backToRecListButton->setGeometry(flipToQt(0, 42, 88, 41, kHeaderHeight));
    m_editTile->setButtonFrame(89, 42, view ? 66 : 0, view ? 41 : 0);
    m_listTile->setButtonFrame(156, 42, view ? 66 : 0, view ? 41 : 0);
    m_shareTile->setButtonFrame(223, 42, view ? 66 : 0, view ? 41 : 0);
    m_mailTile->setButtonFrame(290, 42, view ? 66 : 0, view ? 41 : 0);
    m_printTile->setButtonFrame(357, 42, view ? 66 : 0, view ? 41 : 0);
    place(m_navOptions, view, w / 2 - 30, 10, 126, 24, kHeaderHeight);
    // Both tiles are created and reset together, so testing one covers the other.
    if (m_saveTile) {
        m_saveTile->setButtonFrame(0, 42, edit ? 88 : 0, edit ? 41 : 0);
        m_cancelTile->setButtonFrame(89, 42, edit ? 66 : 0, edit ? 41 : 0);
    }
    // With w = 800, c is 275. Viewing, the field runs from 10 to 275; editing, it stops at 220 to
    // leave room for the two buttons at 220 and 250.
    m_inputCategory->setGeometry(flipToQt(10, 23, view ? c - 10 : c - 65, 22, h));
    place(m_languageTextField, view, c + 20, 23, c - 10, 22, h);
    place(m_languageButton, edit, c + 20, 20, c - 10, 25, h);
    place(m_addNewCatButton, edit, c - 55, 22, 30, 23, h);
    place(m_toggleWindowButton, edit, c - 25, 22, 30, 23, h);
    place(m_chooseFileButton, edit, w - 225, h - 250, 130, 30, h);
    place(m_removeImageButton, edit, w - 60, h - 250, 40, 30, h);
    place(m_imagePathField, edit, w - 225, h - 270, 200, 20, h);
    place(m_addIngredientButton, edit, 25, h - 98, 19, 19, h);
    // The button lies over the top strip of the ingredient table, which would otherwise be able to
    // cover it.
    m_addIngredientButton->raise();
}

} // namespace mvt
