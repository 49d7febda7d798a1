#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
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

// Keeps the exit statuses of the program's child processes to be collected: the kernel reaps a child as it
// ends, leaving nothing for waitid, while SIGCHLD is ignored or its action asks for SA_NOCLDWAIT. A program
// inherits an ignored SIGCHLD from a parent that ignores it (some launchers and service managers do), so the
// action is looked at before each start and set back to what a program started anew has: the default
// action, or the program's own handler without SA_NOCLDWAIT. Nothing of the program relies on its children
// being reaped for it: each is collected by whatever started it (as QProcess does, which loses its exit
// statuses the same way while children are reaped for the program). Returns the reason when the action
// cannot be read or set.
//
// The lock keeps starts in different threads from reading and setting in turn. (The only other code that
// may set SIGCHLD's action, QProcess's on a system without process descriptors, sets a handler of its own,
// which is left as it is.)
QString KeepChildStatuses()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> locked(lock);
    struct sigaction action {};
    if (::sigaction(SIGCHLD, nullptr, &action) != 0)
        return QStringLiteral("the action of SIGCHLD cannot be read: ") + qt_error_string(errno);
    const bool ignored = action.sa_handler == SIG_IGN;
    if (!ignored && !(action.sa_flags & SA_NOCLDWAIT))
        return {};
    if (ignored) {
        action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
    } else {
        action.sa_flags &= ~SA_NOCLDWAIT;
    }
    if (::sigaction(SIGCHLD, &action, nullptr) != 0)
        return QStringLiteral("the action of SIGCHLD cannot be set to keep child processes to be collected: ")
               + qt_error_string(errno);
    return {};
}

// One opener that runs, until its exit status is collected. A descriptor of its process becomes readable
// when it ends (on a system without such descriptors, it is looked at every LookEveryMs).
class RunningOpener final : public QObject {
public:
    RunningOpener(pid_t pid, std::function<void()> noProgram)
        : QObject(Openers()), pid_(pid), noProgram_(std::move(noProgram)), descriptor_(int(::syscall(SYS_pidfd_open, pid, 0)))
    {
        if (descriptor_ >= 0) {
            notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] {
                notifier_->setEnabled(false);
                if (!Look())
                    notifier_->setEnabled(true);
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
        // The notifier lets go of the descriptor before it is closed: its number may be given to another
        // file at once, whose notifier would then be the one unregistered.
        delete notifier_;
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
    QSocketNotifier *notifier_ = nullptr;
};

// Starts the opener with the argument given, its standard input empty, its output the program's, its
// signals as a program started anew has them. Returns its process number, or 0 with the reason in `error`
// when it could not start.
pid_t Spawn(QByteArray argument, QString *error)
{
    *error = KeepChildStatuses();
    if (!error->isEmpty())
        return 0;
    // Each call of the set-up names itself, should it fail.
    const auto failed = [error](int number, const char *what) {
        if (number != 0)
            *error = QLatin1String(what) + QStringLiteral(": ") + qt_error_string(number);
        return number != 0;
    };
    posix_spawn_file_actions_t files;
    if (failed(posix_spawn_file_actions_init(&files), "its file actions cannot be made"))
        return 0;
    const auto filesMade = qScopeGuard([&files] { posix_spawn_file_actions_destroy(&files); });
    posix_spawnattr_t attributes;
    if (failed(posix_spawnattr_init(&attributes), "its attributes cannot be made"))
        return 0;
    const auto attributesMade = qScopeGuard([&attributes] { posix_spawnattr_destroy(&attributes); });
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    if (failed(posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
               "its standard input cannot be set to /dev/null")
        || failed(posix_spawnattr_setsigmask(&attributes, &none), "its signal mask cannot be set")
        || failed(posix_spawnattr_setsigdefault(&attributes, &defaults), "its signal actions cannot be set")
        || failed(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
                  "its start flags cannot be set"))
        return 0;
    char program[] = "xdg-open";
    char *arguments[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (failed(::posix_spawnp(&pid, program, &files, &attributes, arguments, environ), "it cannot run"))
        return 0;
    return pid;
}

} // namespace

void StartDesktopOpener(const QString &pathOrUrl, std::function<void()> noProgram)
{
    const QString target =
        pathOrUrl.contains(QStringLiteral("://")) ? pathOrUrl : QFileInfo(pathOrUrl).absoluteFilePath();
    QString error;
    const pid_t pid = Spawn(QFile::encodeName(target), &error);
    if (pid == 0) {
        qWarning("The desktop's opener (xdg-open) was not started for '%s': %s", qPrintable(target),
                 qPrintable(error));
        if (noProgram)
            noProgram();
        return;
    }
    new RunningOpener(pid, std::move(noProgram));
}

} // namespace tarv
