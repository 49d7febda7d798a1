// The update check against a server of the test's own on 127.0.0.1.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "support_HttpServer.h"

#include "common/TARVModule.h"
#include "shell/UpdateCheck.h"
#include "shell/frmWebUpdate.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tarv::AppVersion;
using tarv::UpdateCheck;
using tarv::test::HttpServer;
using tarv::test::ScriptedUi;

// Lets an AppVersion be a column of the test table, where values are kept as QVariant; the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(AppVersion)

namespace {

const QString kNoAnswer = QStringLiteral("Could not retrieve update information from the web server");
const QString kNotNewer = QStringLiteral("There is no newer version available");

} // namespace

// The tests run the update check against HttpServer objects and read the result from the check,
// the prompts recorded by ScriptedUi and the requests the server saw. The servers live in the
// test's own thread, so they answer only while a test waits and lets the event loop run.
class UpdateCheckTest : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir_;
    // Passed to the check by options() and set as the documents folder in initTestCase(), so that
    // the tests keep out of the user's own files.
    QTemporaryDir userFiles_;

    // The default waitMs suits tests that expect an answer; a test of a missing answer passes a
    // short one so that the check gives up soon.
    tarv::UpdateCheckOptions options(quint16 port, AppVersion running = {1, 0, 33}, int waitMs = tarv::test::EventWaitMs)
    {
        tarv::UpdateCheckOptions o;
        o.server = {QStringLiteral("127.0.0.1"), port};
        o.running = running;
        o.userFilesFolder = userFiles_.path() + QLatin1Char('/');
        o.waitMilliseconds = waitMs;
        return o;
    }

    // The spy is made before Start() so that no Done is missed. If the check ended inside Start(),
    // IsDone() answers, since wait() would only see a later signal. Gives false when ms run out.
    static bool runToEnd(UpdateCheck &check, int ms = tarv::test::EventWaitMs)
    {
        QSignalSpy done(&check, &UpdateCheck::Done);
        check.Start();
        return check.IsDone() || done.wait(ms);
    }

private slots:
    void initTestCase()
    {
        // User settings in INI format now land in settingsDir_. This must come before the tests,
        // as entryUsesSettings() removes and writes keys.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
        tarv::SetDocumentsFolder(userFiles_.path());
    }

    void versions_data()
    {
        // offered is the version the download window must show; rows that are not newer leave it
        // empty, and versions() returns before comparing it.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<AppVersion>("running");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("offered");
        const AppVersion v1033{1, 0, 33};
        QTest::newRow("revision newer") << QByteArray("TARV,1.0.34\r\n") << v1033 << true << "1.0.34";
        QTest::newRow("minor newer") << QByteArray("TARV,1.1.0\r\n") << v1033 << true << "1.1.0";
        // The major number decides first: 2 beats 1 although 0.0 is below 9.99.
        QTest::newRow("major newer") << QByteArray("TARV,2.0.0\r\n") << AppVersion{1, 9, 99} << true << "2.0.0";
        QTest::newRow("same") << QByteArray("TARV,1.0.33\r\n") << v1033 << false << "";
        QTest::newRow("older") << QByteArray("TARV,0.9.99\r\n") << v1033 << false << "";
        QTest::newRow("lower-case name") << QByteArray("tarv,1.0.34\r\n") << v1033 << true << "1.0.34";
        QTest::newRow("CR LF list") << QByteArray("KVEST,3.2.1\r\nTARV,1.0.34\r\nOTHER,9.9.9\r\n") << v1033 << true
                                    << "1.0.34";
        QTest::newRow("LF list") << QByteArray("KVEST,3.2.1\nTARV,1.0.34\nOTHER,9.9.9\n") << v1033 << true << "1.0.34";
        QTest::newRow("no final line end") << QByteArray("KVEST,3.2.1\r\nTARV,1.0.34") << v1033 << true << "1.0.34";
        // 1.0.40 would be newer than 1.0.33, but the first TARV line says 1.0.30 and settles it.
        QTest::newRow("first line counts") << QByteArray("TARV,1.0.30\nTARV,1.0.40\n") << v1033 << false << "";
        QTest::newRow("no line for the program") << QByteArray("KVEST,3.2.1\r\n") << v1033 << false << "";
        // A version that cannot be read counts as an answer without a newer version, not as a
        // failed check.
        QTest::newRow("unreadable version") << QByteArray("TARV,1.x.34\r\n") << v1033 << false << "";
        // The server ends each line's content with one character after the version.
        QTest::newRow("trailing character, CR LF") << QByteArray("KVEST,3.2.1;\r\nTARV,1.0.34;\r\n") << v1033 << true
                                                   << "1.0.34";
        QTest::newRow("trailing character, LF") << QByteArray("TARV,1.0.34;\n") << v1033 << true << "1.0.34";
        QTest::newRow("trailing character, no line end") << QByteArray("TARV,1.0.34;") << v1033 << true << "1.0.34";
        QTest::newRow("trailing blank") << QByteArray("TARV,1.0.34 \r\n") << v1033 << true << "1.0.34";
        // The character after 33 must not change the number, or the running version would be
        // offered to itself.
        QTest::newRow("trailing character, not newer") << QByteArray("TARV,1.0.33;\r\n") << v1033 << false << "";
        QTest::newRow("lower-case name, trailing character") << QByteArray("Tarv,1.0.34;\r\n") << v1033 << true
                                                             << "1.0.34";
        // Missing parts count as 0, so 2 becomes 2.0.0.
        QTest::newRow("one-part version") << QByteArray("TARV,2\r\n") << v1033 << true << "2.0.0";
        QTest::newRow("one-part version, trailing character") << QByteArray("TARV,2;\n") << v1033 << true << "2.0.0";
        QTest::newRow("two-part version") << QByteArray("TARV,1.1;\r\n") << v1033 << true << "1.1.0";
    }

    // Newer versions open the download window with the offered version; others say so.
    void versions()
    {
        QFETCH(QByteArray, list);
        QFETCH(AppVersion, running);
        QFETCH(bool, newer);
        QFETCH(QString, offered);

        HttpServer server;
        server.setFile(QStringLiteral("/download/update.txt"), list);
        server.setFile(QStringLiteral("/download/tarv_setup.zip"), QByteArray("PK archive"));
        ScriptedUi ui;
        UpdateCheck check(options(server.port(), running));
        QVERIFY(runToEnd(check));

        QCOMPARE(server.requests.value(0), QStringLiteral("GET /download/update.txt"));
        QVERIFY(!QDir(check.ListFolder()).exists());
        if (!newer) {
            QCOMPARE(check.Result(), UpdateCheck::Outcome::NotNewer);
            QCOMPARE(ui.messages(), QStringList{kNotNewer});
            QCOMPARE(ui.prompts.first().title, QStringLiteral("TARV WebUpdate"));
            QCOMPARE(ui.prompts.first().icon, tarv::MsgIcon::Information);
            QVERIFY(!check.DownloadWindow());
            return;
        }
        QCOMPARE(check.Result(), UpdateCheck::Outcome::NewerOffered);
        // Only this one text is ruled out, since the download that has already started may bring a
        // message of its own.
        QVERIFY(!ui.messages().contains(kNotNewer));
        tarv::frmWebUpdate *window = check.DownloadWindow();
        QVERIFY(window);
        QCOMPARE(window->Label6->text(), offered);
        QCOMPARE(window->Label8->text(),
                 QStringLiteral("%1.%2.%3").arg(running.major).arg(running.minor).arg(running.revision));
        QCOMPARE(window->lblRemoteFile->text(),
                 QStringLiteral("http://127.0.0.1:%1/download/tarv_setup.zip").arg(server.port()));
        QVERIFY(window->isVisible());
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        // The activation started the download at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Downloading(), tarv::test::EventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(window->lblStatus->text(), QStringLiteral("Download Complete"), tarv::test::EventWaitMs);
        // The check's pointer to the window turns null only after the event loop has run, hence
        // the wait after the click.
        window->Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!check.DownloadWindow(), tarv::test::EventWaitMs);
    }

    // A failed download never counts as an answer, whatever the server sent along with it.
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("list missing on the server (404)") << "missing";
        QTest::newRow("nothing listens on the port") << "closed";
        QTest::newRow("server never answers") << "silent";
    }

    void failedDownloads()
    {
        QFETCH(QString, kind);
        HttpServer server;
        quint16 port = server.port();
        // The server keeps running, but the check is sent to a port where nobody answers.
        if (kind == QLatin1String("closed"))
            port = tarv::test::ClosedPort();
        server.setSilent(kind == QLatin1String("silent"));
        ScriptedUi ui;
        // A short wait stands for the two minutes.
        UpdateCheck check(options(port, {1, 0, 33}, 300));
        // The check's own limit of 300 ms has to pass before runToEnd() stops waiting, or the
        // silent row fails.
        QVERIFY(runToEnd(check));

        // The 404 answer has an HTML body, and that must not be read as a list without a TARV
        // line, which would give NotNewer.
        QCOMPARE(check.Result(), UpdateCheck::Outcome::NoAnswer);
        QCOMPARE(ui.messages(), QStringList{kNoAnswer});
        QCOMPARE(ui.prompts.first().title, QStringLiteral("TARV WebUpdate"));
        QCOMPARE(ui.prompts.first().icon, tarv::MsgIcon::Critical);
        QVERIFY(!check.DownloadWindow());
        QVERIFY(!QDir(check.ListFolder()).exists());
    }

    // Each check keeps its list in its own new folder: a list left from an earlier check can never
    // answer for a later one, and two checks at once do not share a file.
    void checksDoNotShareTheirList()
    {
        HttpServer slow;
        slow.setFile(QStringLiteral("/download/update.txt"), QByteArray("OTHER,5.0.0\r\nTARV,1.0.34\r\n"));
        slow.setFile(QStringLiteral("/download/tarv_setup.zip"), QByteArray("PK archive"));
        slow.Hold();   // the first check is still waiting when the second one ends
        HttpServer quick;
        quick.setFile(QStringLiteral("/download/update.txt"), QByteArray("TARV,1.0.33\r\n"));
        ScriptedUi ui;

        UpdateCheck first(options(slow.port()));
        QSignalSpy firstDone(&first, &UpdateCheck::Done);
        first.Start();
        UpdateCheck second(options(quick.port()));
        QVERIFY(runToEnd(second));
        // Proves that the two checks really overlapped; without Hold() the first could have ended
        // while the second ran.
        QVERIFY(!first.IsDone());
        QCOMPARE(second.Result(), UpdateCheck::Outcome::NotNewer);
        QVERIFY(first.ListFolder() != second.ListFolder());

        // Release() only starts timers, so the answer goes out inside the wait below and the spy
        // cannot miss the Done.
        slow.Release();
        QVERIFY(firstDone.wait(tarv::test::EventWaitMs));
        QCOMPARE(first.Result(), UpdateCheck::Outcome::NewerOffered);
        QCOMPARE(first.DownloadWindow()->Label6->text(), QStringLiteral("1.0.34"));
        QCOMPARE(ui.messages(), QStringList{kNotNewer});
        first.DownloadWindow()->Command1_Click();

        // The server now fails: the earlier check's list does not answer for it.
        HttpServer broken;
        UpdateCheck third(options(broken.port()));
        QVERIFY(runToEnd(third));
        QCOMPARE(third.Result(), UpdateCheck::Outcome::NoAnswer);
    }

    // The Help menu's entry reads the server from the settings and compares with this build.
    void entryUsesSettings()
    {
        {
            // Without the Update keys the defaults apply. The block ends the settings object, and
            // its destructor writes the change before UpdateServerSettings() reads.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TARV"));
            settings.remove(QStringLiteral("Update"));
        }
        QCOMPARE(tarv::UpdateServerSettings().port, 80);
        QCOMPARE(tarv::UpdateServerSettings().host, tarv::DefaultUpdateHost());

        HttpServer server;
        const AppVersion v = tarv::ProgramVersion();
        // The list offers exactly the running version, so the result is "not newer" whatever
        // version this build has, and no download starts.
        server.setFile(QStringLiteral("/download/update.txt"),
                       QStringLiteral("TARV,%1.%2.%3\r\n").arg(v.major).arg(v.minor).arg(v.revision).toLatin1());
        {
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TARV"));
            settings.setValue(QStringLiteral("Update/Host"), QStringLiteral("127.0.0.1"));
            settings.setValue(QStringLiteral("Update/Port"), server.port());
        }
        QCOMPARE(tarv::UpdateServerSettings().port, int(server.port()));
        ScriptedUi ui;
        // No check object is at hand here to wait on, so the test polls the recorded messages.
        tarv::CheckForUpdate(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(ui.messages(), QStringList{kNotNewer}, tarv::test::EventWaitMs);
        QCOMPARE(server.requests, QStringList{QStringLiteral("GET /download/update.txt")});
    }
};

// Makes the application object that the widgets need and runs the private slots in the order they
// are declared; the moc file follows because the Q_OBJECT class stands in a .cpp file.
QTEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
