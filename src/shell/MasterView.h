#pragma once

#include "shell/Screen.h"

#include <array>

class QLabel;

namespace mvt {

class BottomBar;
class HoverBorderButton;

// The main menu screen (view tag 0): four picture buttons that open the recipes, the shopping
// lists, the synchronization and the settings, over the menu picture, on the black window.
class MasterView : public Screen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 0;

    explicit MasterView(QWidget *parent = nullptr);

    HoverBorderButton *menuRecipeButton() const { return m_buttons[0]; }
    HoverBorderButton *menuShoppingListButton() const { return m_buttons[1]; }
    HoverBorderButton *menuSynchronizeButton() const { return m_buttons[2]; }
    HoverBorderButton *menuSettingsButton() const { return m_buttons[3]; }
    QLabel *recipeLabel() const { return m_captions[0]; }
    QLabel *shoppingListLabel() const { return m_captions[1]; }
    QLabel *synchronizeLabel() const { return m_captions[2]; }
    QLabel *settingsLabel() const { return m_captions[3]; }
    QLabel *topImageView() const { return m_topImageView; }
    QLabel *imageView() const { return m_imageView; }
    BottomBar *bottomBarView() const { return m_bottomBarView; }

public slots:
    void recipeButtonActionSelector();
    void shoppingListButtonActionSelector();
    void syncButtonActionSelector();
    void settingsButtonActionSelector();

protected:
    void layoutFrames() override;

private:
    std::array<HoverBorderButton *, 4> m_buttons{};
    std::array<QLabel *, 4> m_captions{};
    QLabel *m_topImageView = nullptr;
    QLabel *m_imageView = nullptr;
    BottomBar *m_bottomBarView = nullptr;
};

} // namespace mvt
