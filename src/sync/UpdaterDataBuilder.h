#pragma once

#include <QString>

namespace mvt {

// The update-check message: the fields OSVersion, Language, ProcessorType and AditionalInfo, one
// after the other with no root element.
class UpdaterDataBuilder
{
public:
    QString buildData(const QString &osVersion, const QString &language, const QString &processorType,
                      const QString &aditionalInfo) const;
    static QString formatField(const QString &name, const QString &content);
};

} // namespace mvt
