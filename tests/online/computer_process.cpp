// One computer of the user as a process of its own, so that it lives on the calendar of the time zone
// it is started in: the real program on a data folder that outlives the process, driven by the steps
// given as arguments, one line of result per step on standard output.
//
//   online_computer HOME DEVICE ACCOUNT PASSWORD STEP...
//     list:NAME:ITEM,ITEM  a new list holding those items, each name added to the history
//     forget:NAME          the name deleted from the history, as the history picker deletes it
//     sync:SCOPE           one synchronization through the screen (0 both, 1 recipes, 2 lists): its ending
//     query:SQL            the first column of the first row
//     today                today's calendar day

#include "ComputerActions.h"
#include "SyncComputer.h"
#include "texts/Resource.h"

#include <QApplication>
#include <QDate>
#include <QTextStream>

using namespace mvt;
using namespace mvt::test;

namespace {

QString runStep(SyncComputer &computer, RecordingAlerts &alerts, const QString &step)
{
    const QString verb = step.section(QLatin1Char(':'), 0, 0);
    const QString rest = step.section(QLatin1Char(':'), 1);
    if (verb == QLatin1String("list")) {
        actions::newList(computer, rest.section(QLatin1Char(':'), 0, 0),
                         rest.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("forget")) {
        computer.use();
        computer.store().removeHistoryItem(rest);
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("sync"))
        return computer.synchronize(rest.toInt(), alerts);
    if (verb == QLatin1String("query"))
        return computer.text(rest.toUtf8().constData());
    if (verb == QLatin1String("today"))
        return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return QStringLiteral("<unknown step %1>").arg(step);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 5) {
        QTextStream(stderr) << "usage: online_computer HOME DEVICE ACCOUNT PASSWORD STEP...\n";
        return 2;
    }
    Resource::setLanguage(QStringLiteral("en"));
    SyncOptionsView::setStepInterval(5);
    RecordingAlerts alerts;
    SyncComputer computer(arguments.at(2), arguments.at(1));
    if (!computer.launch(arguments.at(3), arguments.at(4))) {
        QTextStream(stderr) << "the program did not launch\n";
        return 1;
    }
    QTextStream out(stdout);
    for (const QString &step : arguments.mid(5))
        out << runStep(computer, alerts, step).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    return 0;
}
