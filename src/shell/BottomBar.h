#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace mvt {

class DSClickableURLTextField;

// The bar across the bottom of a screen: the maker's notice around a link to the maker's page, and
// the program's version. The link follows the interface language of the moment the bar is built.
class BottomBar : public QWidget
{
    Q_OBJECT

public:
    BottomBar(const QString &backColor, const QString &textColor, QWidget *parent = nullptr);

    DSClickableURLTextField *skLabel() const { return m_skLabel; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *noticeStartLabel() const { return m_noticeStartLabel; }
    QLabel *noticeEndLabel() const { return m_noticeEndLabel; }
    QFrame *bottomBarBox() const { return m_bottomBarBox; }

    // The maker's about page in the given interface language.
    static QString aboutPageUrl(const QString &language);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutFrames();

    QFrame *m_bottomBarBox = nullptr;
    QLabel *m_noticeStartLabel = nullptr;
    DSClickableURLTextField *m_skLabel = nullptr;
    QLabel *m_noticeEndLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
};

} // namespace mvt
