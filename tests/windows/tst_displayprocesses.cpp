// The processes of the window tests' display: a window manager that ends on its own is reaped once, and
// nothing signals or waits for its number after that, since the system may have given it to another
// process. Every kill() and waitpid() of this program passes through the two below, which note them.

#include "ManagedDisplay.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcessCall {
    enum Kind { Signal, Wait, Reaped } kind;
    pid_t pid;
};

std::mutex calls_mutex;
std::vector<ProcessCall> calls;

void Note(ProcessCall::Kind kind, pid_t pid)
{
    const std::lock_guard<std::mutex> lock(calls_mutex);
    calls.push_back({kind, pid});
}

} // namespace

extern "C" int kill(pid_t pid, int signal) noexcept
{
    Note(ProcessCall::Signal, pid);
    return int(syscall(SYS_kill, pid, signal));
}

extern "C" pid_t waitpid(pid_t pid, int *status, int options)
{
    Note(ProcessCall::Wait, pid);
    const auto reaped = pid_t(syscall(SYS_wait4, pid, status, options, nullptr));
    if (reaped > 0)
        Note(ProcessCall::Reaped, reaped);
    return reaped;
}

class DisplayProcessesTest : public QObject {
    Q_OBJECT

private slots:
    void aWindowManagerThatEndsOnItsOwnIsNeverSignalledOrAwaitedAfterItWasReaped()
    {
        for (const char *tool : {"Xvfb", "xprop", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(QLatin1String(tool))));
        }
        // A window manager that ends at once, before it names itself on the root window, each time it starts;
        // it notes its process number.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString numbers = dir.filePath(QStringLiteral("window-managers"));
        QFile openbox(dir.filePath(QStringLiteral("openbox")));
        QVERIFY(openbox.open(QIODevice::WriteOnly));
        openbox.write("#!/bin/sh\necho $$ >> '" + QFile::encodeName(numbers) + "'\n");
        openbox.close();
        QVERIFY(openbox.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        {
            const std::lock_guard<std::mutex> lock(calls_mutex);
            calls.clear();
        }
        {
            tarv::test::ManagedDisplay display;
            QVERIFY(!display.Start());
        }
        qputenv("PATH", path);

        QFile started(numbers);
        QVERIFY(started.open(QIODevice::ReadOnly));
        const QList<QByteArray> windowManagers = started.readAll().trimmed().split('\n');
        QVERIFY(!windowManagers.isEmpty());
        const std::lock_guard<std::mutex> lock(calls_mutex);
        int endedOnTheirOwn = 0;
        for (const QByteArray &number : windowManagers) {
            const pid_t windowManager = number.toInt();
            int signalled = 0, reaped = 0, afterwards = 0;
            for (const ProcessCall &call : calls) {
                if (call.pid != windowManager)
                    continue;
                if (reaped > 0)
                    ++afterwards;
                else if (call.kind == ProcessCall::Reaped)
                    ++reaped;
                else if (call.kind == ProcessCall::Signal)
                    ++signalled;
            }
            QCOMPARE(reaped, 1);
            QCOMPARE(afterwards, 0);
            if (signalled == 0)
                ++endedOnTheirOwn;
        }
        // The display server stays up between the starts, so each window manager ends on its own.
        QCOMPARE(endedOnTheirOwn, 3);
        // The display server, the one other process, is told to end once and reaped.
        std::vector<pid_t> others;
        for (const ProcessCall &call : calls)
            if (call.kind == ProcessCall::Signal && !windowManagers.contains(QByteArray::number(call.pid)))
                others.push_back(call.pid);
        QCOMPARE(others.size(), size_t(1));
        QCOMPARE(std::count_if(calls.begin(), calls.end(),
                               [&](const ProcessCall &call) { return call.kind == ProcessCall::Reaped && call.pid == others[0]; }),
                 std::ptrdiff_t(1));
    }
};

QTEST_GUILESS_MAIN(DisplayProcessesTest)

#include "tst_displayprocesses.moc"
