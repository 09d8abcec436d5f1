#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace mvt::test {

// A copy of the program that holds the data folder's lock and answers nobody, as one that hangs
// does: the test binary itself, started with "--hold-lock FOLDER". It prints "locked" (or "refused")
// and runs until it is killed. A lock whose holder is alive cannot be taken over, not even by root.
inline bool isLockHolder(int argc, char **argv)
{
    return argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0;
}

inline int runLockHolder(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QLockFile lock(QDir(folder).filePath(QStringLiteral("morvantelo.lock")));
    std::printf("%s\n", lock.tryLock(0) ? "locked" : "refused");
    std::fflush(stdout);
    return app.exec();
}

// Starts the holder on the folder; true once it holds the lock.
inline bool startLockHolder(QProcess &holder, const QString &folder)
{
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), folder});
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == QByteArray("locked");
}

} // namespace mvt::test
