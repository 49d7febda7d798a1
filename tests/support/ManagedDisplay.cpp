#include "ManagedDisplay.h"

#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status, ...) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tarv::test {
namespace {

using Clock = std::chrono::steady_clock;

// How long each step of the start may take: far more than it takes on a machine loaded far past its
// cores, and little enough that a window manager that does not work is started again, and the test
// goes on, well within a minute.
constexpr auto ServerStart = std::chrono::seconds(30);
constexpr auto WindowManagerStart = std::chrono::seconds(15);
constexpr auto FirstMapAgainAfter = std::chrono::milliseconds(250);
constexpr auto ManagedWithin = std::chrono::seconds(10);
constexpr int WindowManagerStarts = 3;
constexpr useconds_t Poll = 20 * 1000;

// Starts a program with its output thrown away; it gets SIGTERM when the thread that started it ends
// (this program's main thread, so when the program ends however it ends). `keepOpen` stays open in it. With a
// `home`, the program has that folder as its home, and the places of its own files (configuration, cache,
// data, state) are the usual ones below it.
pid_t SpawnTied(const QList<QByteArray> &arguments, int keepOpen = -1, const QByteArray &home = {})
{
    std::vector<char *> argv;
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    // The environment is made before the fork: after it, the child may not allocate.
    QList<QByteArray> environment;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray entry(*variable);
        const QByteArray name = entry.left(entry.indexOf('='));
        if (home.isEmpty()
            || (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_CACHE_HOME" && name != "XDG_DATA_HOME"
                && name != "XDG_STATE_HOME"))
            environment << entry;
    }
    if (!home.isEmpty())
        environment << "HOME=" + home;
    std::vector<char *> envp;
    for (const QByteArray &e : environment)
        envp.push_back(const_cast<char *>(e.constData()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid > 0 ? pid : 0;
    // The child: only calls that are safe after a fork until the program is replaced. A parent that
    // ended before the tie was made is seen at once.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        _exit(127);
    if (const int null = open("/dev/null", O_RDWR); null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    if (keepOpen >= 0)
        fcntl(keepOpen, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Whether the process has ended. One that has is reaped here and forgotten (0): from then on the system may
// give its number to another process, which nothing here may signal or wait for.
bool Ended(pid_t &process)
{
    if (process <= 0)
        return true;
    pid_t reaped;
    while ((reaped = waitpid(process, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped == 0)
        return false;
    // Reaped now, or no longer ours to reap (ECHILD): gone either way.
    process = 0;
    return true;
}

int IgnoreXErrors(Display *, XErrorEvent *) { return 0; }

// A connection of its own to the display for the start's checks.
class Connection {
public:
    explicit Connection(const QByteArray &name)
        : display_(XOpenDisplay(name.constData())), previous_(XSetErrorHandler(IgnoreXErrors))
    {
    }
    ~Connection()
    {
        if (display_)
            XCloseDisplay(display_);
        XSetErrorHandler(previous_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Display *get() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }

    // The windows a property of the root window lists.
    std::vector<Window> RootWindows(const char *property) const
    {
        std::vector<Window> windows;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display_, Root(), XInternAtom(display_, property, False), 0, 4096, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success
            && data) {
            if (type == XA_WINDOW && format == 32) {
                const auto *ids = reinterpret_cast<const unsigned long *>(data);
                windows.assign(ids, ids + count);
            }
            XFree(data);
        }
        return windows;
    }

private:
    Display *display_;
    XErrorHandler previous_;
};

} // namespace

ManagedDisplay::~ManagedDisplay()
{
    End(windowManager_);
    End(server_);
}

bool ManagedDisplay::Start()
{
    const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    const QByteArray openbox = QStandardPaths::findExecutable(QStringLiteral("openbox")).toLocal8Bit();
    if (xvfb.isEmpty() || openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return false;
    if (!StartServer(xvfb)) {
        std::fprintf(stderr, "Xvfb did not start: the window tests run without a window manager.\n");
        return false;
    }
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display_);
    for (int start = 1; start <= WindowManagerStarts; ++start) {
        if (StartWindowManager(openbox) && FirstWindowManaged())
            return true;
        End(windowManager_);
        std::fprintf(stderr, "Openbox did not manage a first window on display %s (start %d of %d).\n",
                     display_.constData(), start, WindowManagerStarts);
    }
    std::fprintf(stderr, "The window tests run without a window manager.\n");
    qputenv("DISPLAY", previous);
    End(server_);
    display_.clear();
    return false;
}

// Xvfb on the first free display number, which it picks itself and writes once it takes connections.
bool ManagedDisplay::StartServer(const QByteArray &xvfb)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    server_ = SpawnTied({xvfb, "-displayfd", QByteArray::number(ready[1]), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"},
                        ready[1]);
    close(ready[1]);
    QByteArray number;
    const auto until = Clock::now() + ServerStart;
    while (server_ && !number.endsWith('\n') && Clock::now() < until) {
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0)
            continue;
        char part[16];
        const ssize_t got = read(ready[0], part, sizeof part);
        if (got <= 0)
            break;   // it ended without a display
        number.append(part, got);
    }
    close(ready[0]);
    if (!number.endsWith('\n')) {
        End(server_);
        return false;
    }
    display_ = ':' + number.trimmed();
    return true;
}

// Openbox, until it names itself on the root window. Its home is a folder of its own in the test program's
// runtime folder (its log, and whatever else it would keep in the user's home, go there), so that neither the
// user's files nor the user's Openbox settings reach the tests, and the folder goes with the program.
bool ManagedDisplay::StartWindowManager(const QByteArray &openbox)
{
    if (!windowManagerHome_) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        windowManagerHome_ = std::make_unique<QTemporaryDir>(
            (runtime.isEmpty() ? QDir::tempPath() : runtime) + QStringLiteral("/window-manager-XXXXXX"));
        if (!windowManagerHome_->isValid())
            return false;
    }
    windowManager_ = SpawnTied({openbox, "--sm-disable"}, -1, QFile::encodeName(windowManagerHome_->path()));   // on DISPLAY
    const Connection x(display_);
    if (!x.get())
        return false;
    for (const auto until = Clock::now() + WindowManagerStart; Clock::now() < until; usleep(Poll)) {
        if (!x.RootWindows("_NET_SUPPORTING_WM_CHECK").empty())
            return true;
        if (Ended(windowManager_))
            return false;
    }
    return false;
}

// A small window of the start's own, mapped until the window manager lists it as a window it manages.
// Openbox names itself on the root window before it takes the windows mapped: one mapped right then
// stays unmanaged (no frame, never shown) until it is mapped again, after a wait that doubles each time
// so that a window manager slowed by a loaded machine has the time to manage it.
bool ManagedDisplay::FirstWindowManaged()
{
    const Connection x(display_);
    if (!x.get())
        return false;
    const Window probe = XCreateSimpleWindow(x.get(), x.Root(), 0, 0, 64, 48, 0, 0, 0);
    XStoreName(x.get(), probe, "Display check");
    XMapWindow(x.get(), probe);
    XFlush(x.get());
    bool managed = false;
    auto mapped = Clock::now();
    auto mapAgainAfter = std::chrono::duration_cast<Clock::duration>(FirstMapAgainAfter);
    for (const auto until = mapped + ManagedWithin; !managed && Clock::now() < until && !Ended(windowManager_);
         usleep(Poll)) {
        const std::vector<Window> listed = x.RootWindows("_NET_CLIENT_LIST");
        managed = std::find(listed.begin(), listed.end(), probe) != listed.end();
        if (!managed && Clock::now() - mapped > mapAgainAfter) {
            XUnmapWindow(x.get(), probe);
            XMapWindow(x.get(), probe);
            XFlush(x.get());
            mapped = Clock::now();
            mapAgainAfter *= 2;
        }
    }
    XDestroyWindow(x.get(), probe);
    XSync(x.get(), False);
    return managed;
}

// A process not reaped yet keeps its number until it is, so it is told to end and waited for; one already
// reaped (0) is left alone.
void ManagedDisplay::End(pid_t &process)
{
    if (process > 0) {
        kill(process, SIGTERM);
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    process = 0;
}

bool ManagedDisplay::SyncWithWindowManager()
{
    const Connection x(qgetenv("DISPLAY"));
    if (!x.get())
        return false;
    const Window asking = XCreateSimpleWindow(x.get(), x.Root(), 0, 0, 16, 16, 0, 0, 0);
    const Atom extents = XInternAtom(x.get(), "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = asking;
    request.xclient.message_type = XInternAtom(x.get(), "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x.get(), x.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x.get());
    bool answered = false;
    for (const auto until = Clock::now() + std::chrono::milliseconds(EventWaitMs); !answered && Clock::now() < until;
         usleep(Poll)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        answered = XGetWindowProperty(x.get(), asking, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                      &after, &data) == Success
                   && count == 4;
        if (data)
            XFree(data);
    }
    XDestroyWindow(x.get(), asking);
    XSync(x.get(), False);
    return answered;
}

QByteArray ManagedDisplay::Xprop(const QStringList &arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    xprop.waitForFinished(EventWaitMs);
    return xprop.readAllStandardOutput();
}

} // namespace tarv::test
