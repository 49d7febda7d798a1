// Opening a file or web page with the desktop's default program, through the desktop services as the
// program runs them: a stand-in `xdg-open` first on the PATH answers as the real one does, and its exit
// status decides whether the opening is said to have failed.

#include "EventWait.h"
#include "UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarv;
using tarv::test::EventWaitMs;

namespace {

// What an opening showed: its result, the boxes it raised (each answered OK) and how often a timer of the
// window fired while it ran.
struct Opening {
    bool opened = false;
    QStringList boxes;
    int ticks = 0;
};

Opening Open(const QString &target)
{
    Opening o;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&o] {
        ++o.ticks;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            o.boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer.start();
    o.opened = OpenWithDefaultProgram(target);
    return o;
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class OpenerTest : public QObject {
    Q_OBJECT

    QByteArray path_ = qgetenv("PATH");
    QTemporaryDir dir_;

    QString Bin() const { return dir_.filePath(QStringLiteral("bin")); }
    QString Arguments() const { return dir_.filePath(QStringLiteral("arguments")); }

    // Puts a stand-in opener with the body given first on the PATH; it writes the number of its arguments
    // and each argument on a line of its own to Arguments(). An empty body leaves no opener on the PATH.
    void StandIn(const QByteArray &body)
    {
        QDir(Bin()).removeRecursively();
        QVERIFY(QDir().mkpath(Bin()));
        QFile::remove(Arguments());
        if (body.isEmpty()) {
            qputenv("PATH", Bin().toLocal8Bit());
            return;
        }
        QFile opener(Bin() + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + Arguments().toLocal8Bit() + "'\n" + body + '\n');
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", Bin().toLocal8Bit() + ':' + path_);
    }

    // A file whose name a shell would take apart.
    QString OddFile() const
    {
        const QString path = dir_.filePath(QStringLiteral("Report 'a' $(touch x) & b.txt"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("GROWTH REPORT\n");
        return path;
    }

private slots:
    void cleanup() { qputenv("PATH", path_); }

    // Exit 0 is opened; 3 (no program for the file, as the real opener says it), 4 (the program failed) and
    // no opener at all say "No program could open '…'." by the target's name. The target is the one
    // argument, never taken apart by a shell.
    void theOpenersExitStatusDecides_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        const QString file = OddFile();
        const QString page = QStringLiteral("https://tarvane.example/update?product=TARV&version=1.0");
        const QByteArray noMethod = "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3";
        QTest::newRow("file, no method (3)") << noMethod << file << false;
        QTest::newRow("file, the program failed (4)") << QByteArray("exit 4") << file << false;
        QTest::newRow("file, opened (0)") << QByteArray("exit 0") << file << true;
        QTest::newRow("web page, no method (3)") << noMethod << page << false;
        QTest::newRow("web page, opened (0)") << QByteArray("exit 0") << page << true;
        QTest::newRow("file, no opener on the PATH") << QByteArray() << file << false;
    }
    void theOpenersExitStatusDecides()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, target);
        QFETCH(bool, opened);
        StandIn(body);
        const Opening o = Open(target);
        QCOMPARE(o.opened, opened);
        const QStringList said = opened ? QStringList()
                                        : QStringList{QStringLiteral("No program could open '") + target + QStringLiteral("'.")};
        QCOMPARE(o.boxes, said);
        if (!body.isEmpty())
            QCOMPARE(Read(Arguments()), "1\n" + target.toUtf8() + '\n');
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x"))));
    }

    // An opener that stays in the foreground while its program runs has opened the file: no box, and the
    // window's timers went on firing while the program waited for its verdict. It runs on after that.
    void anOpenerThatStaysHasOpenedAndTheWindowGoesOn()
    {
        const QString release = dir_.filePath(QStringLiteral("release"));
        const QString pidFile = dir_.filePath(QStringLiteral("pid"));
        QVERIFY(::mkfifo(QFile::encodeName(release).constData(), 0600) == 0);
        StandIn("echo $$ > '" + pidFile.toLocal8Bit() + "'\nread line < '" + release.toLocal8Bit() + "'\nexit 0");
        const QString file = OddFile();
        const Opening o = Open(file);
        QVERIFY(o.opened);
        QCOMPARE(o.boxes, QStringList());
        QVERIFY2(o.ticks > 0, "the window's timer did not fire while the opener ran");
        QTRY_VERIFY_WITH_TIMEOUT(Read(pidFile).endsWith('\n'), EventWaitMs);
        const pid_t pid = Read(pidFile).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), 0);   // still there, waiting for its release
        QCOMPARE(Read(Arguments()), "1\n" + file.toUtf8() + '\n');
        // Released, it ends and is cleaned up.
        const int fifo = ::open(QFile::encodeName(release).constData(), O_WRONLY);
        QVERIFY(fifo >= 0);
        QCOMPARE(::write(fifo, "\n", 1), ssize_t(1));
        ::close(fifo);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0 && errno == ESRCH, EventWaitMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(OpenerTest)
#include "tst_opener.moc"
