#pragma once

#include <QString>

namespace mvt {

// What names one history message: the device that sent it and the number it gave the message, which
// it keeps until it has read the answer. The same number again is the same message sent again.
struct HistoryMessageId
{
    QString device;
    QString serial;
};

} // namespace mvt
