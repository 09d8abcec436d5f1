#pragma once

#include <QApplication>

#include <functional>

namespace mvt {

class DatabaseError;

// The application object. A database failure that escapes an event handler is logged, handed to the
// failure handler (the controller's alert) and the program goes on: the operation that failed wrote
// nothing, and every change before it was already written.
class CustomApplication : public QApplication
{
    Q_OBJECT

public:
    using DatabaseFailureHandler = std::function<void(const DatabaseError &error)>;

    CustomApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the handler of database failures; an empty one only logs them.
    void setDatabaseFailureHandler(DatabaseFailureHandler handler) { m_databaseFailureHandler = std::move(handler); }

    // Starts one more update check each time it is called.
    void checkForUpdates();

signals:
    void updateCheckRequested();

private:
    void databaseFailed(const DatabaseError &error);

    DatabaseFailureHandler m_databaseFailureHandler;
};

} // namespace mvt
