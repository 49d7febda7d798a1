// The processes of the window tests' display: a window manager that ends on its own is reaped once, and
// nothing signals or waits for its number after that, since the system may have given it to another
// process. Every kill() and waitpid() of this program passes through the two below, which note them.
// And a test program's ground goes with it, however the program ends: its runtime folder with what the
// display's window manager kept there, while the user's home stays as it was.

#include "EventWait.h"
#include "ManagedDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
        // it notes its process number. It lives in the program's runtime folder, which goes with the program
        // even when the program is killed.
        QTemporaryDir dir(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/stand-in-XXXXXX"));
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

    void aProgramsGroundGoesWithItHoweverItEndsAndItsHomeStaysUntouched_data()
    {
        QTest::addColumn<int>("signal");   // 0: its input ends and it ends by itself
        QTest::newRow("normal end") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void aProgramsGroundGoesWithItHoweverItEndsAndItsHomeStaysUntouched()
    {
        QFETCH(int, signal);
        for (const char *tool : {"Xvfb", "openbox", "xprop", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(QLatin1String(tool))));
        }
        // The program's temporary folder and the user's home, both empty (and both in this program's own
        // runtime folder); the home is where everything of the user's own (settings, cache, data) would go.
        const QString ours = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QTemporaryDir temporary(ours + QStringLiteral("/temporary-XXXXXX")), home(ours + QStringLiteral("/home-XXXXXX"));
        QVERIFY(temporary.isValid() && home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *own : {"TARV_TEST_RUNTIME_FOLDER", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(own));
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("HOME"), home.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        // The signals take their default action in it, even where this program was started with them ignored
        // (a background job of a script ignores Ctrl-C).
        program.setChildProcessModifier([] {
            for (const int ended : {SIGINT, SIGTERM})
                std::signal(ended, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        program.start(QStringLiteral(DISPLAY_HOLDER_CHILD), QStringList());
        QVERIFY(program.waitForStarted(tarv::test::EventWaitMs));
        while (!program.canReadLine() && program.waitForReadyRead(tarv::test::EventWaitMs)) {
        }
        const QString runtime = QString::fromLocal8Bit(program.readLine()).trimmed();
        QVERIFY2(!runtime.isEmpty(), qPrintable(QStringLiteral("exit code %1").arg(program.exitCode())));
        // Made in its temporary folder, or in /tmp where that folder's path leaves no room for a socket's.
        QVERIFY2(QFileInfo(runtime).path() == temporary.path() || QFileInfo(runtime).path() == QStringLiteral("/tmp"),
                 qPrintable(runtime));
        QVERIFY(QFileInfo::exists(runtime + QStringLiteral("/own-file")));

        if (signal == 0)
            program.closeWriteChannel();
        else
            QCOMPARE(kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(tarv::test::EventWaitMs));
        if (signal == 0)
            QCOMPARE(program.exitCode(), 0);
        else
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        // Once the program has ended, its runtime folder is gone and nothing of it is left in the temporary
        // folder (after a kill, its folder goes a moment later), and nothing was ever written into the home.
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(runtime) && QDir(temporary.path()).isEmpty(all),
                                 tarv::test::EventWaitMs);
        QCOMPARE(QDir(home.path()).entryList(all), QStringList());
    }
};

QTEST_GUILESS_MAIN(DisplayProcessesTest)

#include "tst_displayprocesses.moc"
