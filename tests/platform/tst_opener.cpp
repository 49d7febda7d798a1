// Opening a file or web page with the desktop's default program, through the desktop services as the
// program runs them: a stand-in `xdg-open` first on the PATH answers as the real one does. The program
// starts the opener and goes on; the opener's exit status, whenever it comes, decides whether a message
// says that the opening failed. Clicks and keys come as the window system gives them: queued, taken when
// the program next looks at its events. The stand-in and its files are in the test program's runtime folder,
// and a stand-in that waits ends with the test, so that a kill leaves nothing.

#include "EventWait.h"
#include "UiServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarv;
using tarv::test::EventWaitMs;

namespace {

// Run with this argument and a target, the test program is a program that opens the target and quits.
const char *const OpenAndQuitArgument = "--open-and-quit";
// Run with this argument, a way of having its children reaped for it, a target and the stand-in's file of
// process numbers, the test program opens the target and says what came (OpenReaped()). The ways: SIGCHLD
// ignored by the parent that started it ("inherited", as an ignored signal stays ignored through exec), or
// its action marked SA_NOCLDWAIT in the program (a mark that exec clears), with the default action
// ("SA_NOCLDWAIT") or a handler of the program's ("SA_NOCLDWAIT with a handler").
const char *const OpenReapedArgument = "--open-reaped";
// Run with this argument and a number, the test program ends at once with that number as its exit status.
const char *const ExitWithArgument = "--exit-with";

QString NoProgram(const QString &target) { return QStringLiteral("No program could open '") + target + QStringLiteral("'."); }

// The runtime folder that the test program made for itself, which goes with it however it ends.
QString RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every box of the program with OK as it shows and keeps its text, the moment it showed (ms since
// the epoch) and the window it belongs to; `atBox` runs as each box shows, before it is answered.
struct BoxAnswerer {
    QStringList boxes;
    qint64 shownAt = 0;
    QPointer<QWidget> owner;
    std::function<void()> atBox;
    QTimer timer;

    BoxAnswerer()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // (Answered as a user does, once what the user did before has come to the program.)
            if (!box || !box->isVisible() || QWindowSystemInterface::windowSystemEventsQueued())
                return;
            boxes << box->text();
            shownAt = QDateTime::currentMSecsSinceEpoch();
            owner = box->parentWidget();
            if (atBox)
                atBox();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
    }
};

// A click of the left button and a key as the window system gives them: queued for the window, taken
// when the program next looks at its events.
void QueueClick(QWidget *widget)
{
    QWindow *window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), QPointF(widget->rect().center()));
    const QPointF global = widget->mapToGlobal(QPointF(widget->rect().center()));
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}
void QueueKey(QWidget *window, Qt::Key key)
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window->windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier);
}


// The action of SIGCHLD, in words: "ignored", "default" or "a handler", with ", SA_NOCLDWAIT" when it asks
// for it.
QByteArray ActionOfSigchld()
{
    struct sigaction action {};
    if (::sigaction(SIGCHLD, nullptr, &action) != 0)
        return "unknown";
    QByteArray said = action.sa_handler == SIG_IGN ? "ignored" : action.sa_handler == SIG_DFL ? "default" : "a handler";
    if (action.sa_flags & SA_NOCLDWAIT)
        said += ", SA_NOCLDWAIT";
    return said;
}

void IgnoreSigchld()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, nullptr);
}

void ProgramsOwnHandler(int) {}

// Opens the target with its children reaped for it in the way given, answering any
// box with OK, and writes what came, one line each: the action of SIGCHLD at the start, each box, once
// the opener (the first process number in the file `pids`) has ended and its end is taken; then the exit
// status of a process that this program starts with QProcess and that ends with 5, and the action of
// SIGCHLD after.
int OpenReaped(const QByteArray &way, const QString &target, const QString &pids)
{
    struct sigaction action {};
    action.sa_flags = SA_NOCLDWAIT;
    if (way == "SA_NOCLDWAIT")
        action.sa_handler = SIG_DFL;
    else if (way == "SA_NOCLDWAIT with a handler")
        action.sa_handler = ProgramsOwnHandler;
    if (way != "inherited" && ::sigaction(SIGCHLD, &action, nullptr) != 0)
        return 2;
    QByteArray said = "SIGCHLD at the start: " + ActionOfSigchld() + '\n';

    const BoxAnswerer answerer;
    OpenWithDefaultProgram(target);
    QDeadlineTimer deadline(EventWaitMs);
    pid_t pid = 0;
    while ((pid = Read(pids).split(' ').value(0).toInt()) <= 0 && !deadline.hasExpired())
        QTest::qWait(10);
    while (!(::kill(pid, 0) != 0 && errno == ESRCH) && !deadline.hasExpired())
        QTest::qWait(10);
    QCoreApplication::sendPostedEvents();
    for (const QString &box : answerer.boxes)
        said += "box: " + box.toUtf8() + '\n';

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ExitWithArgument), QStringLiteral("5")});
    if (!child.waitForFinished(EventWaitMs))
        return 3;
    said += "QProcess: exit " + QByteArray::number(child.exitCode())
            + (child.exitStatus() == QProcess::NormalExit ? "" : ", crashed") + '\n';
    said += "SIGCHLD after: " + ActionOfSigchld() + '\n';
    std::fputs(said.constData(), stdout);
    return 0;
}
} // namespace

class OpenerTest : public QObject {
    Q_OBJECT

    QByteArray path_ = qgetenv("PATH");
    QTemporaryDir dir_{RuntimeFolder() + QStringLiteral("/opener-XXXXXX")};
    // The pipe that a stand-in waits on (Hold()), one for each test: the stand-ins inherit its reading end,
    // through the program that starts them; its writing end is this program's alone (closed in every process
    // it starts).
    int hold_[2] = {-1, -1};

    QString Bin() const { return dir_.filePath(QStringLiteral("bin")); }
    // The stand-in's files: what each run leaves (its arguments, its process number) and what a body writes.
    QString Run(const QString &name) const { return dir_.filePath(QStringLiteral("run/") + name); }
    QByteArray RunPath(const char *name) const { return Run(QLatin1String(name)).toLocal8Bit(); }

    // Puts a stand-in opener with the body given first on the PATH. Each run writes the number of its
    // arguments and each argument on a line of its own to Run("arguments") and adds a line to Run("pids")
    // with its process number and the time it began; then the body runs. An empty body leaves no opener on
    // the PATH.
    void StandIn(const QByteArray &body)
    {
        QDir(Bin()).removeRecursively();
        QDir(Run({})).removeRecursively();
        QVERIFY(QDir().mkpath(Bin()));
        QVERIFY(QDir().mkpath(Run({})));
        if (body.isEmpty()) {
            qputenv("PATH", Bin().toLocal8Bit());
            return;
        }
        QFile opener(Bin() + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + RunPath("arguments") + "'\necho $$ $(date +%s%N) >> '"
                     + RunPath("pids") + "'\n" + body + '\n');
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", Bin().toLocal8Bit() + ':' + path_);
    }

    // A line of a stand-in that waits until the test releases it (Release()), or ends, however it ends (a kill
    // too): the pipe then has no writer left, and the stand-in reads its end and ends at once. The pipe is
    // there before any stand-in starts, so nothing waits for it to be opened.
    QByteArray Hold() const { return "read line < /dev/fd/" + QByteArray::number(hold_[0]) + " || exit 125"; }
    void Release() { QCOMPARE(::write(hold_[1], "\n", 1), ssize_t(1)); }

    // The process number of the stand-in's run given (from 1), once that run has begun.
    pid_t Started(int run) { return RunLine(run).value(0).toInt(); }
    // The moment the stand-in's run given began, in ms since the epoch.
    qint64 StartedAt(int run) { return RunLine(run).value(1).toLongLong() / 1000000; }
    // The process number and the time it began (ns since the epoch) of the stand-in's run given.
    QByteArrayList RunLine(int run)
    {
        QByteArrayList pids;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((pids = Read(Run(QStringLiteral("pids"))).split('\n')).size() > run, EventWaitMs);
        }();
        return pids.value(run - 1).split(' ');
    }

    // Returns once the program has taken the end of the opener with that process number (it is gone only
    // once the program has collected its exit status) and has done what that end calls for.
    void Ended(pid_t pid)
    {
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0 && errno == ESRCH, EventWaitMs);
        QCoreApplication::sendPostedEvents();
    }

    // A file whose name a shell would take apart.
    QString OddFile() const
    {
        const QString path = dir_.filePath(QStringLiteral("Report 'a' $(touch x) & é.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("GROWTH REPORT\n");
        return path;
    }

    // The moment that `date +%s%N > Run(name)` wrote, in ms since the epoch.
    qint64 StandInTime(const char *name) const { return Read(Run(QLatin1String(name))).trimmed().toLongLong() / 1000000; }

private slots:
    void init()
    {
        QVERIFY(::pipe2(hold_, O_CLOEXEC) == 0);
        QVERIFY(::fcntl(hold_[0], F_SETFD, 0) == 0);
    }
    void cleanup()
    {
        qputenv("PATH", path_);
        for (int &end : hold_) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    // Exit 0 is opened; the opener's failure statuses (1 a wrong call, 2 no such file, 3 no program for the
    // target, as the real opener says it, 4 the program failed) and no opener at all say "No program could
    // open '…'." by the target's name; a missing opener says so at once. An opener ended by a signal gave
    // no answer, and nothing is said. The target is the one argument, never taken apart by a shell.
    void theOpenersExitStatusDecides_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("failed");
        const QString file = OddFile();
        const QString page = QStringLiteral("https://tarvane.example/update?product=TARV&version=1.0");
        const QByteArray noMethod = "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3";
        QTest::newRow("file, no method (3)") << noMethod << file << true;
        QTest::newRow("file, a wrong call (1)") << QByteArray("exit 1") << file << true;
        QTest::newRow("file, no such file (2)") << QByteArray("exit 2") << file << true;
        QTest::newRow("file, the program failed (4)") << QByteArray("exit 4") << file << true;
        QTest::newRow("file, opened (0)") << QByteArray("exit 0") << file << false;
        QTest::newRow("web page, no method (3)") << noMethod << page << true;
        QTest::newRow("web page, opened (0)") << QByteArray("exit 0") << page << false;
        QTest::newRow("file, the opener killed") << QByteArray("kill -KILL $$") << file << false;
        QTest::newRow("file, no opener on the PATH") << QByteArray() << file << true;
    }
    void theOpenersExitStatusDecides()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, target);
        QFETCH(bool, failed);
        StandIn(body);
        const BoxAnswerer answerer;
        OpenWithDefaultProgram(target);
        const QStringList said = failed ? QStringList{NoProgram(target)} : QStringList();
        if (body.isEmpty()) {
            QCOMPARE(answerer.boxes, said);
            return;
        }
        Ended(Started(1));
        QCOMPARE(answerer.boxes, said);
        QCOMPARE(Read(Run(QStringLiteral("arguments"))), "1\n" + target.toUtf8() + '\n');
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x"))));
    }

    // An opener that stays in the foreground while its program runs gives its answer when it ends, more
    // than 3 seconds later: 0 when the user closed the program, which is no failure, and no box; a failure
    // status (the real opener on a desktop of none of the kinds it knows tries its programs one after
    // another and says 3 after several seconds) says "No program could open '…'." then. Meanwhile the
    // call has returned and the windows go on.
    void anOpenersLateAnswerCounts_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("its program closed (0)") << 0;
        QTest::newRow("no method after all (3)") << 3;
    }
    void anOpenersLateAnswerCounts()
    {
        QFETCH(int, status);
        StandIn(Hold() + "\ndate +%s%N > '" + RunPath("ended") + "'\nexit " + QByteArray::number(status));
        const QString file = OddFile();
        const BoxAnswerer answerer;
        OpenWithDefaultProgram(file);
        const qint64 returned = QDateTime::currentMSecsSinceEpoch();
        const pid_t pid = Started(1);
        QVERIFY(pid > 0);
        const qint64 started = StartedAt(1);
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 3500)
            QTest::qWait(50);
        QCOMPARE(::kill(pid, 0), 0);   // still there, waiting for its release
        QCOMPARE(answerer.boxes, QStringList());
        Release();
        Ended(pid);
        qInfo("stand-in started at 0 ms (the call had returned at %lld ms), ended with %d at %lld ms; box: %s",
              returned - started, status, StandInTime("ended") - started,
              answerer.boxes.isEmpty() ? "none" : qPrintable(QString::number(answerer.shownAt - started) + " ms"));
        QCOMPARE(answerer.boxes, status == 0 ? QStringList() : QStringList{NoProgram(file)});
        QCOMPARE(Read(Run(QStringLiteral("arguments"))), "1\n" + file.toUtf8() + '\n');
    }

    // What the user does while an opening fails acts as usual: a second click on View opens again, and a
    // key that closes the window (Escape on a dialog) closes it. The box comes when the opener ends, above
    // the window the user works in then (the main window, the clicked window having closed).
    void inputDuringAFailingOpeningActsAsUsual()
    {
        // The first run says that it holds, waits for its release and fails; a later run opens at once.
        StandIn("n=$(cat '" + RunPath("count") + "' 2>/dev/null || echo 0)\necho $((n + 1)) > '" + RunPath("count")
                + "'\n[ \"$n\" = 0 ] || exit 0\n: > '" + RunPath("holding") + "'\n" + Hold() + "\ndate +%s%N > '"
                + RunPath("ended") + "'\nexit 3");
        const QString file = OddFile();
        QWidget main;
        main.resize(400, 300);
        main.show();
        SetDialogParent(&main);
        QDialog tool(&main);
        auto *view = new QPushButton(QStringLiteral("View"), &tool);
        (new QVBoxLayout(&tool))->addWidget(view);
        int views = 0;
        connect(view, &QPushButton::clicked, &tool, [&views, &file] {
            ++views;
            OpenWithDefaultProgram(file);
        });
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));

        // Once the first opening runs, the user clicks View again and presses Escape; then the opener fails.
        BoxAnswerer answerer;
        int viewsAtBox = -1;
        bool toolShownAtBox = true;
        answerer.atBox = [&] {
            viewsAtBox = views;
            toolShownAtBox = tool.isVisible();
        };
        qint64 inputAt = 0;
        QTimer user;
        user.setInterval(10);
        connect(&user, &QTimer::timeout, [&] {
            if (inputAt || !QFile::exists(Run(QStringLiteral("holding"))))
                return;
            QueueClick(view);
            QueueKey(&tool, Qt::Key_Escape);
            inputAt = QDateTime::currentMSecsSinceEpoch();
            Release();
        });
        user.start();
        QueueClick(view);

        QTRY_VERIFY_WITH_TIMEOUT(!answerer.boxes.isEmpty(), EventWaitMs);
        Ended(Started(1));
        const qint64 started = StartedAt(1);
        qInfo("stand-in started at 0 ms, the click and Escape came at %lld ms, the stand-in ended with 3 at %lld ms, "
              "box at %lld ms; when the box showed: View taken %d times, the window %s; after the box: View taken %d "
              "times, the window %s",
              inputAt - started, StandInTime("ended") - started, answerer.shownAt - started, viewsAtBox,
              toolShownAtBox ? "open" : "closed", views, tool.isVisible() ? "open" : "closed");
        QCOMPARE(answerer.boxes, QStringList{NoProgram(file)});
        QCOMPARE(viewsAtBox, 2);
        QVERIFY2(!toolShownAtBox, "Escape did not close the window");
        QCOMPARE(answerer.owner.data(), &main);
        // The second opening opened: no more boxes.
        Ended(Started(2));
        QCOMPARE(answerer.boxes, QStringList{NoProgram(file)});
        QCOMPARE(views, 2);
        QVERIFY(!tool.isVisible());
        QCOMPARE(Read(Run(QStringLiteral("arguments"))), "1\n" + file.toUtf8() + '\n');
        SetDialogParent(nullptr);
    }

    // A program whose children are reaped for it (its parent ignored SIGCHLD, as some launchers and service
    // managers do, or something in it marked SIGCHLD's action SA_NOCLDWAIT) still takes the opener's
    // failure: "No program could open '…'." And the program's other child processes give their exit
    // statuses too, once an opener has started.
    void aFailureIsSaidWhereChildrenAreReapedForTheProgram_data()
    {
        QTest::addColumn<QByteArray>("way");
        QTest::addColumn<QByteArray>("atStart");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("SIGCHLD ignored by the parent") << QByteArray("inherited") << QByteArray("ignored")
                                                       << QByteArray("default");
        QTest::newRow("SA_NOCLDWAIT") << QByteArray("SA_NOCLDWAIT") << QByteArray("default, SA_NOCLDWAIT")
                                      << QByteArray("default");
        QTest::newRow("SA_NOCLDWAIT with a handler") << QByteArray("SA_NOCLDWAIT with a handler")
                                                     << QByteArray("a handler, SA_NOCLDWAIT") << QByteArray("a handler");
    }
    void aFailureIsSaidWhereChildrenAreReapedForTheProgram()
    {
        QFETCH(QByteArray, way);
        QFETCH(QByteArray, atStart);
        QFETCH(QByteArray, after);
        StandIn("exit 3");
        const QString file = OddFile();
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (way == "inherited")
            program.setChildProcessModifier(IgnoreSigchld);
        program.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(OpenReapedArgument), QString::fromLatin1(way), file, Run(QStringLiteral("pids"))});
        QVERIFY(program.waitForFinished(EventWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
                 QStringLiteral("SIGCHLD at the start: ") + QLatin1String(atStart) + QStringLiteral("\nbox: ")
                     + NoProgram(file) + QStringLiteral("\nQProcess: exit 5\nSIGCHLD after: ") + QLatin1String(after)
                     + QLatin1Char('\n'));
        QCOMPARE(Read(Run(QStringLiteral("arguments"))), "1\n" + file.toUtf8() + '\n');
    }

    // The program may quit while an opener runs (its program in the foreground): the opener goes on, not
    // ended, and the program ends cleanly, leaving nothing behind for the leak check of the sanitizer build.
    void anOpenerOutlivesTheProgram()
    {
        // The test takes the opener left behind as a child of its own, to see it run on and end by itself.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const auto noLongerTaken = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
        StandIn(Hold() + "\nexit 0");
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QLatin1String(OpenAndQuitArgument), OddFile()});
        QVERIFY(program.waitForFinished(EventWaitMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const pid_t pid = Started(1);
        QVERIFY(pid > 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, WNOHANG), 0);   // runs on, waiting for its release
        Release();
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the opener did not end by itself");
    }
};

// Run with OpenAndQuitArgument and a target, the program opens the target and quits at once.
// Run with OpenReapedArgument, a way, a target and a file, it runs OpenReaped(); with ExitWithArgument and a
// number, it ends with that number.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ExitWithArgument) == 0)
        return std::atoi(argv[2]);
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], OpenReapedArgument) == 0)
        return OpenReaped(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], OpenAndQuitArgument) == 0) {
        OpenWithDefaultProgram(QString::fromLocal8Bit(argv[2]));
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return QApplication::exec();
    }
    OpenerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opener.moc"
