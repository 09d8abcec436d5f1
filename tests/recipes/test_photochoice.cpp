#include "RecipeScreenFixture.h"
#include "Screenshots.h"
#include "SmallDiskProcess.h"
#include "recipes/RecipeView.h"
#include "shell/HeaderTile.h"
#include "shell/ScreenDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

using namespace mvt;

namespace {
enum class Cause
{
    NotAPicture,
    Damaged,
    Unreadable,
    DiskFull,
    NoPermission,
    FolderGone,
};

// Answers the file chooser with the photo and lets the program's own alert come up.
class ChoosingDialogs : public ScreenDialogs
{
public:
    ChoosingDialogs() { ScreenDialogs::setInstance(this); }
    ~ChoosingDialogs() override { ScreenDialogs::setInstance(nullptr); }
    QString chooseFile(QWidget *, const QString &, const QStringList &) override { return chosenFile; }

    QString chosenFile;
};

QMessageBox *shownAlert()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

// A photo that cannot be chosen says why, in the UI language, with the alert's own title and button.
class TestPhotoChoice : public QObject
{
    Q_OBJECT

public:
    explicit TestPhotoChoice(bool smallDisk) : m_smallDisk(smallDisk) {}

private slots:
    void init();
    void cleanup();
    void refusedPhotoNamesItsCause_data();
    void refusedPhotoNamesItsCause();

private:
    // Empty, or why this system cannot give the cause.
    QString prepare(Cause cause);

    const bool m_smallDisk;
    std::unique_ptr<test::LaunchedProgram> m_program;
    std::unique_ptr<ChoosingDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_source;
    QString m_filler;
};

void TestPhotoChoice::init()
{
    m_program = std::make_unique<test::LaunchedProgram>();
    QVERIFY(m_program->launched());
    m_program->addRecipe(QStringLiteral("Salad"));
    m_dialogs = std::make_unique<ChoosingDialogs>();
    m_source = std::make_unique<QTemporaryDir>();
    m_dialogs->chosenFile = m_source->filePath(QStringLiteral("salad.png"));
}

void TestPhotoChoice::cleanup()
{
    if (QMessageBox *box = shownAlert())
        box->close();
    const QString folder = m_program->dataFolder();
    QDir().rename(folder + QStringLiteral(".away"), folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(m_dialogs->chosenFile, QFile::ReadOwner | QFile::WriteOwner);
    if (!m_filler.isEmpty())
        QFile::remove(std::exchange(m_filler, QString()));
    m_source.reset();
    m_dialogs.reset();
    m_program.reset();
}

void TestPhotoChoice::refusedPhotoNamesItsCause_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Cause>("cause");
    // %1 stands for the data folder.
    QTest::addColumn<QString>("expected");

    const QString notAnImage[] = {
        "Choose photo: salad.png\nThe file is not an image that Morvantelo can read: it is of another type, "
        "damaged, or cannot be opened.",
        "Elegir foto: salad.png\nEl archivo no es una imagen que Morvantelo pueda leer: es de otro tipo, está "
        "dañado o no se puede abrir.",
        "Escolher foto: salad.png\nO arquivo não é uma imagem que o Morvantelo possa ler: é de outro tipo, está "
        "danificado ou não pode ser aberto."};
    const QString diskFull[] = {"Choose photo: salad.png\nThe photo could not be stored: the disk is full.",
                                "Elegir foto: salad.png\nNo se pudo guardar la foto: el disco está lleno.",
                                "Escolher foto: salad.png\nNão foi possível guardar a foto: o disco está cheio."};
    const QString noPermission[] = {
        "Choose photo: salad.png\nThe photo could not be stored: there is no permission to write in the data "
        "folder %1.",
        "Elegir foto: salad.png\nNo se pudo guardar la foto: no hay permiso para escribir en la carpeta de datos "
        "%1.",
        "Escolher foto: salad.png\nNão foi possível guardar a foto: não há permissão para escrever na pasta de "
        "dados %1."};
    const char *languages[] = {"en", "es", "pt"};
    for (int k = 0; k < 3; ++k) {
        const QString code = QString::fromLatin1(languages[k]);
        QTest::addRow("%s, not a picture", languages[k]) << code << Cause::NotAPicture << notAnImage[k];
        QTest::addRow("%s, damaged", languages[k]) << code << Cause::Damaged << notAnImage[k];
        QTest::addRow("%s, unreadable", languages[k]) << code << Cause::Unreadable << notAnImage[k];
        QTest::addRow("%s, disk full", languages[k]) << code << Cause::DiskFull << diskFull[k];
        QTest::addRow("%s, no permission", languages[k]) << code << Cause::NoPermission << noPermission[k];
    }
    QTest::newRow("en, data folder gone")
        << "en" << Cause::FolderGone
        << QStringLiteral("Choose photo: salad.png\nThe photo could not be stored in the data folder %1.");
}

// The chosen file, and the data folder, as the cause has them.
QString TestPhotoChoice::prepare(Cause cause)
{
    const QString chosen = m_dialogs->chosenFile;
    const QString folder = m_program->dataFolder();
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y) % 256));
    }
    QFile file(chosen);
    if (!picture.save(chosen, "PNG"))
        return QStringLiteral("the picture could not be written");
    switch (cause) {
    case Cause::NotAPicture:
        if (!file.open(QIODevice::WriteOnly) || file.write("leeks, 2 tomatoes, olive oil\n") < 0)
            return QStringLiteral("the text could not be written");
        break;
    case Cause::Damaged:
        if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() / 2))
            return QStringLiteral("the picture could not be cut short");
        break;
    case Cause::Unreadable:
        if (!QFile::setPermissions(chosen, QFile::WriteOwner) || file.open(QIODevice::ReadOnly))
            return QStringLiteral("a file without read permission is read by whoever runs these tests");
        break;
    case Cause::DiskFull: {
        if (!m_smallDisk)
            return QStringLiteral("no private namespace here for a disk of the test's own to fill");
        m_filler = folder + QStringLiteral("/filler");
        QFile filler(m_filler);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("the filler could not be written");
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        break;
    }
    case Cause::NoPermission:
        if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner) ||
            ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return QStringLiteral("a folder without write permission takes the files of whoever runs these tests");
        break;
    case Cause::FolderGone:
        if (!QDir().rename(folder, folder + QStringLiteral(".away")))
            return QStringLiteral("the data folder could not be moved away");
        break;
    }
    return QString();
}

void TestPhotoChoice::refusedPhotoNamesItsCause()
{
    QFETCH(QString, language);
    QFETCH(Cause, cause);
    QFETCH(QString, expected);
    Resource::setLanguage(language);
    m_program->app().changeViewWithTag(RecipeView::kViewTag, 0, 0);
    auto *screen = m_program->screenAs<RecipeView>();
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(m_program->window()));
    QTest::mouseClick(screen->editTile()->button(), Qt::LeftButton);
    if (const QString missing = prepare(cause); !missing.isEmpty())
        QSKIP(qPrintable(missing));

    QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = shownAlert()));
    QCOMPARE(box->text(), expected.arg(m_program->dataFolder()));
    QCOMPARE(box->windowTitle(), QStringLiteral("Morvantelo"));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), Resource::Form_OK());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY(test::saveScreenshot(
        box, QStringLiteral("photo-refused-") +
                 QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), "-").replace(u' ', u'-')));
    // Nothing was taken: the edit goes on with the photo it had.
    QCOMPARE(screen->imagePathField()->text(), QString());
    QVERIFY(!screen->photo().staged());
}

int main(int argc, char **argv)
{
    const bool smallDisk = test::SmallDiskProcess::enter(8 * 1024 * 1024);
    QApplication app(argc, argv);
    TestPhotoChoice test(smallDisk);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_photochoice.moc"
