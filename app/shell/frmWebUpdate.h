#pragma once
// "TARV WebUpdate": downloads the setup archive into the download folder, shows each stage of the
// transfer, reports where the file was saved and opens that folder. The archive is only stored;
// it is never unpacked or started.

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarv {

class DownloadClient;

class frmWebUpdate : public QWidget {
    Q_OBJECT
public:
    // The window's load. It deletes itself when it is closed (Return).
    explicit frmWebUpdate(QWidget *parent = nullptr);
    ~frmWebUpdate() override;

    // Inputs set by the update check: 0 server host, 1 remote path of the archive,
    // 2 download folder (with final separator), 3 offered version, 4 running version.
    std::array<QLabel *, 5> Label2{};
    void SetRemotePort(int port) { remotePort_ = port; }
    // Set by the check while it shows the window: the activation then starts the download.
    bool AutoStartDownload = false;

    QLabel *Label3 = nullptr;
    QLabel *lblRemoteFile = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblFileLength = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *cmdGetInfo = nullptr;

    // Each time the window becomes active.
    void Form_Activate();
    bool WasActivated() const { return activated_; }
    void cmdStart_Click();
    void cmdCancel_Click();
    void Command1_Click();
    void cmdGetInfo_Click();

    bool Downloading() const { return blnDownloading; }
    DownloadClient *Download() const { return mobjDownload; }

    // bytes / 1024 as "#,##0.00" followed by " Kb".
    static QString FormatKilobytes(qint64 bytes);
    // "Downloading Data..." with the kilobytes received, the total and the share done.
    static QString DownloadProgressText(qint64 received, qint64 remaining);

protected:
    void changeEvent(QEvent *event) override;

private:
    void ShowStatus(const QString &text);
    void mobjDownload_DownloadCompleted();
    void mobjDownload_Error(qint64 number, const QString &source, const QString &description);
    void mobjDownload_Disconnected();

    DownloadClient *mobjDownload = nullptr;
    bool blnDownloading = false;
    bool activated_ = false;
    int remotePort_ = 80;
};

} // namespace tarv
