#include "texts/Resource.h"

#include "texts/r_ResourceEN.h"
#include "texts/r_ResourceES.h"
#include "texts/r_ResourcePT.h"

#include <atomic>

namespace mvt {

namespace {

// Constant-initialised, so a text asked for during another file's static start-up is already English.
constinit const r_ResourceEN english{};
constinit const r_ResourceES spanish{};
constinit const r_ResourcePT portuguese{};

// Worker threads read texts while the main thread may switch the language: one pointer swap, so a reader
// sees the old table or the new one, never a mixture.
constinit std::atomic<const r_Resource *> currentTable{&english};

} // namespace

const r_Resource &Resource::current()
{
    return *currentTable.load(std::memory_order_acquire);
}

QString Resource::language()
{
    return current().language();
}

void Resource::setLanguage(const QString &code)
{
    const QString upper = code.toUpper();
    const r_Resource *table = &english;
    if (upper == spanish.language())
        table = &spanish;
    else if (upper == portuguese.language())
        table = &portuguese;
    currentTable.store(table, std::memory_order_release);
}

QString Resource::format(const QString &text, const QStringList &values)
{
    const QLatin1StringView placeholder("%@");
    QString result;
    qsizetype from = 0;
    // Only the format itself is searched, so a value that holds "%@" is inserted as it is.
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(placeholder, from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += value;
        from = at + placeholder.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace mvt
