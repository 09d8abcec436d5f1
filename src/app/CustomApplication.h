#pragma once

#include <QApplication>

namespace mvt {

// The application object. A database failure that escapes an event handler is logged and the
// program goes on, as every change before it was already written.
class CustomApplication : public QApplication
{
    Q_OBJECT

public:
    CustomApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Starts one more update check each time it is called.
    void checkForUpdates();

signals:
    void updateCheckRequested();
};

} // namespace mvt
