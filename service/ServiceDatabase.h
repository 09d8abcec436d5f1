#pragma once

#include "store/Database.h"
#include "store/Statement.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

struct sqlite3;

namespace mvt {

// The service's one SQLite file in WAL mode. Every request runs inside one transaction, and
// transactions are serialised: the writes of one request are all stored or none is.
class ServiceDatabase
{
public:
    // Opens (creating when needed) the file and its tables; a failure raises DatabaseError.
    explicit ServiceDatabase(const QString &path);
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;

    // Runs body in one write transaction; any exception rolls it back and is raised again.
    template <class Body> auto transaction(Body &&body) -> std::invoke_result_t<Body>
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                body();
                execute("COMMIT");
            } else {
                auto result = body();
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // A statement prepared once and reset after each use. Only inside transaction().
    CachedStatement statement(const char *sql);

    // Steps a statement to its end; a failure raises DatabaseError with the database's text.
    static void run(Statement &statement);
    static void bindInt64(Statement &statement, int index, qint64 value);
    static void bindBlob(Statement &statement, int index, const QByteArray &bytes);
    static qint64 columnInt64(const Statement &statement, int column);
    static QByteArray columnBlob(const Statement &statement, int column);

    sqlite3 *handle() const { return m_db; }

private:
    void execute(const char *sql);
    bool hasColumn(const char *table, const char *column);
    void movePhotosOut();
    void fingerprintShares();
    void fingerprintRecipes();
    void numberHistory();
    void rollback();

    std::mutex m_mutex;
    sqlite3 *m_db = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> m_cache;
};

} // namespace mvt
