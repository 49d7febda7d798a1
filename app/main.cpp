#include "shell/frmTARV.h"
#include "windows/LockWaitWindow.h"

#include "ProgramApplication.h"
#include "ProgramLook.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>

#include <cstring>

namespace {

// Whether the user chose the platform that the windows open on (QT_QPA_PLATFORM, or -platform on the
// command line).
bool PlatformChosen(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Where DISPLAY names an X server, the windows open on it as on any X desktop, on a Wayland desktop too
    // (through its X server, where another instance's windows are seen), and on the Wayland compositor only
    // when that server does not answer; Qt alone would take the compositor first. Without DISPLAY, Qt takes
    // the compositor that WAYLAND_DISPLAY names. The choice holds for this program alone: the programs it
    // starts get the user's environment.
    const bool xFirst = !qEnvironmentVariableIsEmpty("DISPLAY") && !PlatformChosen(argc, argv);
    if (xFirst)
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // Every event passes one guard: an error no handler caught is reported, and the program runs on.
    tarv::ProgramApplication app(argc, argv);
    if (xFirst)
        qunsetenv("QT_QPA_PLATFORM");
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
