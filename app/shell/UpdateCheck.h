#pragma once
// Help "Check for update": fetches the list of current versions from the update server, compares
// the program's line with the running version and, when a newer version is offered, opens the
// download window. Nothing downloaded is ever run.
//
// Each check is its own object with its own download component, its own private temporary folder
// for the list and its own time limit, so a second check started while one waits cannot disturb
// it. The list counts only when its download completed without an error.

#include "common/AppVersion.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTemporaryDir;
class QTimer;
class QWidget;

namespace tarv {

class DownloadClient;
class frmWebUpdate;

// Address of the update server: per-user settings of "TARV" (the same store as the recent files),
// section "Update", names "Host" and "Port" (default 80).
struct UpdateServer {
    QString host;
    int port = 80;
};
UpdateServer UpdateServerSettings();
// The host used until the settings name one.
QString DefaultUpdateHost();

// Paths on the update server.
inline QString UpdateInfoPath() { return QStringLiteral("/download/update.txt"); }
inline QString SetupArchivePath() { return QStringLiteral("/download/tarv_setup.zip"); }

// Reads the list file: true when the first line of productName (any letter case) offers a version
// newer than running, major, then minor, then revision compared (as single-precision numbers).
// Each line is "name,major.minor.revision", optionally followed by one character that is neither a
// digit nor "." (the list the server writes ends each line with one), then the line end.
// versionText receives the offered version as "1.0.34"; a version of one part ("2") reads as 2.0.0.
// A missing file, a list without the product's line or a version whose first three parts are not
// all numbers gives false.
bool IsNewerVersionAvailable(const QString &filePath, const QString &productName, QString &versionText,
                             const AppVersion &running);

struct UpdateCheckOptions {
    UpdateServer server;
    AppVersion running{};
    QString userFilesFolder;          // downloads go to its "Update" folder
    int waitMilliseconds = 120000;    // how long the list may take
    QWidget *windowParent = nullptr;  // owner of the download window
};

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome { NoAnswer, NotNewer, NewerOffered };
    Q_ENUM(Outcome)

    explicit UpdateCheck(UpdateCheckOptions options, QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check and returns at once; Done follows once the answer was shown.
    void Start();
    bool IsDone() const { return done_; }
    Outcome Result() const { return outcome_; }
    // The download window this check opened, while it is open.
    frmWebUpdate *DownloadWindow() const { return window_; }
    // The folder the check's list was downloaded into (removed when the check ends).
    QString ListFolder() const { return listFolder_; }

signals:
    void Done(tarv::UpdateCheck::Outcome outcome);

private:
    void endWait();
    void finish(Outcome outcome);
    void offerDownload(const QString &versionText);

    UpdateCheckOptions options_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    DownloadClient *client_ = nullptr;
    QTimer *timer_ = nullptr;
    QPointer<frmWebUpdate> window_;
    QString listFolder_;
    bool completed_ = false;
    bool failed_ = false;
    bool waiting_ = false;
    bool done_ = false;
    Outcome outcome_ = Outcome::NoAnswer;
};

// The Help menu's "Check for update": starts a check with the settings' server and the running
// version and returns at once; the check removes itself when it is done.
// Downloads go to the "Update" folder of the user files folder.
void CheckForUpdate(QWidget *mainWindow);

} // namespace tarv
