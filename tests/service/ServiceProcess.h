#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>

namespace mvt::test {

// The built morvantelo-service running on a free loopback port over a database file of the test.
class ServiceProcess
{
public:
    explicit ServiceProcess(const QString &database, const QStringList &options = {})
        : m_database(database), m_options(options)
    {}
    ~ServiceProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    static QString executable() { return QStringLiteral(MVT_BINARY_DIR "/service/morvantelo-service"); }

    // Starts the service and waits until it listens; the program's client is pointed at it.
    bool start()
    {
        m_output.clear();
        m_process.setProgram(executable());
        m_process.setArguments(
            QStringList{QStringLiteral("--db"), m_database, QStringLiteral("--port"), QStringLiteral("0")} + m_options);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // The port is the number after the address's last colon; the line end shows it came whole.
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+):(\\d+)\n"));
        while (m_process.waitForReadyRead(10000)) {
            m_output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) {
                m_host = match.captured(1);
                m_port = match.captured(2).toInt();
                qputenv("MORVANTELO_SERVICE_URL", baseUrl().toUtf8());
                return true;
            }
        }
        return false;
    }

    // SIGTERM (or SIGINT); true when the service stopped by itself with status 0. A service that has
    // stopped already is not signalled again, and its status is the one it ended with.
    bool terminate(int signal = SIGTERM)
    {
        this->signal(signal);
        m_process.waitForFinished(10000);
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    void killHard()
    {
        signal(SIGKILL);
        m_process.waitForFinished(10000);
    }

    QByteArray errors() { return m_process.readAllStandardError(); }

    // The status the service ended with by itself, or -1 while it runs or when a signal ended it.
    int exitCode()
    {
        m_process.waitForFinished(10000);
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }

    // The service's resident memory now, and its peak since it started or since resetPeak(), in KiB;
    // -1 when it cannot be read.
    qint64 residentKiB() const { return statusKiB("VmRSS"); }
    qint64 peakResidentKiB() const { return statusKiB("VmHWM"); }
    void resetPeak() const
    {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_process.processId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }

    int port() const { return m_port; }
    // The address the service listens on, as given to --listen.
    QString host() const { return m_host; }
    QString baseUrl() const
    {
        const QString host = m_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host;
        return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
    }
    QString url(const QString &path) const { return baseUrl() + path; }

    // The account command, with the password on standard input; answers its exit status, and puts what
    // it wrote to standard error into errors when given.
    int addAccount(const QString &name, const QString &password, QString *errors = nullptr) const
    {
        QProcess command;
        command.start(executable(),
                      {QStringLiteral("account"), QStringLiteral("add"), name, QStringLiteral("--db"), m_database});
        command.write(password.toUtf8() + '\n');
        command.closeWriteChannel();
        command.waitForFinished(20000);
        if (errors)
            *errors = QString::fromUtf8(command.readAllStandardError());
        return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    }

private:
    qint64 statusKiB(const char *field) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)));
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }

    // Only a service that still runs: once it has stopped its id is 0, and kill(0, ...) would
    // signal every process of the group, the test runner among them.
    void signal(int number)
    {
        const qint64 id = m_process.processId();
        if (m_process.state() != QProcess::NotRunning && id > 0)
            ::kill(static_cast<pid_t>(id), number);
    }

    QString m_database;
    QStringList m_options;
    QProcess m_process;
    QByteArray m_output;
    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 0;
};

} // namespace mvt::test
