/*
 * Runs the text generator as a separate process on small fixture catalogues and judges it by what
 * a build would see: exit code, error output and the files left in a temporary directory. Broken
 * catalogues must be refused with a precise message and no output; a good one must reach the
 * generated sources with its texts unchanged.
 */
#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

class TestTextgen : public QObject
{
    Q_OBJECT

private slots:
    void refusesBrokenCatalogue_data();
    void refusesBrokenCatalogue();
    void keepsTextsVerbatim();
};

namespace {

struct Run
{
    // Stays -1 when the tool cannot start, crashes or takes longer than 30 seconds, so such a run
    // matches neither the expected 1 nor the expected 0.
    int exitCode = -1;
    QString errors;
};

Run runTextgen(const QString &catalogue, const QString &outDir)
{
    QProcess process;
    process.start(QStringLiteral(MVT_TEXTGEN), {catalogue, outDir});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char *name)
{
    return QStringLiteral(MVT_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name);
}

} // namespace

void TestTextgen::refusesBrokenCatalogue_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("message");
    // The tool puts its own name and the full path in front, so a row gives only the end of the
    // path and the test looks for it inside the output.
    QTest::newRow("missing portuguese text") << fixture("catalogue-missing-portuguese.tsv")
                                             << "catalogue-missing-portuguese.tsv:4: Form_Close has no Portuguese text";
    QTest::newRow("duplicate key") << fixture("catalogue-duplicate-key.tsv")
                                   << "catalogue-duplicate-key.tsv:5: Form_File is already defined on line 3";
    QTest::newRow("unclosed quote")
        << fixture("catalogue-malformed.tsv")
        << "catalogue-malformed.tsv:4: the Spanish text of Form_Close must stand in double quotes";
    QTest::newRow("translation lost its placeholder")
        << fixture("catalogue-placeholders.tsv")
        << "the Spanish text of Form_RecipeModifiedInBothSides has 0 placeholders";
    // Relies on no fixture having this name. The system's reason follows the message and is left
    // unchecked.
    QTest::newRow("no such file") << fixture("catalogue-absent.tsv") << "cannot read";
}

void TestTextgen::refusesBrokenCatalogue()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, message);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run run = runTextgen(catalogue, out.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // No half-written tables are left for the build to pick up.
    QVERIFY(QDir(out.path()).isEmpty());
}

void TestTextgen::keepsTextsVerbatim()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run run = runTextgen(fixture("catalogue-small.tsv"), out.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    // A file that cannot be opened gives an empty string, which fails the contains() check that
    // uses it.
    const auto generated = [&](const char *name) {
        QFile file(out.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY(generated("r_ResourceEN.cpp").contains(QStringLiteral("return QStringLiteral(\" File \");")));
    // In the generated source, quotes and backslashes inside a text must be escaped: Say "hi" is
    // written as Say \"hi\", and one backslash as two.
    QVERIFY(generated("r_ResourceES.cpp")
                .contains(QStringLiteral("return QStringLiteral(\"Say \\\"hi\\\" | \\\\ bye\");")));
    QVERIFY(generated("r_ResourcePT.cpp").contains(QStringLiteral("return QStringLiteral(\"Arquivo, \");")));
    QVERIFY(generated("r_Resource.h").contains(QStringLiteral("static constexpr int keyCount = 1;")));
    QVERIFY(generated("Resource.h").contains(QStringLiteral("static QString Form_File();")));
}

QTEST_GUILESS_MAIN(TestTextgen)
#include "test_textgen.moc"
