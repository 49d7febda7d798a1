/*
 * Fetches one file over HTTP into a local folder and tells its progress through signals.
 * StartDownload checks the settings and sends a GET; the reply's signals then drive onMetaData,
 * which opens the target, onReadyRead, which writes the data, and onFinished, which commits it or
 * reports a failure. The stages share reply_ and file_: a null reply_ tells a later stage that the
 * transfer has already been ended. The number in transfer_ lets queued calls notice that they
 * belong to an earlier start. GetFileInfo asks for the length alone with a HEAD request on a
 * separate reply.
 */
#include "DownloadClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace tarv {
namespace {

const QString kSource = QStringLiteral("DownloadClient");

// A reply that got no HTTP answer, such as a refused connection, has no status attribute and
// counts as false.
bool Is2xx(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

} // namespace

DownloadClient::DownloadClient(QObject *parent)
    : QObject(parent), network_(new QNetworkAccessManager(this))
{
}

DownloadClient::~DownloadClient()
{
    // Both replies are disconnected before they are aborted, because abort() emits finished at
    // once and would call back into an object being destroyed.
    dropReply();
    if (infoReply_) {
        infoReply_->disconnect(this);
        infoReply_->abort();
        infoReply_->deleteLater();
    }
}

QString DownloadClient::FileNameOf(const QString &remotePath)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name comes back whole;
    // "a/b\c.txt" gives "c.txt", and "docs/" gives an empty name.
    const qsizetype cut = std::max(remotePath.lastIndexOf(QLatin1Char('/')), remotePath.lastIndexOf(QLatin1Char('\\')));
    return remotePath.mid(cut + 1);
}

QString DownloadClient::LocalFile() const
{
    QString folder = localPath_;
    // "/tmp" and "/tmp/" both lead to "/tmp/b.txt" for the remote file "a/b.txt"; the remote
    // folders are not recreated.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + FileNameOf(remoteFile_);
}

QString DownloadClient::url(QString *problem) const
{
    if (remoteHost_.trimmed().isEmpty()) {
        *problem = QStringLiteral("No server name was given");
        return {};
    }
    if (remotePort_ < 1 || remotePort_ > 65535) {
        *problem = QStringLiteral("The server port %1 is not valid").arg(remotePort_);
        return {};
    }
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    // Strict mode refuses a malformed name instead of repairing it, which leaves the host empty
    // for the check below.
    u.setHost(remoteHost_.trimmed(), QUrl::StrictMode);
    u.setPort(remotePort_);
    // setPath takes the text as decoded, so a "?" or "#" in the remote name is encoded as part of
    // the path and starts no query or fragment.
    u.setPath(remoteFile_.startsWith(QLatin1Char('/')) ? remoteFile_ : QLatin1Char('/') + remoteFile_);
    if (!u.isValid() || u.host().isEmpty()) {
        *problem = QStringLiteral("The server name '%1' is not valid").arg(remoteHost_);
        return {};
    }
    return u.toString(QUrl::FullyEncoded);
}

void DownloadClient::StartDownload()
{
    dropReply();
    const quint64 id = ++transfer_;
    finished_ = false;
    started_ = false;
    // Stays -1 unless an answer carries a Content-Length.
    fileLength_ = -1;

    QString problem;
    const QString address = url(&problem);
    const QString name = FileNameOf(remoteFile_);
    // The last part of the remote path becomes the local file's name, so a path ending in a slash,
    // "." or ".." gives nothing that could be written.
    if (problem.isEmpty() && (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")))
        problem = QStringLiteral("The remote path '%1' names no file").arg(remoteFile_);
    if (problem.isEmpty() && localPath_.isEmpty())
        problem = QStringLiteral("No local folder was given");
    if (!problem.isEmpty()) {
        // Reported like every other event: after StartDownload has returned.
        QMetaObject::invokeMethod(this, [this, id, problem] {
            if (id == transfer_ && !finished_)
                fail(QNetworkReply::ProtocolUnknownError, problem);
        }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TARV"));
    // Queued before the request starts: the network layer's own thread may post its first event (the
    // request sent) as soon as get() has begun, and the stages must come in their order.
    QMetaObject::invokeMethod(this, [this, id] {
        if (id == transfer_ && reply_)
            emit ContactingServer();
    }, Qt::QueuedConnection);
    reply_ = network_->get(request);

    QNetworkReply *r = reply_;
    connect(r, &QNetworkReply::requestSent, this, [this, id] {
        // Once the target is open these stages are over, so a late or repeated signal must not
        // announce them again.
        if (id != transfer_ || started_)
            return;
        emit Connected();
        emit SendingServerRequest();
        emit SendCompleted();
    });
    connect(r, &QNetworkReply::metaDataChanged, this, &DownloadClient::onMetaData);
    connect(r, &QNetworkReply::readyRead, this, &DownloadClient::onReadyRead);
    connect(r, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!file_ || !reply_)
            return;
        // The second value is what remains: 300 of 1000 bytes gives 300 and 700. Qt passes -1 for
        // an unknown total, which is reported as 0 remaining.
        emit DownloadProgress(received, total >= 0 ? std::max<qint64>(0, total - received) : 0);
    });
    connect(r, &QNetworkReply::finished, this, &DownloadClient::onFinished);
}

void DownloadClient::onMetaData()
{
    // May be called more than once for a reply: an open file_ makes further calls do nothing. An
    // answer outside 2xx opens no file, so its error page is never written to the target.
    if (!reply_ || file_ || !Is2xx(reply_))
        return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        fileLength_ = length.toLongLong();
    // QSaveFile writes to a temporary file, so a file already at the target stays untouched until
    // commit().
    file_ = std::make_unique<QSaveFile>(LocalFile());
    if (!file_->open(QIODevice::WriteOnly)) {
        // Read before the reset, which destroys the object holding the text.
        const QString why = file_->errorString();
        file_.reset();
        dropReply();
        fail(QNetworkReply::UnknownContentError,
             QStringLiteral("Could not write '%1': %2").arg(LocalFile(), why));
        return;
    }
    started_ = true;
    emit DownloadStarted();
}

void DownloadClient::onReadyRead()
{
    if (!reply_ || !file_)
        return;
    const QByteArray data = reply_->readAll();
    if (file_->write(data) != data.size()) {
        const QString why = file_->errorString();
        file_.reset();
        dropReply();
        fail(QNetworkReply::UnknownContentError,
             QStringLiteral("Could not write '%1': %2").arg(LocalFile(), why));
    }
}

void DownloadClient::onFinished()
{
    QNetworkReply *r = reply_;
    if (!r)
        return;
    // Catches up on whatever the earlier signals left undone. Either call can fail, and then it
    // has dropped the reply and emitted Error itself, hence the check of reply_ after each.
    if (r->error() == QNetworkReply::NoError && Is2xx(r)) {
        if (!file_)
            onMetaData();   // an empty answer may come without a separate header event
        if (!reply_)
            return;         // opening the file failed and was reported
        onReadyRead();
        if (!reply_)
            return;
    }
    // Everything needed from the reply is copied out before dropReply, and the file is moved to a
    // local, which discards the uncommitted data on the early returns below.
    const QNetworkReply::NetworkError error = r->error();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString errorText = r->errorString();
    std::unique_ptr<QSaveFile> file = std::move(file_);
    dropReply();

    if (error != QNetworkReply::NoError) {
        // An HTTP failure is reported by its status, such as 404; a connection that breaks during
        // a 200 answer is reported by Qt's own error number.
        fail(status >= 400 ? status : qint64(error), errorText);
        return;
    }
    if (!file) {
        fail(status, reason.isEmpty() ? QStringLiteral("The server answered with status %1").arg(status) : reason);
        return;
    }
    if (!file->commit()) {
        fail(QNetworkReply::UnknownContentError,
             QStringLiteral("Could not write '%1': %2").arg(LocalFile(), file->errorString()));
        return;
    }
    finished_ = true;
    emit DownloadCompleted();
}

void DownloadClient::fail(qint64 number, const QString &description)
{
    file_.reset();   // an uncommitted save file removes its temporary file
    // Set before the signal, so that a slot which starts another download does not have its fresh
    // state overwritten afterwards.
    finished_ = true;
    emit Error(number, kSource, description);
}

void DownloadClient::dropReply()
{
    if (!reply_)
        return;
    QNetworkReply *r = reply_;
    // Cleared and disconnected before abort(), which emits finished synchronously and would
    // otherwise run onFinished for a transfer given up. deleteLater is needed because this may run
    // inside one of the reply's own signals.
    reply_ = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
}

void DownloadClient::StopDownload()
{
    if (!reply_)
        return;
    // Makes a ContactingServer call that is still queued find a stale number and stay silent.
    ++transfer_;
    dropReply();
    file_.reset();
    finished_ = true;
    emit Disconnected();
}

void DownloadClient::GetFileInfo()
{
    if (infoReply_) {
        infoReply_->disconnect(this);
        infoReply_->abort();
        infoReply_->deleteLater();
    }
    QString problem;
    const QString address = url(&problem);
    // Failures here are silent: an unusable address, a network error, a status outside 2xx or a
    // missing length emits nothing, and fileLength_ keeps its value.
    if (!problem.isEmpty())
        return;
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TARV"));
    infoReply_ = network_->head(request);
    QNetworkReply *r = infoReply_;
    connect(r, &QNetworkReply::finished, this, [this, r] {
        if (infoReply_ == r)
            infoReply_ = nullptr;
        r->deleteLater();
        if (r->error() != QNetworkReply::NoError || !Is2xx(r))
            return;
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        fileLength_ = length.toLongLong();
        emit FileInfoRetrieved();
    });
}

} // namespace tarv
