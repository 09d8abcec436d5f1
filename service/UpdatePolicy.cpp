/*
 * Holds version rules per application and tells a client whether to update. fromFile() starts from
 * the built-in default and lets the lines of the file replace or add to it. answer() picks the
 * rule for an id, turns the versions into number triples and compares them from left to right.
 * Both use parseVersion(), so a version accepted from a file can also be read when answering.
 */
#include "service/UpdatePolicy.h"

#include "service/RequestRefused.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace mvt {

namespace {

using Triple = std::array<int, 3>;

// "MAJOR.MINOR.PATCH", the missing parts 0.
std::optional<Triple> parseVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6})(?:\\.([0-9]{1,6}))?(?:\\.([0-9]{1,6}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return Triple{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

} // namespace

UpdatePolicy::UpdatePolicy() : m_default{QStringLiteral(MVT_SERVICE_VERSION), QStringLiteral("1.0.0")}
{}

std::optional<UpdatePolicy> UpdatePolicy::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the update policy %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    UpdatePolicy policy;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        // The comment is cut off before trimming, so one may also follow the values on a line.
        // Skipped lines are counted too, which keeps the number in the error right.
        const QString line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (parts.size() != 3 || !parseVersion(parts.at(1)) || !parseVersion(parts.at(2))) {
            *error = QStringLiteral("%1:%2: expected \"application-id latest minimum\"").arg(path).arg(lineNumber);
            return std::nullopt;
        }
        // A later line for the same id replaces the earlier one.
        const Versions versions{parts.at(1), parts.at(2)};
        if (parts.at(0) == QLatin1String("*"))
            policy.m_default = versions;
        else
            policy.m_applications[parts.at(0)] = versions;
    }
    return policy;
}

UpdatePolicy::Versions UpdatePolicy::versions(const QString &appId) const
{
    const auto found = m_applications.find(appId);
    return found != m_applications.end() ? found->second : m_default;
}

QString UpdatePolicy::answer(const QString &appId, const QString &appVersion) const
{
    const Versions policy = versions(appId);
    const std::optional<Triple> current = parseVersion(appVersion);
    const std::optional<Triple> latest = parseVersion(policy.latest);
    const std::optional<Triple> minimum = parseVersion(policy.minimum);
    if (!current || !latest || !minimum)
        throw RequestRefused(ServiceTexts::Text::UnknownVersion);
    // The order of the tests matters. With latest 2.3.1 and minimum 1.5.0, version 1.4.9 gets
    // MAJOR-FORCE, 1.9.0 MAJOR-SUGGEST, 2.1.0 MINOR, 2.3.0 EDIT-LEVEL, and 2.3.1 or 3.0.0 OK.
    QString code = QStringLiteral("OK");
    // Only an older version is told to update; a newer one (a test build) is left alone.
    if (*current < *minimum)
        code = QStringLiteral("MAJOR-FORCE");
    else if (*current < *latest && (*current)[0] != (*latest)[0])
        code = QStringLiteral("MAJOR-SUGGEST");
    else if (*current < *latest && (*current)[1] != (*latest)[1])
        code = QStringLiteral("MINOR");
    else if (*current < *latest)
        code = QStringLiteral("EDIT-LEVEL");
    // The latest version is sent as the policy writes it, so "2.3" is not filled up to "2.3.0".
    return code + QLatin1Char('|') + policy.latest;
}

} // namespace mvt
