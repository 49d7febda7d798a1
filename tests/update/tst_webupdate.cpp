// The download component and the download window against a server of the test's own.

#include "EventWait.h"
#include "ScriptedUi.h"
#include "support_HttpServer.h"

#include "DownloadClient.h"
#include "shell/UpdateCheck.h"
#include "shell/frmWebUpdate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tarv::DownloadClient;
using tarv::frmWebUpdate;
using tarv::test::HttpServer;
using tarv::test::ScriptedUi;

namespace {

// How long a step may take before the test gives up: generous, so that a loaded machine (a parallel
// build beside the tests) does not fail a test that would pass.
constexpr int LoadedMachineWaitMs = tarv::test::EventWaitMs;

// 300 KiB of bytes that run through the values 0 to 250 and repeat after 251 (byte 36 is 252 % 251
// = 1). As 251 does not divide the server's piece size of 65536, swapped pieces would change the
// content.
QByteArray Archive()
{
    QByteArray data(300 * 1024, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 % 251);
    return data;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The first tests drive DownloadClient and the window's text functions directly, the later ones
// the window and the whole check. userFiles_ lives as long as the test object, so a file that one
// test leaves in the Update folder is still there for the next.
class WebUpdateTest : public QObject {
    Q_OBJECT

    QTemporaryDir userFiles_;

    // The trailing slash matters: the text is compared whole with the messages and the opened
    // folder, and file names are appended to it.
    QString updateFolder() const { return userFiles_.path() + QStringLiteral("/Update/"); }

private slots:
    void texts()
    {
        // One Kb is 1024 bytes: 307200 / 1024 = 300 and 1264128 / 1024 = 1234.5, shown with a
        // thousands separator.
        QCOMPARE(frmWebUpdate::FormatKilobytes(307200), QStringLiteral("300.00 Kb"));
        QCOMPARE(frmWebUpdate::FormatKilobytes(1264128), QStringLiteral("1,234.50 Kb"));
        QCOMPARE(frmWebUpdate::FormatKilobytes(0), QStringLiteral("0.00 Kb"));
        QCOMPARE(frmWebUpdate::DownloadProgressText(153600, 153600),
                 QStringLiteral("Downloading Data...150.00Kb / 300.00Kb (50.0%)"));
        // The arguments are the bytes received and the bytes still to come. 5 of 1000 bytes is
        // 0.5%, written without the leading zero, and 1000 / 1024 rounds to 0.98.
        QCOMPARE(frmWebUpdate::DownloadProgressText(5, 995), QStringLiteral("Downloading Data...0.00Kb / 0.98Kb (.5%)"));
        // 2048000 / 1024 = 2000; this text has no thousands separator, unlike FormatKilobytes().
        QCOMPARE(frmWebUpdate::DownloadProgressText(2048000, 0),
                 QStringLiteral("Downloading Data...2000.00Kb / 2000.00Kb (100.0%)"));
    }

    // The events of a transfer in their order; the file appears only once it is whole.
    void clientEvents()
    {
        HttpServer server;
        const QByteArray archive = Archive();
        server.setFile(QStringLiteral("/download/tarv_setup.zip"), archive);
        QTemporaryDir folder;
        DownloadClient client;
        client.SetRemoteHost(QStringLiteral("127.0.0.1"));
        client.SetRemotePort(server.port());
        client.SetRemoteFile(QStringLiteral("/download/tarv_setup.zip"));
        client.SetLocalPath(folder.path() + QLatin1Char('/'));
        QCOMPARE(DownloadClient::FileNameOf(client.RemoteFile()), QStringLiteral("tarv_setup.zip"));

        QStringList events;
        connect(&client, &DownloadClient::ContactingServer, this, [&] { events << "ContactingServer"; });
        connect(&client, &DownloadClient::Connected, this, [&] { events << "Connected"; });
        connect(&client, &DownloadClient::SendingServerRequest, this, [&] { events << "SendingServerRequest"; });
        connect(&client, &DownloadClient::SendCompleted, this, [&] { events << "SendCompleted"; });
        connect(&client, &DownloadClient::DownloadStarted, this, [&] {
            events << "DownloadStarted";
            QVERIFY(!QFile::exists(client.LocalFile()));
        });
        qint64 lastReceived = -1;
        connect(&client, &DownloadClient::DownloadProgress, this, [&](qint64 received, qint64 remaining) {
            // The number of progress signals depends on how the data arrives, so a run of them
            // counts as one entry. last() needs an entry, which the earlier events have already
            // made.
            if (events.last() != QLatin1String("DownloadProgress"))
                events << "DownloadProgress";
            QCOMPARE(received + remaining, archive.size());
            lastReceived = received;
        });
        QSignalSpy completed(&client, &DownloadClient::DownloadCompleted);
        QSignalSpy errors(&client, &DownloadClient::Error);

        client.StartDownload();
        // The transfer must not end inside StartDownload(), since wait() below would then miss the
        // signal.
        QVERIFY(!client.Finished());
        QVERIFY(completed.wait(LoadedMachineWaitMs));
        QVERIFY(client.Finished());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(events, (QStringList{"ContactingServer", "Connected", "SendingServerRequest", "SendCompleted",
                                      "DownloadStarted", "DownloadProgress"}));
        QCOMPARE(lastReceived, archive.size());
        QCOMPARE(ReadAll(client.LocalFile()), archive);
        // No temporary file may be left beside the finished one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"tarv_setup.zip"});
        QCOMPARE(client.FileLength(), archive.size());
    }

    // A failed or stopped transfer reports itself and leaves an earlier file as it was.
    void clientFailures()
    {
        HttpServer server;
        QTemporaryDir folder;
        const QString target = folder.path() + QStringLiteral("/tarv_setup.zip");
        {
            // The block closes the file, so its content is on disk before the first transfer.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        DownloadClient client;
        client.SetRemoteHost(QStringLiteral("127.0.0.1"));
        client.SetRemotePort(server.port());
        client.SetRemoteFile(QStringLiteral("/download/tarv_setup.zip"));
        client.SetLocalPath(folder.path() + QLatin1Char('/'));
        QSignalSpy errors(&client, &DownloadClient::Error);
        QSignalSpy completed(&client, &DownloadClient::DownloadCompleted);
        QSignalSpy disconnected(&client, &DownloadClient::Disconnected);

        client.StartDownload();   // not on the server
        QVERIFY(errors.wait(LoadedMachineWaitMs));
        QCOMPARE(errors.first().at(0).toLongLong(), 404);
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("DownloadClient"));
        QVERIFY(client.Finished());

        server.setSilent(true);
        client.StartDownload();
        // One request was the 404 above; the second shows that the server has this one, so the
        // stop hits a transfer that is under way.
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty() && server.requests.size() == 2, LoadedMachineWaitMs);
        client.StopDownload();
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(client.Finished());

        client.SetRemotePort(tarv::test::ClosedPort());
        client.StartDownload();
        QVERIFY(errors.wait(LoadedMachineWaitMs));
        // The 404 and the refused connection; the stop in between must not count as an error.
        QCOMPARE(errors.count(), 2);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(ReadAll(target), QByteArray("earlier"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"tarv_setup.zip"});
    }

    // The whole road: a newer version is offered, the archive lands in the user files folder's
    // "Update" folder, the folder (never the archive) is opened, and a later activation only asks
    // for the file information.
    void setupArchiveDownload()
    {
        HttpServer server;
        const QByteArray archive = Archive();
        server.setFile(QStringLiteral("/download/update.txt"), QByteArray("TARV,1.0.34\r\n"));
        server.setFile(QStringLiteral("/download/tarv_setup.zip"), archive);
        ScriptedUi ui;
        tarv::UpdateCheckOptions options;
        options.server = {QStringLiteral("127.0.0.1"), server.port()};
        options.running = {1, 0, 33};
        options.userFilesFolder = userFiles_.path() + QLatin1Char('/');
        tarv::UpdateCheck check(options);
        QSignalSpy done(&check, &tarv::UpdateCheck::Done);
        check.Start();
        QVERIFY(done.wait(LoadedMachineWaitMs));
        frmWebUpdate *window = check.DownloadWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("TARV WebUpdate"));
        // The flag is already down, so a later activation does not start the download again; the
        // end of the test relies on that.
        QVERIFY(!window->AutoStartDownload);

        QStringList statuses;
        // Slots run in the order they were connected, so this one reads the label after a handler
        // that the window connected earlier has set it.
        connect(window->Download(), &DownloadClient::DownloadProgress, this,
                [&] { statuses << window->lblStatus->text(); });
        QTRY_COMPARE_WITH_TIMEOUT(window->lblStatus->text(), QStringLiteral("Download Complete"), LoadedMachineWaitMs);
        QVERIFY(!statuses.isEmpty());
        QCOMPARE(statuses.last(), QStringLiteral("Downloading Data...300.00Kb / 300.00Kb (100.0%)"));

        const QString message = QStringLiteral("Download complete!\r\n\r\nThe file was saved at '") + updateFolder()
                                + QLatin1Char('\'');
        QCOMPARE(ui.messages(), QStringList{message});
        // The second prompt is the request to open the folder; messages() leaves it out, which is
        // why the list above has one entry.
        QCOMPARE(ui.prompts.size(), 2);
        QCOMPARE(ui.prompts[0].title, QStringLiteral("TARV WebUpdate"));
        QCOMPARE(ui.prompts[0].icon, tarv::MsgIcon::Information);
        QCOMPARE(ui.prompts[1].kind, QStringLiteral("openwith"));
        QCOMPARE(ui.opened, QStringList{updateFolder()});
        QCOMPARE(ReadAll(updateFolder() + QStringLiteral("tarv_setup.zip")), archive);
        QVERIFY(window->ProgressBar1->isHidden());
        QVERIFY(!window->Downloading());
        // The whole list is compared, so a second GET or an early HEAD would fail here.
        QCOMPARE(server.requests,
                 (QStringList{"GET /download/update.txt", "GET /download/tarv_setup.zip"}));

        // With the flag down the activation sends HEAD, whose Content-Length of 307200 gives
        // 300.00 Kb.
        window->Form_Activate();
        QTRY_COMPARE_WITH_TIMEOUT(window->lblFileLength->text(), QStringLiteral("300.00 Kb"), LoadedMachineWaitMs);
        QCOMPARE(server.requests.last(), QStringLiteral("HEAD /download/tarv_setup.zip"));
        QCOMPARE(server.requests.count(QStringLiteral("GET /download/tarv_setup.zip")), 1);
        window->Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!check.DownloadWindow(), LoadedMachineWaitMs);
    }

    // A download folder that no program can open is named in a message after the completion's own.
    void downloadFolderWithoutAProgram()
    {
        ScriptedUi ui;
        ui.openWithSucceeds = false;
        // The window has no parent and the test does not delete it: it has to delete itself after
        // Command1_Click(), and the QPointer turns null when it does.
        QPointer<frmWebUpdate> window = new frmWebUpdate;
        window->Label2[2]->setText(updateFolder());
        // Qt signals are public, so the completion can be set off without a server. Directly
        // connected handlers run before emit returns, and the results can be compared at once.
        emit window->Download()->DownloadCompleted();
        QCOMPARE(ui.messages(),
                 (QStringList{QStringLiteral("Download complete!\r\n\r\nThe file was saved at '") + updateFolder()
                                  + QLatin1Char('\''),
                              QStringLiteral("No program could open '") + updateFolder() + QStringLiteral("'.")}));
        QCOMPARE(ui.opened, QStringList{updateFolder()});
        QVERIFY(!window->Downloading());
        window->Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!window, LoadedMachineWaitMs);
    }

    // Stop and transfer errors in the window; the user may start again.
    void windowStopAndError()
    {
        HttpServer server;
        server.setSilent(true);
        ScriptedUi ui;
        QPointer<frmWebUpdate> window = new frmWebUpdate;
        // Label2 holds the window's input: 0 the host, 1 the file on the server, 2 the local
        // folder, 3 the offered version and 4 the running one. The port has a setter of its own.
        window->Label2[0]->setText(QStringLiteral("127.0.0.1"));
        window->Label2[1]->setText(QStringLiteral("/download/tarv_setup.zip"));
        window->Label2[2]->setText(updateFolder());
        window->Label2[3]->setText(QStringLiteral("1.0.34"));
        window->Label2[4]->setText(QStringLiteral("1.0.33"));
        window->SetRemotePort(server.port());
        QDir().mkpath(updateFolder());
        // setupArchiveDownload() leaves an archive in this folder, and the last file check of this
        // test needs it to be absent.
        QFile::remove(updateFolder() + QStringLiteral("tarv_setup.zip"));

        window->Form_Activate();   // not auto-started: asks for the information only
        QVERIFY(!window->Downloading());
        // The labels are filled by the activation itself, though the silent server never answers
        // its request.
        QCOMPARE(window->Label6->text(), QStringLiteral("1.0.34"));
        QCOMPARE(window->Label8->text(), QStringLiteral("1.0.33"));

        window->cmdStart_Click();
        QVERIFY(window->Downloading());
        QVERIFY(!window->ProgressBar1->isHidden());
        // A silent server takes the request and sends nothing back, so this is the last status the
        // transfer reaches. The wait makes sure that the cancel comes after it.
        QTRY_COMPARE_WITH_TIMEOUT(window->lblStatus->text(), QStringLiteral("Send Complete"), LoadedMachineWaitMs);
        window->Form_Activate();   // changes nothing while downloading
        // The result is checked with no wait in between: a cancel must take effect before it
        // returns.
        window->cmdCancel_Click();
        QCOMPARE(window->lblStatus->text(), QStringLiteral("Disconnected"));
        QVERIFY(window->ProgressBar1->isHidden());
        QVERIFY(!window->Downloading());

        server.setSilent(false);   // the archive is not on the server
        window->cmdStart_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!window->Downloading(), LoadedMachineWaitMs);
        // One message for two starts: the cancelled one must stay silent, and the 404 reports
        // once.
        QCOMPARE(ui.messages().size(), 1);
        QVERIFY(ui.messages().first().startsWith(QStringLiteral("ERROR: 404 - ")));
        QCOMPARE(ui.prompts.first().icon, tarv::MsgIcon::Critical);
        QVERIFY(window->ProgressBar1->isHidden());
        QVERIFY(ui.opened.isEmpty());
        QVERIFY(!QFile::exists(updateFolder() + QStringLiteral("tarv_setup.zip")));
        window->Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!window, LoadedMachineWaitMs);
    }
};

QTEST_MAIN(WebUpdateTest)
#include "tst_webupdate.moc"
