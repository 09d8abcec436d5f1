#pragma once

#include <QString>

namespace mvt {

// A device identifier as record keys, photo file names and the web service accept it: 1 to 64 ASCII
// letters and digits, so it can never change what a path or a message means.
bool isValidDeviceId(const QString &deviceId);

// A new device identifier: 12 lower-case hexadecimal digits from the system's random source.
QString newDeviceIdentifier();

} // namespace mvt
