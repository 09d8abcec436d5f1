#pragma once

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace mvt::test {

// Debian's headless Chromium driven over its DevTools protocol by tests/browser/pages.mjs, which
// loads a page as a user's browser would (or signs up through the terms of use) and prints what it
// showed as one line of JSON.
class BrowserScript
{
public:
    static QString script() { return QStringLiteral(MVT_SOURCE_DIR "/tests/browser/pages.mjs"); }
    static QString screenshot(const QString &name) { return QStringLiteral(MVT_BINARY_DIR "/screenshots/") + name; }

    // Why the browser cannot run here, or empty when it can.
    static QString missing()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/chromium")))
            return QStringLiteral("chromium is installed by scripts/install-deps.sh");
        if (!QFileInfo::exists(QStringLiteral(MVT_SOURCE_DIR "/tests/browser/node_modules/puppeteer-core")))
            return QStringLiteral("puppeteer-core is installed by scripts/install-deps.sh");
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return QStringLiteral("node is installed by scripts/install-deps.sh");
        QDir().mkpath(QStringLiteral(MVT_BINARY_DIR "/screenshots"));
        return QString();
    }

    // Runs the page script; the JSON line it printed, or an empty object when it failed.
    static QJsonObject browse(const QStringList &arguments)
    {
        QProcess node;
        node.setWorkingDirectory(QFileInfo(script()).absolutePath());
        node.start(QStandardPaths::findExecutable(QStringLiteral("node")), QStringList{script()} + arguments);
        if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
            qWarning("browser: %s", node.readAllStandardError().constData());
            return {};
        }
        const QList<QByteArray> lines = node.readAllStandardOutput().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }
};

} // namespace mvt::test
