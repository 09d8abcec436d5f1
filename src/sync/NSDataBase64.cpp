/*
 * Encodes bytes as Base64, optionally broken into lines, and decodes leniently: ASCII characters
 * outside the alphabet are skipped, so wrapped text reads back.
 */
#include "sync/NSDataBase64.h"

namespace mvt {

namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

QString NSDataBase64::getBase64String(const QByteArray &data)
{
    return getBase64StringWithLineLength(data, 0);
}

QString NSDataBase64::getBase64StringWithLineLength(const QByteArray &data, int lineLength)
{
    const QByteArray encoded = data.toBase64();
    if (lineLength <= 0)
        return QString::fromLatin1(encoded);
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / lineLength + 1);
    int line = 0;
    // Groups of four stay whole, so a line length of 10 gives lines of 12 characters; a line
    // filled by the last group gets its newline too.
    for (qsizetype group = 0; group < encoded.size(); group += 4) {
        lines.append(encoded.mid(group, 4));
        line += 4;
        if (line >= lineLength) {
            lines.append('\n');
            line = 0;
        }
    }
    return QString::fromLatin1(lines);
}

QByteArray NSDataBase64::dataFromBase64(const QString &text)
{
    for (const QChar c : text) {
        // One character beyond ASCII rejects the whole text, unlike other foreign characters,
        // which are skipped.
        if (c.unicode() > 0x7f)
            return QByteArray();
    }
    const QByteArray ascii = text.toLatin1();
    QByteArray symbols;
    symbols.reserve(ascii.size());
    bool ended = false;
    for (const char c : ascii) {
        if (c == '=') {
            ended = true;
            break;
        }
        if (inAlphabet(c))
            symbols.append(c);
    }
    // "QUI=" leaves 3 symbols, gets one "=" back and decodes to "AB"; "QUI" without the "=" is cut
    // to nothing.
    const qsizetype pending = symbols.size() % 4;
    // Two or three characters ended by "=" still give their one or two bytes; otherwise an
    // unfinished group gives nothing.
    if (ended && pending >= 2)
        symbols.append(QByteArray(4 - pending, '='));
    else
        symbols.chop(pending);
    return QByteArray::fromBase64(symbols);
}

} // namespace mvt
