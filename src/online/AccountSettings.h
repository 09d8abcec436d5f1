#pragma once

#include "shell/Screen.h"

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mvt {

class BottomBar;
class DSClickableURLTextField;
class HeaderTile;
class HeaderView;

// The settings screen (view tag 4): the account name and password of the web service, the
// interface language, the link to the terms of use with the sign-up form, and the update check.
// Nothing is stored before Save, which writes the options (the password into the credential store),
// applies the language and opens the main menu screen.
class AccountSettings : public Screen
{
    Q_OBJECT

public:
    static constexpr int kViewTag = 4;
    // The interface languages offered, in the pop-up's order.
    static constexpr std::array<const char *, 3> kLanguageCodes = {"en", "es", "pt"};

    explicit AccountSettings(QWidget *parent = nullptr);
    ~AccountSettings() override;

    HeaderView *headerView() const { return m_headerView; }
    QPushButton *saveButton() const;
    QLabel *saveLabel() const;
    QFrame *settingsViewBox() const { return m_settingsViewBox; }
    QFrame *settingsOptionsBox() const { return m_settingsOptionsBox; }
    BottomBar *bottomBarView() const { return m_bottomBarView; }
    QLineEdit *inputAccount() const { return m_inputAccount; }
    QLineEdit *inputPassword() const { return m_inputPassword; }
    DSClickableURLTextField *linkLabel() const { return m_linkLabel; }
    QComboBox *languageButton() const { return m_languageButton; }
    QPushButton *updatesButton() const { return m_updatesButton; }

    // The name of a language in that language ("English", "español", "português").
    static QString languageName(const QString &code);

public slots:
    void saveButtonActionSelector();

protected:
    void layoutFrames() override;
    void showEvent(QShowEvent *event) override;

private:
    void createHeaderButtons();
    void drawLabels();
    void drawBoxes();
    QLabel *addLabel(const QString &text, bool heading, const QColor &color, const QRect &frame);
    void updateInDatabase();

    HeaderView *m_headerView = nullptr;
    std::unique_ptr<HeaderTile> m_saveTile;
    QFrame *m_settingsViewBox = nullptr;
    QFrame *m_settingsOptionsBox = nullptr;
    BottomBar *m_bottomBarView = nullptr;
    QLineEdit *m_inputAccount = nullptr;
    QLineEdit *m_inputPassword = nullptr;
    DSClickableURLTextField *m_linkLabel = nullptr;
    QComboBox *m_languageButton = nullptr;
    QPushButton *m_updatesButton = nullptr;
    bool m_firstEntry = true;
};

} // namespace mvt
