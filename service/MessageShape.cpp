#include "service/MessageShape.h"

#include "service/RequestRefused.h"

namespace mvt {

namespace {

using Text = ServiceTexts::Text;

// The deadline is looked at once per this many tags, so a message of short elements pays little.
constexpr int tagsPerClockCheck = 4096;

// The index after the terminator searched from `from`, or the end of the text when it is missing
// (the reader then reports the unfinished document).
qsizetype after(const QByteArray &xml, const char *terminator, qsizetype length, qsizetype from)
{
    const qsizetype found = xml.indexOf(terminator, from);
    return found < 0 ? xml.size() : found + length;
}

bool startsAt(const QByteArray &xml, qsizetype at, const char *text, qsizetype length)
{
    return QByteArrayView(xml).sliced(at).startsWith(QByteArrayView(text, length));
}

} // namespace

void MessageShape::check(const QByteArray &xml, const ParseLimits &limits)
{
    int depth = 0;
    int tags = 0;
    qsizetype at = 0;
    while (at < xml.size()) {
        const qsizetype open = xml.indexOf('<', at);
        if (open < 0 || open + 1 >= xml.size())
            return;
        if (++tags % tagsPerClockCheck == 0 && limits.expired())
            throw RequestRefused(Text::TooSlow);
        at = open + 1;
        if (startsAt(xml, at, "!--", 3)) {
            at = after(xml, "-->", 3, at + 3);
        } else if (startsAt(xml, at, "![CDATA[", 8)) {
            at = after(xml, "]]>", 3, at + 8);
        } else if (xml.at(at) == '!') {
            // A document type declaration, and with it every entity, is refused.
            throw RequestRefused(Text::Unreadable);
        } else if (xml.at(at) == '?') {
            at = after(xml, "?>", 2, at);
        } else if (xml.at(at) == '/') {
            --depth;
            at = after(xml, ">", 1, at);
        } else {
            if (++depth > limits.maxDepth)
                throw RequestRefused(Text::Unreadable);
            bool selfClosing = false;
            at = startTag(xml, at, limits, selfClosing);
            if (selfClosing)
                --depth;
        }
    }
}

qsizetype MessageShape::startTag(const QByteArray &xml, qsizetype at, const ParseLimits &limits, bool &selfClosing)
{
    // Every attribute has an "=" outside quotes, so counting those can only overcount.
    int attributes = 0;
    char quote = 0;
    for (; at < xml.size(); ++at) {
        const char c = xml.at(at);
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            if (++attributes > limits.maxAttributes)
                throw RequestRefused(Text::Unreadable);
        } else if (c == '>') {
            selfClosing = xml.at(at - 1) == '/';
            return at + 1;
        }
    }
    return at;
}

} // namespace mvt
