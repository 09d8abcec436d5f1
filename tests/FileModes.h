#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace mvt::test {

// The permission bits of the file in octal ("600"), "missing" when there is none. Tests run as root, who
// may read any file, so they look at the bits rather than at what can be read.
inline QString fileMode(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QString::number(status.st_mode & 07777, 8);
}

// The umask of a usual desktop session (group and others may read new files) for as long as it lives,
// so that a file created for its owner alone shows that the program made it so.
class UsualUmask
{
public:
    UsualUmask() : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }
    UsualUmask(const UsualUmask &) = delete;
    UsualUmask &operator=(const UsualUmask &) = delete;

private:
    mode_t m_previous;
};

} // namespace mvt::test
