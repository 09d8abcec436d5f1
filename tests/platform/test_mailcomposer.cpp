/*
 * Checks how a mailto: URI leaves the program: through xdg-email where PATH has one, else through
 * QDesktopServices. Each test sets up its case by changing PATH for the whole process, which
 * init() saves and cleanup() puts back.
 */
#include "platform/MailComposer.h"
#include "platform/XdgEmailComposer.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace mvt;

// Takes the URLs the desktop is asked to open for "mailto:".
class MailtoHandler : public QObject
{
    Q_OBJECT

public slots:
    // Has to be a slot taking a QUrl, as setUrlHandler() finds it by name.
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// The desktop's composer: the URI reaches xdg-email whole, as its one argument, with no shell between.
class TestMailComposer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uriReachesXdgEmailAsOneArgument();
    void withoutXdgEmailTheDesktopOpensTheUri();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_bin;
};

void TestMailComposer::init()
{
    m_path = qEnvironmentVariable("PATH");
    m_bin = std::make_unique<QTemporaryDir>();
}

void TestMailComposer::cleanup()
{
    qputenv("PATH", m_path.toUtf8());
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestMailComposer::uriReachesXdgEmailAsOneArgument()
{
    // A stand-in xdg-email that writes how many arguments it got and each one on its own line.
    const QString record = m_bin->filePath(QStringLiteral("arguments"));
    QFile script(m_bin->filePath(QStringLiteral("xdg-email")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The record is written under another name and then renamed, so the test, which polls for the
    // file, cannot read it half written.
    script.write(
        ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n")
            .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The old PATH stays behind the new folder because the script itself needs mv.
    qputenv("PATH", (m_bin->path() + ':' + m_path).toUtf8());

    const QString subject = QStringLiteral("Soup $(touch pwned) `x` ; | & \"quoted\" 'single'");
    const QString uri = MailComposer::mailtoUri(subject, QStringLiteral("line\nnext"));
    QVERIFY(XdgEmailComposer().openMessage(uri));
    QTRY_VERIFY(QFile::exists(record));
    QFile written(record);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A URI split at a blank or quote would change the leading count of 1.
    QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("1\n") + uri + '\n');
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
}

void TestMailComposer::withoutXdgEmailTheDesktopOpensTheUri()
{
    // Only the empty folder is searched, so an installed xdg-email is not found.
    qputenv("PATH", m_bin->path().toUtf8());
    MailtoHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &handler, "open");
    // An unescaped & would add a recipient, and %41 decoded once too often would turn into A.
    const QString uri = MailComposer::mailtoUri(QStringLiteral("a&to=x@y"), QStringLiteral("%41 é"));
    QVERIFY(XdgEmailComposer().openMessage(uri));
    QCOMPARE(handler.opened.size(), 1);
    QCOMPARE(QString::fromLatin1(handler.opened.first().toEncoded()), uri);
}

QTEST_MAIN(TestMailComposer)
#include "test_mailcomposer.moc"
