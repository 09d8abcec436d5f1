/*
 * Builds the menu screen from three parallel lists, in which one index ties a picture, a caption
 * and a slot to the same button. layoutFrames computes every frame from the current size, in
 * coordinates that start at the lower left and are turned into Qt's by flipToQt. A click runs the
 * button's slot, which passes a fixed view tag through switchTo to the shell controller.
 */
#include "shell/MasterView.h"

#include "shell/BottomBar.h"
#include "shell/Frame.h"
#include "shell/HoverBorderButton.h"
#include "shell/ImageLibrary.h"
#include "shell/LabelStyle.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QLabel>

namespace mvt {

namespace {
// Without a controller instance the click does nothing.
void switchTo(int tag)
{
    if (ShellController *controller = ShellController::instance())
        controller->changeViewWithTag(tag);
}

constexpr int kButtonWidth = 82;
constexpr int kButtonHeight = 81;
} // namespace

MasterView::MasterView(QWidget *parent) : Screen(kViewTag, parent)
{
    // The picture and the brand sit under the buttons, so they are made first.
    m_imageView = pictureLabel(QStringLiteral("MenuImage.png"), this);
    m_topImageView = pictureLabel(QStringLiteral("MainPageMarca.png"), this);

    const std::array<QString, 4> images = {
        QStringLiteral("MenuButtonRecipe.png"), QStringLiteral("MenuButtonShopping.png"),
        QStringLiteral("MenuButtonSync.png"), QStringLiteral("MenuButtonSettings.png")};
    const std::array<QString, 4> captions = {Resource::Form_Recipes(), Resource::Form_ShoppingLists(),
                                             Resource::Form_Synchronize(), Resource::Form_Settings()};
    // Entry k must match images[k] and captions[k], and the header's accessors fix the order: 0
    // recipes, 1 shopping, 2 synchronization, 3 settings.
    const std::array<void (MasterView::*)(), 4> actions = {
        &MasterView::recipeButtonActionSelector, &MasterView::shoppingListButtonActionSelector,
        &MasterView::syncButtonActionSelector, &MasterView::settingsButtonActionSelector};

    const QFont captionFont = arialFont(15);
    for (std::size_t k = 0; k < m_buttons.size(); ++k) {
        auto *button = new HoverBorderButton(ImageLibrary::pixmap(images[k]), this);
        button->setAccessibleName(captions[k]);
        connect(button, &HoverBorderButton::clicked, this, actions[k]);
        m_buttons[k] = button;

        auto *caption = new QLabel(captions[k], this);
        styleLabel(caption, captionFont, Qt::white, Qt::AlignHCenter | Qt::AlignTop);
        m_captions[k] = caption;
    }

    m_bottomBarView = new BottomBar(QStringLiteral("8C8E90"), QStringLiteral("D3D3D3"), this);
    // Must come last, since it dereferences every widget made above.
    layoutFrames();
}

void MasterView::layoutFrames()
{
    const double contentHeight = height();
    const double w = width();
    // Heights below count from the bottom of a window that includes the title bar, while flipping
    // uses the content height alone. The brand's upper edge is at h - 110 + 68 = h - 42, so it
    // keeps the same distance from the top at any height.
    const double h = contentHeight + kTitleBarHeight;
    m_imageView->setGeometry(flipToQt(0, 22, w, 0.24 * w, contentHeight));
    m_topImageView->setGeometry(flipToQt(20, h - 110, 208, 68, contentHeight));
    m_bottomBarView->setGeometry(flipToQt(0, 0, w, 22, contentHeight));
    for (std::size_t k = 0; k < m_buttons.size(); ++k) {
        const double column = static_cast<double>(k);
        // At w = 800 the buttons start at x = 132, 283, 434 and 585, and the captions at 100, 250,
        // 400 and 550. A caption's upper edge is h / 2 - 40 + 40 = h / 2, the lower edge of its
        // button.
        m_buttons[k]->setGeometry(
            flipToQt(w / 2 - 268 + 151 * column, h / 2, kButtonWidth, kButtonHeight, contentHeight));
        m_captions[k]->setGeometry(flipToQt(w / 2 - 300 + 150 * column, h / 2 - 40, 151, 40, contentHeight));
    }
}

void MasterView::recipeButtonActionSelector()
{
    switchTo(1);
}

void MasterView::shoppingListButtonActionSelector()
{
    switchTo(2);
}

void MasterView::syncButtonActionSelector()
{
    switchTo(3);
}

void MasterView::settingsButtonActionSelector()
{
    switchTo(4);
}

} // namespace mvt
