// One instance per user: a second start of the real program hands its scenario file to the running
// instance (this test process) and ends; the listener refuses what is not an existing regular file.
// Further instances that the user allows, and instances that were killed, leave the hand-off to the
// instance that owns the socket. This program also runs as such a further instance (see RunAsInstance).

#include "EventWait.h"
#include "ScriptedUi.h"

#include "SingleInstance.h"
#include "common/TARVModule.h"
#include "scenario/frmGrow.h"
#include "shell/frmTARV.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <memory>

using tarv::SingleInstance;
using tarv::test::ScriptedUi;

// A running instance's listener on a thread of its own, so that this thread can act as the second start.
class Listener : public QThread {
public:
    Listener()
    {
        start();
        ready.acquire();
    }
    ~Listener() override
    {
        quit();
        wait();
    }
    QStringList Opened()
    {
        QMutexLocker lock(&mutex);
        return opened;
    }
    QAtomicInt activations;

protected:
    void run() override
    {
        SingleInstance instance;
        const bool listening = instance.Listen();
        QObject::connect(&instance, &SingleInstance::OpenRequested, [this](const QString &path) {
            QMutexLocker lock(&mutex);
            opened.append(path);
        });
        QObject::connect(&instance, &SingleInstance::ActivateRequested, [this] { activations.fetchAndAddOrdered(1); });
        ready.release();
        if (listening)
            exec();
    }

private:
    QSemaphore ready;
    QMutex mutex;
    QStringList opened;
};

namespace {

// Names the answers of a further instance's start-up prompts ("Yes,No"): this program then runs as
// that instance instead of running its tests.
const char *const InstanceAnswers = "TARV_TEST_INSTANCE_ANSWERS";

// The start-up of a further instance with the real main window and instance check. It reports
// "ended asked N" when its start-up ends the process, otherwise "running asked N listening L" (N
// prompts shown, L 1 when it took the hand-off socket), then quits through File/Quit answered Yes
// once a line arrives on its standard input.
int RunAsInstance(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScriptedUi ui;
    for (const QString &answer : qEnvironmentVariable(InstanceAnswers).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ui.answers.enqueue(answer == QLatin1String("Yes") ? tarv::MsgResult::Yes : tarv::MsgResult::No);
    SingleInstance instance;
    tarv::frmTARV main;
    QObject::connect(&main, &tarv::frmTARV::shutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTextStream out(stdout);
    if (!main.Form_Load({QString(), &instance, {1, 0, 33}, false})) {
        out << "ended asked " << ui.prompts.size() << Qt::endl;
        return 0;
    }
    out << "running asked " << ui.prompts.size() << " listening " << int(instance.IsListening()) << Qt::endl;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &main, [&] {
        input.setEnabled(false);
        ui.answers.enqueue(tarv::MsgResult::Yes);
        main.mFileQuit->trigger();
    });
    return QApplication::exec();
}

// Starts this program as a further instance that answers its prompts as given.
void StartInstance(QProcess &process, const QString &answers)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(InstanceAnswers), answers);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
}

// The first line the further instance reports.
QString FirstReport(QProcess &process)
{
    if (!process.waitForStarted(tarv::test::EventWaitMs))
        return QStringLiteral("not started");
    if (!QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, tarv::test::EventWaitMs))
        return QStringLiteral("no report");
    return QString::fromLatin1(process.readLine()).trimmed();
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    // Inside the test program's own runtime folder, whose path leaves room for a socket's whatever the
    // temporary folder's length.
    QTemporaryDir dir_{qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()) + QStringLiteral("/instance-XXXXXX")};
    QString scenario_;

    static QString Program()
    {
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../app/TARV"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A private runtime folder for the socket, shared with the child processes.
        const QString runtime = dir_.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TARV_DOCUMENTS_FOLDER", QFile::encodeName(dir_.filePath(QStringLiteral("documents"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
        tarv::SetDocumentsFolder(dir_.filePath(QStringLiteral("documents")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("config")));
        scenario_ = dir_.filePath(QStringLiteral("Pen 4 steers.TRH"));
        QVERIFY(QFile::copy(QStringLiteral(TARV_TEST_DATA_DIR "/scenario/new-window.TRH"), scenario_));
        QVERIFY(QFileInfo::exists(Program()));
    }

    void secondStartHandsItsFileOverAndEnds()
    {
        ScriptedUi ui;
        SingleInstance instance;
        tarv::frmTARV main;
        QVERIFY(main.Form_Load({QString(), &instance, {1, 0, 33}, false}));
        QVERIFY(instance.IsListening());
        QCOMPARE(QFileInfo(instance.SocketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

        QProcess second;
        second.setWorkingDirectory(dir_.path());
        // The path is relative to the second start's folder; its ration-group list stays behind.
        second.start(Program(), {QFileInfo(scenario_).fileName(), QStringLiteral("/F'Rations.Lst'")});
        QVERIFY(second.waitForStarted(tarv::test::EventWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, tarv::test::EventWaitMs);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(main.ScenarioWindows()[0]->state.ScenarioFileName, scenario_);
        QVERIFY(ui.prompts.isEmpty());

        // A second start whose command line is no file hands it over too; nothing opens.
        second.start(Program(), {QStringLiteral("/no/such/file.TRH")});
        QVERIFY(second.waitForStarted(tarv::test::EventWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, tarv::test::EventWaitMs);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(main.ScenarioWindows().size(), 1);
    }

    void secondStartWithoutFileAsksAndActivatesOnNo()
    {
        Listener running;
        ScriptedUi ui;
        ui.answers.enqueue(tarv::MsgResult::No);
        SingleInstance mine;
        tarv::frmTARV second;
        QVERIFY(!second.Form_Load({QString(), &mine, {1, 0, 33}, false}));
        QCOMPARE(running.activations.loadAcquire(), 1);
        QVERIFY(!mine.IsListening());
        QCOMPARE(ui.messages(), QStringList{QStringLiteral(
                                    "An instance of the TARV model is already running. Do you want to open a new instance")});
        QCOMPARE(ui.prompts[0].title, QStringLiteral("TARV Instance"));
        QCOMPARE(ui.prompts[0].defaultButton, 2);
    }

    // The hand-off stays with the first instance when the user allowed a second one and quit it.
    void handOffSurvivesAnAllowedSecondInstance()
    {
        ScriptedUi ui;
        SingleInstance instance;
        tarv::frmTARV first;
        QVERIFY(first.Form_Load({QString(), &instance, {1, 0, 33}, false}));
        QVERIFY(instance.IsListening());
        QSignalSpy activations(&instance, &SingleInstance::ActivateRequested);

        QProcess second;
        StartInstance(second, QStringLiteral("Yes"));
        QCOMPARE(FirstReport(second), QStringLiteral("running asked 1 listening 0"));
        second.write("quit\n");
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, tarv::test::EventWaitMs);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(QFileInfo::exists(instance.SocketPath()));

        // A start without a file still asks, and No brings the first instance to the front.
        QProcess asked;
        StartInstance(asked, QStringLiteral("No"));
        QCOMPARE(FirstReport(asked), QStringLiteral("ended asked 1"));
        QTRY_COMPARE_WITH_TIMEOUT(activations.size(), 1, tarv::test::EventWaitMs);

        // The real program started with a file hands it to the first instance.
        QProcess third;
        third.start(Program(), {scenario_});
        QVERIFY(third.waitForStarted(tarv::test::EventWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(third.state(), QProcess::NotRunning, tarv::test::EventWaitMs);
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(first.ScenarioWindows().size(), 1);
        QCOMPARE(first.ScenarioWindows()[0]->state.ScenarioFileName, scenario_);
        QVERIFY(ui.prompts.isEmpty());
    }

    // A killed instance leaves its socket behind; the next instance takes the path over and is reached.
    void socketOfAKilledInstanceIsRecovered()
    {
        QProcess killed;
        StartInstance(killed, QStringLiteral("No"));
        QCOMPARE(FirstReport(killed), QStringLiteral("running asked 0 listening 1"));
        killed.kill();
        QVERIFY(killed.waitForFinished(tarv::test::EventWaitMs));
        SingleInstance instance;
        QVERIFY(QFileInfo::exists(instance.SocketPath()));
        QVERIFY(!instance.OtherInstanceRunning());

        ScriptedUi ui;
        tarv::frmTARV first;
        QVERIFY(first.Form_Load({QString(), &instance, {1, 0, 33}, false}));
        QVERIFY(instance.IsListening());
        QVERIFY(ui.prompts.isEmpty());

        QProcess next;
        next.start(Program(), {scenario_});
        QVERIFY(next.waitForStarted(tarv::test::EventWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(next.state(), QProcess::NotRunning, tarv::test::EventWaitMs);
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(first.ScenarioWindows().size(), 1);
    }

    // An instance whose socket path was taken over by another one leaves that path alone when it ends.
    void onlyTheOwnerRemovesTheSocketPath()
    {
        auto earlier = std::make_unique<SingleInstance>();
        QVERIFY(earlier->Listen());
        QVERIFY(QFile::remove(earlier->SocketPath()));
        SingleInstance owner;
        QVERIFY(owner.Listen());
        earlier.reset();
        QVERIFY(QFileInfo::exists(owner.SocketPath()));
        QVERIFY(SingleInstance().OtherInstanceRunning());
    }

    void listenerTakesOnlyExistingRegularFiles()
    {
        Listener running;
        SingleInstance sender;
        const QString folder = dir_.filePath(QStringLiteral("a folder.TRH"));
        QDir().mkpath(folder);
        for (const QString &path : {folder, dir_.filePath(QStringLiteral("missing.TRH")), QStringLiteral("relative.TRH"),
                                    QStringLiteral("/dev/null"), scenario_})
            QVERIFY(sender.SendOpen(path, tarv::test::EventWaitMs));
        QCOMPARE(running.Opened(), QStringList{scenario_});
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(InstanceAnswers))
        return RunAsInstance(argc, argv);
    QApplication app(argc, argv);
    SingleInstanceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
