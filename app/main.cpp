#include "shell/frmTARV.h"
#include "windows/LockWaitWindow.h"

#include "ProgramApplication.h"
#include "ProgramLook.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    // Every event passes one guard: an error no handler caught is reported, and the program runs on.
    tarv::ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TARV"));
    tarv::ApplyProgramLook();

    // The whole command line: the arguments joined by blanks.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const QString commandLine = args.join(QLatin1Char(' '));

    // A database that another program or window holds is waited for in the progress window, with Cancel.
    tarv::LockWaitWindow lockWait;

    tarv::SingleInstance instance(QStringLiteral("TARV"));
    tarv::frmTARV main;
    QObject::connect(&main, &tarv::frmTARV::shutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!main.Form_Load({commandLine, &instance}))
        return 0;
    return QApplication::exec();
}
