#include "shell/BottomBar.h"

#include "shell/AppColors.h"
#include "shell/DSClickableURLTextField.h"
#include "shell/Frame.h"
#include "shell/LabelStyle.h"
#include "shell/ShellController.h"
#include "texts/Resource.h"

#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>

namespace mvt {

namespace {
const char kMakerUrlVariable[] = "MORVANTELO_MAKER_URL";
const QString kDefaultMakerUrl = QStringLiteral("http://127.0.0.1:8733");

// Top alignment is added here, so callers pass the horizontal part alone.
void styleFooterLabel(QLabel *label, const QColor &color, Qt::Alignment alignment)
{
    styleLabel(label, arialFont(11, true), color, alignment | Qt::AlignTop);
}

// A plain label keeps the same 2-point distance from its edges as the link label's text does.
QLabel *noticeLabel(const QString &text, const QColor &color, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    styleFooterLabel(label, color, alignment);
    label->setContentsMargins(2, 0, 2, 0);
    return label;
}
} // namespace

BottomBar::BottomBar(const QString &backColor, const QString &textColor, QWidget *parent) : QWidget(parent)
{
    const QColor text = AppColors::colorWithHexColorString(textColor);

    m_bottomBarBox = new QFrame(this);
    m_bottomBarBox->setFrameShape(QFrame::NoFrame);
    m_bottomBarBox->setAutoFillBackground(true);
    QPalette boxPalette = m_bottomBarBox->palette();
    boxPalette.setColor(QPalette::Window, AppColors::colorWithHexColorString(backColor));
    m_bottomBarBox->setPalette(boxPalette);

    m_noticeStartLabel = noticeLabel(Resource::Form_FooterDesignedBy(), text, Qt::AlignHCenter, m_bottomBarBox);

    m_skLabel = new DSClickableURLTextField(m_bottomBarBox);
    styleFooterLabel(m_skLabel, text, Qt::AlignLeft);
    const ShellController *controller = ShellController::instance();
    m_skLabel->setStringValue(QStringLiteral("Software Kelvaro"),
                              aboutPageUrl(controller ? controller->appLanguage() : QString()));

    m_noticeEndLabel = noticeLabel(Resource::Form_FooterRightsReserved(), text, Qt::AlignLeft, m_bottomBarBox);

    const QString version = controller ? controller->appVersion() : QString();
    m_versionLabel = noticeLabel(QStringLiteral("- Version ") + version, text, Qt::AlignLeft, m_bottomBarBox);
}

QString BottomBar::aboutPageUrl(const QString &language)
{
    // Set but blank counts as unset, as for the service address, so the link never loses its host.
    QString site = qEnvironmentVariable(kMakerUrlVariable).trimmed();
    if (site.isEmpty())
        site = kDefaultMakerUrl;
    // Trailing slashes go so that the join below yields exactly one: a site ending in two slashes
    // loses both before the path is added.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    QUrl url(site + QStringLiteral("/AboutUs.aspx"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("L"), language);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void BottomBar::layoutFrames()
{
    const double w = width();
    m_bottomBarBox->setGeometry(flipToQt(0, 0, w, 22, height()));
    const double boxHeight = m_bottomBarBox->height();
    // The labels are children of the box, so their frames are worked out from the box's height,
    // not the bar's. For a width of 1000 they start at 283, 413, 503 and 623, and the row ends at
    // 723, which centres it near the middle.
    m_noticeStartLabel->setGeometry(flipToQt(w / 2 - 217, 0, 130, 14, boxHeight));
    m_skLabel->setGeometry(flipToQt(w / 2 - 87, 0, 95, 14, boxHeight));
    m_noticeEndLabel->setGeometry(flipToQt(w / 2 + 3, 0, 120, 14, boxHeight));
    m_versionLabel->setGeometry(flipToQt(w / 2 + 123, 0, 100, 14, boxHeight));
}

void BottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrames();
}

void BottomBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutFrames();
}

} // namespace mvt
