#pragma once

#include <QString>

namespace mvt {

// The device identifier that earlier releases derived from this computer: 12 lower-case hexadecimal
// digits, the DeviceId their databases' records carry. Such a database keeps it (Database keeps it in
// the database from then on); a new database gets an identifier of its own, since the computer's alone
// would be shared by every data folder on it and by clones of the system. Never empty, stable across launches.
// Sources, in order:
// 1. the machine id, keyed with a fixed application key (HMAC-SHA-256), so the raw id never leaves the computer;
// 2. the hardware address of the first network interface by name with a non-zero, globally unique
//    Ethernet address;
// 3. a random identifier made on first need and kept in the data folder.
class MacAddress
{
public:
    // The system's sources: /etc/machine-id, /sys/class/net and the program's data folder.
    MacAddress();
    // Other sources, so every fallback can be tried on temporary files.
    MacAddress(const QString &machineIdPath, const QString &networkClassFolder, const QString &dataFolder);

    QString getMacAddress() const;

private:
    QString fromMachineId() const;
    QString fromNetworkInterface() const;
    QString fromDataFolder() const;

    QString m_machineIdPath;
    QString m_networkClassFolder;
    QString m_dataFolder;
};

} // namespace mvt
