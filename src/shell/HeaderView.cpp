/*
 * Builds a screen header from its view tag: the tag picks the title and decides whether a Back
 * tile exists. The constructor creates the widgets without frames; the resize and show handlers
 * both run layoutFrames, which places them from the current size. A click on the Back tile asks
 * the shell controller for view 0, and the rule lines are painted directly beneath the child
 * widgets.
 */
#include "shell/HeaderView.h"

#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/ShellController.h"
#include "shell/TransparentButton.h"
#include "texts/Resource.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace mvt {

namespace {
QLabel *whiteLabel(const QFont &font, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    styleLabel(label, font, Qt::white, alignment);
    return label;
}

QString titleForTag(int viewTag)
{
    switch (viewTag) {
    case 1:
    case 8:
        return Resource::Form_Recipes();
    case 2:
        return Resource::Form_ShoppingLists();
    case 3:
        return Resource::Form_Synchronize();
    case 4:
        return Resource::Form_Settings();
    case 6:
        return Resource::Form_Filtered();
    case 7:
        return Resource::Form_Categories();
    default:
        return QString();
    }
}

// Tag 8 shares the title of tag 1 but gets no Back tile, so its back pointers stay null.
bool hasBackTile(int viewTag)
{
    switch (viewTag) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

constexpr double kTileWidth = 88;
const QColor kLineGray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
} // namespace

HeaderView::HeaderView(int viewTag, bool editing, QWidget *parent) : QWidget(parent)
{
    m_topImageView = pictureLabel(QStringLiteral("AppMarca.png"), this);
    m_viewLabel = whiteLabel(arialFont(22, true, true), Qt::AlignLeft | Qt::AlignVCenter, this);
    m_viewLabel->setText(titleForTag(viewTag));
    m_firstLevel = hasBackTile(viewTag);
    if (m_firstLevel)
        buildBackTile(editing);
}

void HeaderView::buildBackTile(bool editing)
{
    m_backImageView = pictureLabel(QStringLiteral("FrameMenuButtonBack.png"), this);
    m_backStripView = pictureLabel(QStringLiteral("FrameMenuButtonLower2.png"), this);
    // A child of the strip, not of the header, so its frame is written against the strip's 17
    // pixels.
    m_backLabel = whiteLabel(arialFont(12), Qt::AlignCenter, m_backStripView);
    m_backLabel->setText(Resource::Form_Back());

    // Created after the pictures, so it is stacked above them and receives the clicks.
    m_backButton = transparentButton(Resource::Form_Back(), this);
    if (!editing)
        m_backButton->setToolTip(Resource::Form_Back());
    connect(m_backButton, &QPushButton::clicked, this, &HeaderView::backButtonActionSelector);
}

void HeaderView::backButtonActionSelector()
{
    // Without a controller the click does nothing.
    if (ShellController *controller = ShellController::instance())
        controller->changeViewWithTag(0);
}

void HeaderView::layoutFrames()
{
    const double w = width();
    const double h = height();
    m_topImageView->setGeometry(flipToQt(w - 190, 20, 179, 43, h));
    m_viewLabel->setGeometry(flipToQt(10, 10, 250, 25, h));
    // The back widgets exist only when m_firstLevel is set; going on without them would
    // dereference null.
    if (!m_firstLevel)
        return;
    m_backImageView->setGeometry(flipToQt(0, 60, kTileWidth, 24, h));
    m_backStripView->setGeometry(flipToQt(0, 43, kTileWidth, 17, h));
    // One pixel taller than the strip: the top comes out at 17 - 18 = -1, and that row is clipped.
    m_backLabel->setGeometry(flipToQt(0, 0, kTileWidth, 18, 17));
    m_backButton->setGeometry(flipToQt(0, 42, kTileWidth, 41, h));
}

void HeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrames();
}

void HeaderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutFrames();
}

void HeaderView::paintEvent(QPaintEvent *)
{
    // Two gray lines under one black line, stopping short of the brand image.
    QPainter painter(this);
    // At width 800 the lines end at 595, 15 pixels before the image, which starts at 610.
    const double lineWidth = width() - 205;
    if (lineWidth <= 0)
        return;
    painter.fillRect(flipToQt(0, 39, lineWidth, 1, height()), kLineGray);
    painter.fillRect(flipToQt(0, 40, lineWidth, 1, height()), kLineGray);
    painter.fillRect(flipToQt(0, 41, lineWidth, 1, height()), Qt::black);
}

} // namespace mvt
