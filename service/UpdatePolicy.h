#pragma once

#include <QString>

#include <map>
#include <optional>

namespace mvt {

// The latest and the minimum version of each application id, read from a small text file with
// one line "application-id latest minimum" per application ("*" for every other id, "#" starts a
// comment). Without a file every application gets the built-in versions.
class UpdatePolicy
{
public:
    struct Versions
    {
        QString latest;
        QString minimum;
    };

    UpdatePolicy();
    // Answers nullopt, with a message in error, for a file that cannot be read or holds a bad line.
    static std::optional<UpdatePolicy> fromFile(const QString &path, QString *error);

    Versions versions(const QString &appId) const;
    // "CODE|latest" for the update check; RequestRefused for a version that cannot be read.
    QString answer(const QString &appId, const QString &appVersion) const;

private:
    std::map<QString, Versions> m_applications;
    Versions m_default;
};

} // namespace mvt
