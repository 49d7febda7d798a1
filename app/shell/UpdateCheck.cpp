/*
 * Runs one update check from the settings to the answer shown to the user. Start prepares a folder
 * and a download and returns; the download's signals and the timer then all lead to endWait, where
 * waiting_ lets only the first call through. That call judges the list by version and either shows
 * a message or opens the download window. Each outcome goes through finish, which releases the
 * download and the folder before it emits Done.
 */
#include "UpdateCheck.h"

#include "DownloadClient.h"
#include "SeqFile.h"
#include "UiServices.h"
#include "VbText.h"
#include "common/TARVModule.h"
#include "shell/frmWebUpdate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace tarv {
namespace {

const QString kTitle = QStringLiteral("TARV WebUpdate");

// A version number in its shortest decimal form ("34", "0.5").
QString ShortestText(float value)
{
    // The shortest form that reads back as the same float fits easily in 32 characters. to_chars
    // writes no terminating null, so the length comes from the returned pointer.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A list line without its line end (CR LF, LF or CR; the last line may have none) and without the
// one character the server writes after the version, when it is not part of a version.
QString ListLineContent(QString line)
{
    // At most one character goes: "TARV,1.0.34;" becomes "TARV,1.0.34", while a line ending in a
    // digit or a point stays whole.
    if (!line.isEmpty() && !line.back().isDigit() && line.back() != QLatin1Char('.'))
        line.chop(1);
    return line;
}

} // namespace

QString DefaultUpdateHost() { return QStringLiteral("update.tarvane.example"); }

UpdateServer UpdateServerSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TARV"));
    settings.beginGroup(QStringLiteral("Update"));
    UpdateServer server;
    server.host = settings.value(QStringLiteral("Host"), DefaultUpdateHost()).toString().trimmed();
    // A host that is present but blank counts as not set.
    if (server.host.isEmpty())
        server.host = DefaultUpdateHost();
    bool ok = false;
    const int port = settings.value(QStringLiteral("Port"), 80).toInt(&ok);
    // Text that is no number and numbers outside 1 to 65535, such as 70000, fall back to 80.
    server.port = ok && port >= 1 && port <= 65535 ? port : 80;
    return server;
}

bool IsNewerVersionAvailable(const QString &filePath, const QString &productName, QString &versionText,
                             const AppVersion &running)
{
    QString path = filePath;
    if (!FileExistsOrLocate(path, false))
        return false;
    try {
        rt::SeqReader list(std::filesystem::path(QFile::encodeName(path).toStdString()));
        const QString wanted = productName.toUpper();
        while (!list.Eof()) {
            const QString line = ListLineContent(QString::fromStdString(list.LineInput()));
            rt::AutoArray<QString> parts;
            const int count = SplitText(line, QStringLiteral(","), parts);
            // Other products' lines and empty ones are passed over. The first match decides, as
            // nothing below goes on to a further line.
            if (count < 1 || parts(1).toUpper() != wanted)
                continue;

            // Major, minor and revision; numbers that are not there count as 0. A version of one
            // character ("2") is its major number.
            QStringList pieces;
            if (count >= 2) {
                rt::AutoArray<QString> split;
                const int numbers = SplitText(parts(2), QStringLiteral("."), split);
                for (int i = 1; i <= numbers; ++i)
                    pieces.append(split(i));
                if (numbers == 0 && !parts(2).isEmpty())
                    pieces.append(parts(2));
            }
            float number[3] = {0, 0, 0};
            for (int i = 0; i < std::min(int(pieces.size()), 3); ++i) {
                const std::optional<double> value = rt::ParseNumber(pieces[i].toStdString());
                if (!value)
                    return false;   // not a version: nothing is offered
                number[i] = rt::CSng(*value);
            }
            // Filled before the comparison, so the caller receives the listed version even when
            // the result is false.
            versionText = ShortestText(number[0]) + QLatin1Char('.') + ShortestText(number[1]) + QLatin1Char('.')
                          + ShortestText(number[2]);
            // The first part that differs decides: 1.1.0 against a running 1.0.34 is newer by its
            // minor number, and the revision is not looked at. Equal versions reach the last
            // comparison and give false.
            if (number[0] != running.major)
                return number[0] > running.major;
            if (number[1] != running.minor)
                return number[1] > running.minor;
            return number[2] > running.revision;
        }
    } catch (const rt::RuntimeError &) {
        // An unreadable list or a number out of range offers nothing.
    }
    return false;
}

UpdateCheck::UpdateCheck(UpdateCheckOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options))
{
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::Start()
{
    // An object makes one check only; a repeated call while it waits or after it ended does
    // nothing.
    if (waiting_ || done_)
        return;
    // The list goes into a folder of this check alone (owner-only permissions), never into a shared
    // place where an old or planted list could answer for a failed download.
    tempDir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarv-update-XXXXXX"));
    if (!tempDir_->isValid()) {
        Ui().Message(QStringLiteral("Could not retrieve update information from the web server"), MsgButtons::OK,
                     MsgIcon::Critical, kTitle);
        // No client exists yet here, which finish allows for. Done is therefore emitted before
        // Start returns.
        finish(Outcome::NoAnswer);
        return;
    }
    listFolder_ = tempDir_->path() + QLatin1Char('/');

    client_ = new DownloadClient(this);
    client_->SetRemoteHost(options_.server.host);
    client_->SetRemotePort(options_.server.port);
    client_->SetRemoteFile(UpdateInfoPath());
    client_->SetLocalPath(listFolder_);
    connect(client_, &DownloadClient::DownloadCompleted, this, [this] {
        completed_ = true;
        // Queued, so that endWait, which disconnects and may stop the client, runs from the event
        // loop and not inside the client's own signal. The flag is set at once, so it is already
        // there when endWait reads it.
        QMetaObject::invokeMethod(this, &UpdateCheck::endWait, Qt::QueuedConnection);
    });
    connect(client_, &DownloadClient::Error, this, [this] {
        failed_ = true;
        QMetaObject::invokeMethod(this, &UpdateCheck::endWait, Qt::QueuedConnection);
    });
    // Sets no flag: a connection that closes without a completed download ends the wait early and
    // counts as no answer.
    connect(client_, &DownloadClient::Disconnected, this, [this] {
        QMetaObject::invokeMethod(this, &UpdateCheck::endWait, Qt::QueuedConnection);
    });

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &UpdateCheck::endWait);
    // Must be set before the download starts, as endWait ignores every call made while it is
    // false.
    waiting_ = true;
    timer_->start(options_.waitMilliseconds);
    client_->StartDownload();
}

void UpdateCheck::endWait()
{
    if (!waiting_)
        return;
    // Cleared before anything else, so that a queued call still to come, or one made while a
    // message or the new window is handling events, returns at the top and never touches a client
    // that finish has released.
    waiting_ = false;
    timer_->stop();
    // Disconnected before the stop, so that signals the stop may cause no longer reach this check.
    client_->disconnect(this);
    if (!client_->Finished())
        client_->StopDownload();   // no answer in time

    // Only a list whose download completed without an error counts.
    QString localFile = client_->LocalPath() + DownloadClient::FileNameOf(client_->RemoteFile());
    // Both flags are needed, since an error can arrive after the completion while the queued call
    // is still pending; the list is then discarded.
    if (!completed_ || failed_ || !FileExistsOrLocate(localFile, false)) {
        Ui().Message(QStringLiteral("Could not retrieve update information from the web server"), MsgButtons::OK,
                     MsgIcon::Critical, kTitle);
        finish(Outcome::NoAnswer);
        return;
    }

    QString versionText;
    Outcome outcome = Outcome::NotNewer;
    if (!IsNewerVersionAvailable(localFile, QStringLiteral("TARV"), versionText, options_.running)) {
        Ui().Message(QStringLiteral("There is no newer version available"), MsgButtons::OK, MsgIcon::Information,
                     kTitle);
    } else {
        offerDownload(versionText);
        outcome = Outcome::NewerOffered;
    }
    QFile::remove(localFile);
    finish(outcome);
}

void UpdateCheck::offerDownload(const QString &versionText)
{
    const QString folder = QDir(options_.userFilesFolder).filePath(QStringLiteral("Update")) + QLatin1Char('/');
    auto *window = new frmWebUpdate(options_.windowParent);
    // The guarded pointer becomes null when the window is destroyed, which can happen while events
    // are processed below; the plain pointer may be used after that only if window_ is still set.
    window_ = window;
    QDir().mkpath(folder);

    const AppVersion &v = options_.running;
    window->Label2[0]->setText(options_.server.host);
    window->Label2[1]->setText(SetupArchivePath());
    window->Label2[2]->setText(folder);
    window->Label2[3]->setText(versionText);
    window->Label2[4]->setText(QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
    window->SetRemotePort(options_.server.port);
    // The port appears in the shown address only when it is not 80, for example ":8080" after the
    // host.
    const QString port = options_.server.port == 80 ? QString() : QStringLiteral(":%1").arg(options_.server.port);
    window->lblRemoteFile->setText(QStringLiteral("http://") + options_.server.host + port + SetupArchivePath());

    // The window's activation starts the download.
    window->AutoStartDownload = true;
    window->show();
    window->raise();
    window->activateWindow();
    Ui().ProcessEvents();
    // A desktop may refuse to activate a new window; the download starts all the same.
    if (window_ && !window->WasActivated())
        window->Form_Activate();
    // Switched off once the start has been dealt with, so that a later activation does not start
    // the download again.
    if (window_)
        window->AutoStartDownload = false;
}

void UpdateCheck::finish(Outcome outcome)
{
    if (client_) {
        client_->disconnect(this);
        // Deleted later rather than at once, so the client outlives any of its code still on the
        // call stack.
        client_->deleteLater();
        client_ = nullptr;
    }
    tempDir_.reset();   // removes the check's folder and anything left in it
    outcome_ = outcome;
    done_ = true;
    // Emitted last, when the result is stored and the resources are released, so a receiver can
    // read the final state or schedule the check's deletion.
    emit Done(outcome);
}

void CheckForUpdate(QWidget *mainWindow)
{
    UpdateCheckOptions options;
    options.server = UpdateServerSettings();
    options.running = ProgramVersion();
    options.userFilesFolder = UserFilesFolder();
    options.windowParent = mainWindow;
    auto *check = new UpdateCheck(options, mainWindow);
    // Connected before Start, because Done can be emitted within it. The deferred deletion keeps
    // the object alive until control is back in the event loop; if the main window goes first, it
    // destroys the check as its child.
    QObject::connect(check, &UpdateCheck::Done, check, &QObject::deleteLater);
    check->Start();
}

} // namespace tarv
