#include "online/AccountSettings.h"

#include "app/AppDelegate.h"
#include "platform/Alerts.h"
#include "shell/AppColors.h"
#include "shell/BottomBar.h"
#include "shell/DSClickableURLTextField.h"
#include "shell/Frame.h"
#include "shell/HeaderTile.h"
#include "shell/HeaderView.h"
#include "shell/LabelStyle.h"
#include "store/Option.h"
#include "sync/ProductSite.h"
#include "texts/Resource.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mvt {

namespace {

// The options box is 500 x 400; the frames inside it are written against its height.
constexpr double kBoxWidth = 500;
constexpr double kBoxHeight = 400;

// Null when there is no shell or when the shell is not an AppDelegate, so callers that may run
// without the application test the result.
AppDelegate *controller()
{
    return dynamic_cast<AppDelegate *>(ShellController::instance());
}

QLineEdit *inputField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFont(arialFont(13));
    field->setFrame(true);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid #7f7f7f; "
                                        "padding: 0 3px; }"));
    return field;
}

// Takes y from the bottom of the box to the lower edge of the frame, where Qt counts down from the
// top. A label at y 350 with height 22 thus gets its top at 400 - 350 - 22 = 28.
QRect inBox(double x, double y, double width, double height)
{
    return flipToQt(x, y, width, height, kBoxHeight);
}

} // namespace

AccountSettings::AccountSettings(QWidget *parent) : Screen(kViewTag, parent)
{
    // The order matters: the save tile is placed in the header view, the labels and fields are
    // children of the options box, and layoutFrames uses the header, both boxes, the bottom bar
    // and two of the controls, so it runs last.
    m_headerView = new HeaderView(kViewTag, false, this);
    createHeaderButtons();
    m_settingsViewBox = filledBox(QStringLiteral("E8E8E8"), this);
    m_settingsViewBox->setFrameShape(QFrame::NoFrame);
    m_settingsOptionsBox = filledBox(QStringLiteral("FFFFFF"), this);
    // The selector names this one object because QLabel is itself a QFrame; a plain QFrame rule
    // would also draw the border around each label in the box.
    m_settingsOptionsBox->setStyleSheet(
        QStringLiteral("QFrame#optionsBox { background: white; border: 1px solid #808080; border-radius: 4px; }"));
    m_settingsOptionsBox->setObjectName(QStringLiteral("optionsBox"));
    m_settingsOptionsBox->resize(int(kBoxWidth), int(kBoxHeight));
    drawLabels();
    drawBoxes();
    m_bottomBarView = new BottomBar(QStringLiteral("333333"), QStringLiteral("FFFFFF"), this);
    m_headerView->raise();
    layoutFrames();
}

// Defined where HeaderTile is a complete type, which the unique_ptr holding the save tile needs in
// order to delete it.
AccountSettings::~AccountSettings() = default;

QPushButton *AccountSettings::saveButton() const
{
    return m_saveTile->button();
}

QLabel *AccountSettings::saveLabel() const
{
    return m_saveTile->label();
}

void AccountSettings::createHeaderButtons()
{
    m_saveTile = std::make_unique<HeaderTile>(m_headerView, 89, HeaderTile::kNarrowWidth,
                                              HeaderTile::Look{QStringLiteral("FrameMenuButtonSave.png"),
                                                               Resource::Form_Save(), Resource::Form_SaveChanges()});
    // Unlike the list screens' tiles, this button's frame is set once, when the tile is made.
    m_saveTile->setButtonFrame(89, 43, HeaderTile::kNarrowWidth, 41);
    connect(m_saveTile->button(), &QPushButton::clicked, this, &AccountSettings::saveButtonActionSelector);
}

QLabel *AccountSettings::addLabel(const QString &text, bool heading, const QColor &color, const QRect &frame)
{
    auto *label = new QLabel(text, m_settingsOptionsBox);
    styleLabel(label, arialFont(heading ? 14 : 12, heading), color, Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(frame);
    return label;
}

void AccountSettings::drawLabels()
{
    const QColor labelColor = AppColors::colorWithHexColorString(QStringLiteral("7F2B09"));
    addLabel(Resource::Form_AccountSettings(), true, labelColor, inBox(10, 350, 300, 22));
    addLabel(Resource::Form_Account(), false, labelColor, inBox(50, 320, 300, 22));
    addLabel(Resource::Form_Password(), false, labelColor, inBox(50, 260, 300, 22));
    addLabel(Resource::Form_CreateAccount(), false, Qt::black, inBox(50, 200, 320, 20));

    m_linkLabel = new DSClickableURLTextField(m_settingsOptionsBox);
    m_linkLabel->setFont(arialFont(12));
    // The link's address is fixed when the screen is built, so a language picked in the form does
    // not alter it while the screen stays open.
    const AppDelegate *delegate = controller();
    const QString language = delegate ? delegate->appLanguage() : QString();
    m_linkLabel->setStringValue(Resource::Form_Here(), ProductSite::termsOfUse(language).toString(QUrl::FullyEncoded));
    m_linkLabel->setGeometry(inBox(330, 200, 150, 20));

    addLabel(Resource::Form_ApplicationSettings(), true, labelColor, inBox(10, 160, 300, 22));
    addLabel(Resource::Form_ApplicationLanguage(), false, labelColor, inBox(50, 130, 300, 22));
    addLabel(Resource::Form_Updates(), true, labelColor, inBox(10, 60, 300, 22));
}

void AccountSettings::drawBoxes()
{
    const AppDelegate *delegate = controller();
    // Stays null without an application; the text fields are then left empty and no language is
    // selected.
    const std::shared_ptr<Option> option = delegate ? delegate->options() : nullptr;

    m_inputAccount = inputField(m_settingsOptionsBox);
    m_inputAccount->setGeometry(inBox(50, 290, 380, 24));
    m_inputPassword = inputField(m_settingsOptionsBox);
    m_inputPassword->setEchoMode(QLineEdit::Password);
    m_inputPassword->setGeometry(inBox(50, 230, 380, 24));
    if (option) {
        m_inputAccount->setText(option->userAccount().value_or(QString()));
        m_inputPassword->setText(option->password().value_or(QString()));
    }

    m_languageButton = new QComboBox(m_settingsOptionsBox);
    m_languageButton->setFont(arialFont(13));
    // The entries follow the order of kLanguageCodes, and saving uses the selected index to look
    // the code up there, so the pop-up must not be sorted or given extra entries in between. The
    // code is also kept as item data for the search below.
    for (const char *code : kLanguageCodes)
        m_languageButton->addItem(languageName(QString::fromLatin1(code)), QString::fromLatin1(code));
    // findData answers -1 for a code that is not offered, the same value used when there are no
    // options. The pop-up then shows no selection instead of suggesting a language that was never
    // set.
    const int selected = option ? m_languageButton->findData(option->language().value_or(QString())) : -1;
    m_languageButton->setCurrentIndex(selected);

    m_updatesButton = new QPushButton(Resource::Form_CheckForUpdates(), m_settingsOptionsBox);
    m_updatesButton->setFont(arialFont(13));
    // The shell is looked up at the click, not when the button is made, and without one the click
    // does nothing.
    connect(m_updatesButton, &QPushButton::clicked, this, [] {
        if (ShellController *shell = ShellController::instance())
            shell->checkForUpdates();
    });

    // Tab goes from the account to the password, then to the language.
    setTabOrder(m_inputAccount, m_inputPassword);
    setTabOrder(m_inputPassword, m_languageButton);
    setTabOrder(m_languageButton, m_updatesButton);
}

// Qt's locale data names a language together with its default country ("American English",
// "español de España"), so the three names the pop-up offers are the program's own.
QString AccountSettings::languageName(const QString &code)
{
    if (code == QLatin1String("es"))
        return QStringLiteral("español");
    if (code == QLatin1String("pt"))
        return QStringLiteral("português");
    // Any code other than the two above gets this name, so a language added to kLanguageCodes
    // needs its own case or it appears as a second English.
    return QStringLiteral("English");
}

void AccountSettings::layoutFrames()
{
    const double w = width();
    const double contentHeight = height();
    // The frames are written for a height that includes the title bar but flipped against the
    // content height alone. The header's top therefore lands at -kTitleBarHeight, and only 106 -
    // kTitleBarHeight of it shows.
    const double h = contentHeight + kTitleBarHeight;
    m_headerView->setGeometry(flipToQt(0, h - 106, w, 106, contentHeight));
    m_settingsViewBox->setGeometry(flipToQt(0, 0, w, h - 106, contentHeight));
    // Half the box's width of 500 is 250, which centres it across. Vertically its middle is at h /
    // 2 - 250 + 200, so it sits 50 below the middle of h.
    m_settingsOptionsBox->setGeometry(flipToQt(w / 2 - 250, h / 2 - 250, kBoxWidth, kBoxHeight, contentHeight));
    m_bottomBarView->setGeometry(flipToQt(0, 0, w, 22, contentHeight));
    m_languageButton->setGeometry(inBox(50, 100, 380, 25));
    m_updatesButton->setGeometry(inBox(50, 20, 160, 25));
}

void AccountSettings::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    // Only the first showing moves the focus to the account field; later ones leave it where it
    // was.
    if (m_firstEntry) {
        m_firstEntry = false;
        m_inputAccount->setFocus(Qt::OtherFocusReason);
    }
}

void AccountSettings::saveButtonActionSelector()
{
    AppDelegate *delegate = controller();
    if (!delegate)
        return;
    const std::shared_ptr<Option> option = delegate->options();
    option->setUserAccount(m_inputAccount->text());
    option->setPassword(m_inputPassword->text());
    // With nothing selected the index is -1, and the language already in the options is kept.
    const int index = m_languageButton->currentIndex();
    if (index >= 0 && index < int(kLanguageCodes.size()))
        option->setLanguage(QString::fromLatin1(kLanguageCodes[std::size_t(index)]));
    // The options object already carries the new values at this point; this call stores them and
    // decides whether the screen is left.
    updateInDatabase();
}

void AccountSettings::updateInDatabase()
{
    AppDelegate *delegate = controller();
    if (!delegate->updateOptions()) {
        // The keyring refused the password: staying here keeps what the user typed.
        Alerts::current().showSheet(window(), Alerts::Style::Warning, Resource::Form_KeyringNotStored(),
                                    Resource::Form_OK());
        return;
    }
    delegate->changeViewWithTag(0);
}

} // namespace mvt
