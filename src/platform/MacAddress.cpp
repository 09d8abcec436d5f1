#include "platform/MacAddress.h"

#include "store/DatabaseFile.h"
#include "store/DeviceId.h"
#include "store/OwnerOnlyFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSaveFile>

namespace mvt {

namespace {

constexpr int IdentifierLength = 12;

// Changing this key would give every computer a new identifier and orphan its local records.
const QByteArray ApplicationKey = QByteArrayLiteral("org.morvantelo.device-identifier.v1");

const QString IdentifierFileName = QStringLiteral("device-id");

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

bool isIdentifier(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

MacAddress::MacAddress()
    : MacAddress(QStringLiteral("/etc/machine-id"), QStringLiteral("/sys/class/net"), DatabaseFile::dataFolder())
{}

MacAddress::MacAddress(const QString &machineIdPath, const QString &networkClassFolder, const QString &dataFolder)
    : m_machineIdPath(machineIdPath), m_networkClassFolder(networkClassFolder), m_dataFolder(dataFolder)
{}

QString MacAddress::getMacAddress() const
{
    QString identifier = fromMachineId();
    if (identifier.isEmpty())
        identifier = fromNetworkInterface();
    if (identifier.isEmpty())
        identifier = fromDataFolder();
    return identifier;
}

QString MacAddress::fromMachineId() const
{
    static const QRegularExpression valid(QStringLiteral("^[0-9a-fA-F]{32}$"));
    const QByteArray machineId = readSmallFile(m_machineIdPath);
    // An empty file or "uninitialized" is what a system that has not set up its id yet holds.
    if (!valid.match(QString::fromLatin1(machineId)).hasMatch())
        return {};
    const QByteArray mac = QMessageAuthenticationCode::hash(machineId, ApplicationKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toHex().left(IdentifierLength));
}

QString MacAddress::fromNetworkInterface() const
{
    static const QRegularExpression ethernet(QStringLiteral("^([0-9a-f]{2}:){5}[0-9a-f]{2}$"));
    QDir folder(m_networkClassFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString address = QString::fromLatin1(readSmallFile(folder.filePath(name + "/address"))).toLower();
        if (!ethernet.match(address).hasMatch())
            continue;
        const QString digits = QString(address).remove(QLatin1Char(':'));
        // The loopback interface and some virtual ones carry no address of their own.
        if (digits == QString(IdentifierLength, QLatin1Char('0')))
            continue;
        // A locally administered address (second bit of the first octet) is usually made up at each boot
        // or connection (bridges, veth pairs, Wi-Fi privacy addresses), so it would not stay the same.
        if (digits.left(2).toInt(nullptr, 16) & 0x02)
            continue;
        return digits;
    }
    return {};
}

QString MacAddress::fromDataFolder() const
{
    const QString path = QDir(m_dataFolder).filePath(IdentifierFileName);
    const QString kept = QString::fromLatin1(readSmallFile(path));
    if (isIdentifier(kept))
        return kept;

    const QString identifier = newDeviceIdentifier();
    OwnerOnlyFiles::restrictExisting(path);
    QSaveFile file(path);
    if (!QDir().mkpath(m_dataFolder) || !OwnerOnlyFiles::create([&file] { return file.open(QIODevice::WriteOnly); }) ||
        file.write(identifier.toLatin1()) < 0 || !file.commit())
        qWarning().noquote() << "The device identifier could not be kept in" << path
                             << "and will change at the next launch:" << file.errorString();
    return identifier;
}

} // namespace mvt
