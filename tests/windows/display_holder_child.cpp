// The ground of a test program, held by a process of its own: the runtime folder it made before main, a
// display with its window manager, and a file of its own in the folder (as a test's stand-in program would
// be). Prints the runtime folder once all of it stands, then holds it until its input ends (a normal end,
// exit code 0) or it is killed. Exit code 3: the display did not start.

#include "ManagedDisplay.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

#include <unistd.h>

int main()
{
    tarv::test::ManagedDisplay display;
    if (!display.Start())
        return 3;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QFile own(QFile::decodeName(runtime) + QStringLiteral("/own-file"));
    if (!own.open(QIODevice::WriteOnly) || own.write("own\n") != 4)
        return 4;
    own.close();
    std::printf("%s\n", runtime.constData());
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
