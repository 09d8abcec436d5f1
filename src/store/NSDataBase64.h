#pragma once

#include <QByteArray>
#include <QString>

namespace mvt {

// Base64 (RFC 4648 alphabet, "=" padding) of photo bytes in messages and replies.
class NSDataBase64
{
public:
    NSDataBase64() = delete;

    static QString getBase64String(const QByteArray &data);
    // When lineLength > 0, a "\n" follows each group of four characters that brings the line to
    // lineLength characters or more.
    static QString getBase64StringWithLineLength(const QByteArray &data, int lineLength);
    // Characters outside the alphabet are skipped; "=" ends the data; an unfinished last group not
    // ended by "=" is dropped; a text that is not plain ASCII gives no bytes.
    static QByteArray dataFromBase64(const QString &text);
};

} // namespace mvt
