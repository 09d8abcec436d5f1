#include "app/AppDelegate.h"
#include "texts/Resource.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

using namespace mvt;

namespace {
// The texts of a dialog's buttons and labels, as Qt built them.
QStringList shownTexts(QDialog &dialog)
{
    QStringList texts{dialog.windowTitle()};
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty())
            texts << button->text();
    }
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}
} // namespace

// Qt's own dialogs, which the program opens for a photo, for printing and for the page set-up, speak the
// UI language as the program's texts do, and go back to English with it.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void dialogsSpeakTheUiLanguage_data();
    void dialogsSpeakTheUiLanguage();
    void cleanupTestCase();
};

void TestQtTranslations::dialogsSpeakTheUiLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("fileDialog");
    QTest::addColumn<QStringList>("printDialog");
    QTest::addColumn<QStringList>("pageSetupDialog");
    const auto texts = [](std::initializer_list<const char *> utf8) {
        QStringList list;
        for (const char *text : utf8)
            list << QString::fromUtf8(text);
        return list;
    };
    QTest::newRow("spanish") << "es" << texts({"Elegir foto", "&Abrir", "Cancelar", "Ver en:"})
                             << texts({"Imprimir", "Im&primir", "Cancelar", "Copias:"})
                             << texts({"Configuración de página", "Apaisado", "Aceptar", "Cancelar"});
    QTest::newRow("portuguese") << "pt" << texts({"Escolher foto", "&Abrir", "Cancelar", "Procurar em:"})
                                << texts({"Imprimir", "&Imprimir", "Cancelar", "Cópias:"})
                                << texts({"Configuração de página", "Paisagem", "Cancelar"});
    QTest::newRow("back to english") << "en" << texts({"Choose photo", "&Open", "Cancel", "Look in:"})
                                     << texts({"Print", "&Print", "Cancel", "Copies:"})
                                     << texts({"Page Setup", "Landscape", "OK", "Cancel"});
}

void TestQtTranslations::dialogsSpeakTheUiLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, fileDialog);
    QFETCH(QStringList, printDialog);
    QFETCH(QStringList, pageSetupDialog);
    AppDelegate::applyLanguage(language);
    QFileDialog files(nullptr, Resource::Form_ChoosePhoto());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    QPrinter printer;
    QPrintDialog print(&printer);
    QPageSetupDialog pageSetup(&printer);
    const std::pair<QDialog *, QStringList> expected[] = {
        {&files, fileDialog}, {&print, printDialog}, {&pageSetup, pageSetupDialog}};
    for (const auto &[dialog, wanted] : expected) {
        const QStringList shown = shownTexts(*dialog);
        for (const QString &text : wanted)
            QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" is not in ") + shown.join(u'|')));
    }
}

void TestQtTranslations::cleanupTestCase()
{
    AppDelegate::applyLanguage(QStringLiteral("en"));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
