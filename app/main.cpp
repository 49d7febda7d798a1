#include "shell/frmTARV.h"
#include "windows/LockWaitWindow.h"

#include "ProgramApplication.h"
#include "ProgramLook.h"
#include "SingleInstance.h"
#include "shell/PlatformChoice.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    // The platform is chosen through the application object's arguments (see ApplicationArguments), read
    // here before any other thread runs; the environment stays as the user set it.
    std::vector<char *> qtArgv =
        tarv::ApplicationArguments(argc, argv, std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    // Every event passes one guard: an error no handler caught is reported, and the program runs on.
    tarv::ProgramApplication app(qtArgc, qtArgv.data());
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
