#pragma once

#include "service/ParseLimits.h"

#include <QByteArray>

namespace mvt {

// A first pass over a message, linear in its size, that bounds what the XML reader would spend
// more than linear time on: the attributes of one element (the reader compares each with all the
// others) and the depth of nesting. It checks no more than that; the reader checks the rest.
class MessageShape
{
public:
    MessageShape() = delete;

    // Raises RequestRefused when an element has too many attributes, elements nest too deep, the
    // message declares a document type, or the deadline passes.
    static void check(const QByteArray &xml, const ParseLimits &limits);

private:
    // The start tag from `at` (just after its "<"): answers the index after its ">", and whether it
    // closes itself.
    static qsizetype startTag(const QByteArray &xml, qsizetype at, const ParseLimits &limits, bool &selfClosing);
};

} // namespace mvt
