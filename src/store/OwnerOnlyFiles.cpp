#include "store/OwnerOnlyFiles.h"

#include <QFile>

#include <sys/stat.h>

namespace mvt {

OwnerOnlyFiles::OwnerOnlyFiles() : m_previous(::umask(S_IRWXG | S_IRWXO))
{}

OwnerOnlyFiles::~OwnerOnlyFiles()
{
    ::umask(m_previous);
}

void OwnerOnlyFiles::restrictExisting(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.setPermissions(kPermissions))
        qWarning("Cannot make %s readable by its owner only: %s", qPrintable(path), qPrintable(file.errorString()));
}

} // namespace mvt
