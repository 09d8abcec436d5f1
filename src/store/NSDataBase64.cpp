#include "store/NSDataBase64.h"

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
    // One pass over the text's UTF-16 units; photos make texts of tens of kilobytes.
    QByteArray symbols(text.size(), Qt::Uninitialized);
    char *out = symbols.data();
    qsizetype count = 0;
    bool ended = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit > 0x7f)
            return QByteArray();
        if (ended)
            continue;
        if (unit == u'=')
            ended = true;
        else if (inAlphabet(static_cast<char>(unit)))
            out[count++] = static_cast<char>(unit);
    }
    symbols.truncate(count);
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
