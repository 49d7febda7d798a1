#pragma once
// HTTP download with events: fetches one file from a web server into a local folder under the
// file's own name and reports each stage of the transfer as a signal on the caller's thread.
//
// Stages as reported here:
//   StartDownload            -> ContactingServer (queued: StartDownload returns at once)
//   request sent             -> Connected, SendingServerRequest, SendCompleted
//   answer 2xx begins        -> DownloadStarted
//   data arrives             -> DownloadProgress(received, remaining)
//   file written whole       -> DownloadCompleted
//   any failure              -> Error(number, source, description); nothing is left on disk
//   StopDownload (running)   -> Disconnected
// The network layer reports no separate moment for the connection, so Connected comes with the
// request. A GET has no body, so SendProgress is only declared for completeness of the events.
// The file is written to a temporary file beside its target and renamed when the transfer ended
// without an error, so a failed or stopped transfer never leaves a partial or stale file.
// GetFileInfo asks for the file's length with a HEAD request; it changes no stage, and a failed
// request only leaves the length unknown (FileInfoRetrieved is not raised).

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
#include <QNetworkReply>
class QSaveFile;

namespace tarv {

class DownloadClient : public QObject {
    Q_OBJECT
public:
    explicit DownloadClient(QObject *parent = nullptr);
    ~DownloadClient() override;

    QString RemoteHost() const { return remoteHost_; }
    void SetRemoteHost(const QString &host) { remoteHost_ = host; }
    int RemotePort() const { return remotePort_; }
    void SetRemotePort(int port) { remotePort_ = port; }
    // Path of the file on the server, such as "/download/update.txt".
    QString RemoteFile() const { return remoteFile_; }
    void SetRemoteFile(const QString &path) { remoteFile_ = path; }
    // Local folder, ending with a separator; the file keeps its remote name.
    QString LocalPath() const { return localPath_; }
    void SetLocalPath(const QString &folder) { localPath_ = folder; }

    // True once the last started transfer has ended (completed, failed or stopped).
    bool Finished() const { return finished_; }
    // True while a transfer started by StartDownload runs.
    bool Busy() const { return reply_ != nullptr; }

    // Starts the transfer of RemoteFile into LocalPath and returns at once.
    void StartDownload();
    // Stops a running transfer (Disconnected); nothing when none runs.
    void StopDownload();
    // Asks the server for the remote file's length (FileInfoRetrieved).
    void GetFileInfo();
    // The remote file's length in bytes, -1 while unknown.
    qint64 FileLength() const { return fileLength_; }
    // The file-name part of a remote path ("/download/update.txt" -> "update.txt").
    static QString FileNameOf(const QString &remotePath);
    // Where a download of the current settings is saved.
    QString LocalFile() const;

signals:
    void ContactingServer();
    void Connected();
    void SendingServerRequest();
    void SendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void SendCompleted();
    void DownloadStarted();
    void DownloadProgress(qint64 bytesReceived, qint64 bytesRemaining);
    void DownloadCompleted();
    void FileInfoRetrieved();
    void Error(qint64 errNumber, const QString &source, const QString &description);
    void Disconnected();

private:
    QString url(QString *problem) const;
    void fail(qint64 number, const QString &description);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void dropReply();

    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QPointer<QNetworkReply> infoReply_;
    std::unique_ptr<QSaveFile> file_;
    QString remoteHost_;
    int remotePort_ = 80;
    QString remoteFile_;
    QString localPath_;
    bool finished_ = false;
    bool started_ = false;
    quint64 transfer_ = 0;   // counts transfers, so queued events of a stopped one are dropped
    qint64 fileLength_ = -1;
};

} // namespace tarv
