#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tarv {
namespace {

// How often an opener is looked at on a system that gives no descriptor for a process.
constexpr int LookEveryMs = 200;

// The object that the running openers belong to: a child of the application, so that it ends with it.
// Ending, it lets go of each opener without ending the opener.
QObject *Openers()
{
    static QPointer<QObject> openers;
    if (!openers)
        openers = new QObject(QCoreApplication::instance());
    return openers;
}

// One opener that runs, until its exit status is collected. A descriptor of its process becomes readable
// when it ends (on a system without such descriptors, it is looked at every LookEveryMs).
class RunningOpener final : public QObject {
public:
    RunningOpener(pid_t pid, std::function<void()> noProgram)
        : QObject(Openers()), pid_(pid), noProgram_(std::move(noProgram)), descriptor_(int(::syscall(SYS_pidfd_open, pid, 0)))
    {
        if (descriptor_ >= 0) {
            auto *notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
                notifier->setEnabled(false);
                if (!Look())
                    notifier->setEnabled(true);
            });
        } else {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                if (Look())
                    timer->stop();
            });
            timer->start(LookEveryMs);
        }
    }
    ~RunningOpener() override
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    RunningOpener(const RunningOpener &) = delete;
    RunningOpener &operator=(const RunningOpener &) = delete;

private:
    // Collects the opener's exit status once it has ended: false while it runs. The answer is given from a
    // call of its own, after what was queued before it (the clicks and keys of the user among them).
    bool Look()
    {
        siginfo_t info{};
        int collected = 0;
        do
            collected = ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG);
        while (collected < 0 && errno == EINTR);
        if (collected == 0 && info.si_pid == 0)
            return false;
        // (Collected elsewhere, the status is not known: no answer.)
        if (noProgram_ && collected == 0 && info.si_code == CLD_EXITED && info.si_status != 0)
            QMetaObject::invokeMethod(parent(), std::move(noProgram_), Qt::QueuedConnection);
        deleteLater();
        return true;
    }

    pid_t pid_;
    std::function<void()> noProgram_;
    int descriptor_;
};

// Starts the opener with the argument given, its standard input empty, its output the program's, its
// signals as a program started anew has them. Returns its process number, or 0 when it could not start.
pid_t Spawn(QByteArray argument)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char program[] = "xdg-open";
    char *arguments[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program, &files, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error == 0 ? pid : 0;
}

} // namespace

void StartDesktopOpener(const QString &pathOrUrl, std::function<void()> noProgram)
{
    const QString target =
        pathOrUrl.contains(QStringLiteral("://")) ? pathOrUrl : QFileInfo(pathOrUrl).absoluteFilePath();
    const pid_t pid = Spawn(QFile::encodeName(target));
    if (pid == 0) {
        if (noProgram)
            noProgram();
        return;
    }
    new RunningOpener(pid, std::move(noProgram));
}

} // namespace tarv
