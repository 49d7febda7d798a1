// One instance per user: a second start of the real program hands its scenario file to the running
// instance (this test process) and ends; the listener refuses what is not an existing regular file.

#include "ScriptedUi.h"

#include "SingleInstance.h"
#include "common/TARVModule.h"
#include "scenario/frmGrow.h"
#include "shell/frmTARV.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>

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

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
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
        QVERIFY(second.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(main.ScenarioWindows().size(), 1);
        QCOMPARE(main.ScenarioWindows()[0]->state.ScenarioFileName, scenario_);
        QVERIFY(ui.prompts.isEmpty());

        // A second start whose command line is no file hands it over too; nothing opens.
        second.start(Program(), {QStringLiteral("/no/such/file.TRH")});
        QVERIFY(second.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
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

    void listenerTakesOnlyExistingRegularFiles()
    {
        Listener running;
        SingleInstance sender;
        const QString folder = dir_.filePath(QStringLiteral("a folder.TRH"));
        QDir().mkpath(folder);
        for (const QString &path : {folder, dir_.filePath(QStringLiteral("missing.TRH")), QStringLiteral("relative.TRH"),
                                    QStringLiteral("/dev/null"), scenario_})
            QVERIFY(sender.SendOpen(path, 10000));
        QCOMPARE(running.Opened(), QStringList{scenario_});
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
