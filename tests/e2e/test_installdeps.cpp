#include <QProcess>
#include <QSet>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(MVT_SOURCE_DIR);

// Packages that only the tests use: the format check, PDF text, the keyring session, the browser
// pages; none of them is needed to build or run the program and its service.
const QStringList kTestOnly = {
    QStringLiteral("clang-format"),  QStringLiteral("poppler-utils"), QStringLiteral("xvfb"),
    QStringLiteral("gnome-keyring"), QStringLiteral("dbus"),          QStringLiteral("libsecret-tools"),
    QStringLiteral("chromium"),      QStringLiteral("nodejs"),
};
const QStringList kProgram = {
    QStringLiteral("g++"),
    QStringLiteral("cmake"),
    QStringLiteral("ninja-build"),
    QStringLiteral("qt6-base-dev"),
    QStringLiteral("libcpp-httplib-dev"),
    QStringLiteral("fonts-liberation2"),
    QStringLiteral("xdg-utils"),
};

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + text) > 0 &&
           file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// The package step of the README's two commands, run on a copy of the tree against stand-ins for
// dpkg, apt-get, sudo and npm that record what they are asked and find nothing installed.
class TestInstallDeps : public QObject
{
    Q_OBJECT

private slots:
    void eachCommandInstallsWhatItNeeds_data();
    void eachCommandInstallsWhatItNeeds();
};

void TestInstallDeps::eachCommandInstallsWhatItNeeds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("forTests");
    QTest::newRow("run") << QStringList() << false;
    QTest::newRow("tests") << QStringList{QStringLiteral("--tests")} << true;
}

void TestInstallDeps::eachCommandInstallsWhatItNeeds()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, forTests);

    QTemporaryDir tree;
    const QString stubs = tree.filePath(QStringLiteral("stubs"));
    const QString record = tree.filePath(QStringLiteral("record"));
    QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("scripts"))));
    QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("tests/browser"))));
    QVERIFY(QDir().mkpath(stubs));
    QVERIFY(QFile::copy(kSource + QStringLiteral("/scripts/install-deps.sh"),
                        tree.filePath(QStringLiteral("scripts/install-deps.sh"))));
    QVERIFY(QFile::copy(kSource + QStringLiteral("/tests/browser/package-lock.json"),
                        tree.filePath(QStringLiteral("tests/browser/package-lock.json"))));
    const QByteArray log = ">>'" + record.toUtf8() + "'\n";
    QVERIFY(writeScript(stubs + QStringLiteral("/dpkg-query"), "exit 1\n"));
    QVERIFY(writeScript(stubs + QStringLiteral("/sudo"), "exec \"$@\"\n"));
    QVERIFY(writeScript(stubs + QStringLiteral("/apt-get"), "echo apt-get \"$@\" " + log));
    QVERIFY(
        writeScript(stubs + QStringLiteral("/npm"),
                    "echo npm \"$@\" " + log +
                        "while [ $# -gt 0 ]; do [ \"$1\" = --prefix ] && mkdir -p \"$2/node_modules\"; shift; done\n"));

    QProcess step;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    step.setProcessEnvironment(environment);
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(QStringLiteral("bash"),
               QStringList{tree.filePath(QStringLiteral("scripts/install-deps.sh"))} + arguments);
    QVERIFY(step.waitForFinished(20000));
    QVERIFY2(step.exitStatus() == QProcess::NormalExit && step.exitCode() == 0, step.readAll().constData());

    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QSet<QString> asked;
    bool npmRan = false;
    for (const QByteArray &line : recorded.readAll().split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("npm"))
            npmRan = true;
        if (words.value(0) == QLatin1String("apt-get") && words.contains(QLatin1String("install")))
            asked.unite(QSet<QString>(words.begin(), words.end()));
    }
    for (const QString &package : kProgram)
        QVERIFY2(asked.contains(package), qPrintable(package));
    for (const QString &package : kTestOnly)
        QVERIFY2(asked.contains(package) == forTests, qPrintable(package));
    QCOMPARE(npmRan, forTests);
}

QTEST_GUILESS_MAIN(TestInstallDeps)
#include "test_installdeps.moc"
