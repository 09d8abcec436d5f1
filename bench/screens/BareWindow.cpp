// The launch baseline: a bare Qt main window of the program's size with a menu bar, nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.setCentralWidget(new QWidget);
    window.resize(800, 600 + window.menuBar()->sizeHint().height());
    window.show();
    return application.exec();
}
