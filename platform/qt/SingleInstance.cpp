/*
 * Gives one process per user a local socket at a fixed path and lets later processes send it a
 * one-line request. The sender checks the folder and the peer's user, writes the line and waits
 * for the reply; the listener gathers bytes up to the line break, parses them, emits a signal and
 * then replies. Listening claims the path by binding under a temporary name and hard-linking it to
 * the public one. The device and inode noted then tell the destructor whether the path is still
 * its own. Receiving is driven by Qt signals, so the listening process needs a running event loop.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarv {
namespace {

const QByteArray Prefix = QByteArrayLiteral("TARV/1 ");
const QByteArray Done = QByteArrayLiteral("DONE\n");
// Limits both a line being parsed and an unfinished line being buffered. Percent-encoding turns
// each escaped byte into three, so a path may take up to three times its own length.
constexpr qsizetype MaxMessage = 16384;

// The folder must belong to this user and be closed to everybody else.
bool FolderIsPrivate(const QString &folder)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test below.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    // The mask covers the group and other bits: mode 0700 passes, while 0750 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString RuntimeFolder()
{
    // XDG_RUNTIME_DIR (Qt makes sure it is the user's own, mode 0700), else a private folder of our own.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The results of these steps are not looked at here. Listen() and send() test the folder with
    // FolderIsPrivate() before they use it.
    if (folder.isEmpty()) {
        folder = QDir::tempPath() + QStringLiteral("/tarv-") + QString::number(::geteuid());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

} // namespace

bool PeerIsSameUser(QLocalSocket *socket)
{
    if (!socket)
        return false;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return false;
    // The kernel supplies these credentials, so they do not depend on anything the peer sends. A
    // failed query counts as a different user.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance()
{
    // Without a server nothing was published, since Listen() sets published_ only once server_ is
    // listening.
    if (!server_)
        return;
    // The published path is removed only while it is still this instance's own socket.
    if (published_) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(SocketPath());
        if (::lstat(path.constData(), &st) == 0 && st.st_dev == published_->first && st.st_ino == published_->second)
            ::unlink(path.constData());
    }
    server_->close();
}

QString SingleInstance::SocketPath() const
{
    return RuntimeFolder() + QLatin1Char('/') + key_ + QStringLiteral("-instance");
}

QByteArray SingleInstance::OpenMessage(const QString &absolutePath)
{
    // "/tmp/a b" becomes "TARV/1 OPEN %2Ftmp%2Fa%20b\n". A line break inside a path is escaped
    // too, so it cannot end the message early.
    return Prefix + "OPEN " + QUrl::toPercentEncoding(absolutePath) + '\n';
}

QByteArray SingleInstance::ActivateMessage() { return Prefix + "ACTIVATE\n"; }

SingleInstance::Request SingleInstance::ParseMessage(const QByteArray &line, QString *path)
{
    if (line.size() > MaxMessage || !line.endsWith('\n') || !line.startsWith(Prefix))
        return Request::Invalid;
    // Cuts off the 7-byte prefix and the final line break: "TARV/1 ACTIVATE\n" has 16 bytes, which
    // leaves the 8 of "ACTIVATE".
    const QByteArray body = line.mid(Prefix.size(), line.size() - Prefix.size() - 1);
    if (body.contains('\n') || body.contains('\r'))
        return Request::Invalid;
    if (body == "ACTIVATE")
        return Request::Activate;
    if (!body.startsWith("OPEN "))
        return Request::Invalid;
    const QByteArray encoded = body.mid(5);
    // Percent-encoding leaves only unreserved characters and '%' escapes.
    for (char c : encoded)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%'))
            return Request::Invalid;
    const QByteArray raw = QByteArray::fromPercentEncoding(encoded);
    // "%00" passes the character check above but decodes to a zero byte, which would end the path
    // early in system calls.
    if (raw.isEmpty() || raw.contains('\0'))
        return Request::Invalid;
    // fromUtf8 replaces bad bytes instead of failing, so only the way back shows them: "%FF"
    // becomes the replacement character, which encodes to three other bytes.
    const QString decoded = QString::fromUtf8(raw);
    if (decoded.toUtf8() != raw)  // not valid UTF-8
        return Request::Invalid;
    if (path)
        *path = decoded;
    return Request::Open;
}

bool SingleInstance::OtherInstanceRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    // A socket file that no process listens on refuses the connection, so a leftover counts as not
    // running.
    if (!socket.waitForConnected(1000))
        return false;
    const bool ours = PeerIsSameUser(&socket);
    socket.abort();
    return ours;
}

bool SingleInstance::send(const QByteArray &message, int timeoutMs) const
{
    if (!FolderIsPrivate(QFileInfo(SocketPath()).path()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(2000) || !PeerIsSameUser(&socket))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(2000))
        return false;
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.endsWith('\n') && reply.size() < 64) {
        // timeoutMs covers only the wait for the reply; connecting and writing have up to 2 s each
        // of their own. With 10000 given and 3000 elapsed, the next wait lasts at most 7000.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            break;
        reply += socket.readAll();
    }
    socket.abort();
    // False after a timeout does not mean that the request was dropped; the other instance may
    // still be handling it.
    return reply == Done;
}

bool SingleInstance::SendOpen(const QString &path, int timeoutMs) const
{
    QString absolute = path;
    // The listener has a current folder of its own, so a relative name must be resolved on this
    // side.
    if (QFileInfo(path).isRelative() && QFileInfo(path).isFile())
        absolute = QFileInfo(path).absoluteFilePath();
    return send(OpenMessage(absolute), timeoutMs);
}

bool SingleInstance::SendActivate(int timeoutMs) const { return send(ActivateMessage(), timeoutMs); }

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

namespace {

// A listening socket bound under a name of its own in the folder, not yet published.
struct BoundSocket {
    // -1 marks failure. Otherwise the caller must close the descriptor or hand it on.
    int fd = -1;
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
};

BoundSocket BindPrivateSocket(const QString &folder, const QString &key)
{
    BoundSocket bound;
    bound.name = QFile::encodeName(folder + QLatin1Char('/') + key + QStringLiteral("-instance.")
                                   + QString::number(::getpid()) + QLatin1Char('.')
                                   + QString::number(QRandomGenerator::global()->generate()));
    struct sockaddr_un address {};
    // ">=" keeps one byte for the terminating zero, which the zeroed structure already holds.
    if (bound.name.size() >= qsizetype(sizeof address.sun_path))
        return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bound.name.constData(), size_t(bound.name.size()));
    bound.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bound.fd < 0)
        return {};
    if (::bind(bound.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(bound.fd);
        return {};
    }
    struct stat st {};
    // The mode is narrowed before listen(), so nobody can connect while the wider mode is in
    // force. A hard link shares the inode, so the values read here also identify the published
    // path.
    if (::chmod(bound.name.constData(), S_IRUSR | S_IWUSR) != 0 || ::lstat(bound.name.constData(), &st) != 0
        || ::listen(bound.fd, 16) != 0) {
        ::unlink(bound.name.constData());
        ::close(bound.fd);
        return {};
    }
    bound.device = st.st_dev;
    bound.inode = st.st_ino;
    return bound;
}

} // namespace

bool SingleInstance::Listen()
{
    if (IsListening())
        return true;
    const QString path = SocketPath();
    const QString folder = QFileInfo(path).path();
    if (!FolderIsPrivate(folder))
        return false;
    const QByteArray published = QFile::encodeName(path);
    // Two tries: the second after a socket left behind by an instance that ended without closing it
    // was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        BoundSocket bound = BindPrivateSocket(folder, key_);
        if (bound.fd < 0)
            return false;
        // Publishing by a hard link never replaces a path that is there already, so a running
        // instance keeps its socket whatever a later start does.
        const bool linked = ::link(bound.name.constData(), published.constData()) == 0;
        // Saved at once, because the unlink that follows may change errno.
        const int linkError = errno;
        ::unlink(bound.name.constData());
        if (linked) {
            if (!server_) {
                server_ = new QLocalServer(this);
                connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
            }
            // From here the server works on the descriptor bound above, reached through the
            // published name alone, since the temporary one is already gone.
            if (server_->listen(qintptr(bound.fd))) {
                published_ = {bound.device, bound.inode};
                return true;
            }
            ::unlink(published.constData());
            ::close(bound.fd);
            return false;
        }
        ::close(bound.fd);
        // Another try helps only when the path is taken and nobody of this user answers there.
        if (linkError != EEXIST || OtherInstanceRunning())
            return false;
        struct stat st {};
        // Only a socket of this user is removed; a regular file, a link or another user's entry
        // stays and Listen() gives up.
        if (::lstat(published.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        ::unlink(published.constData());
    }
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { handle(socket); });
        // Bytes that came in before readyRead was connected raise no further signal, so they are
        // handled here.
        if (socket->bytesAvailable() > 0)
            handle(socket);
    }
}

void SingleInstance::handle(QLocalSocket *socket)
{
    // A line may arrive in pieces. The part so far is kept as a property of the socket, so each
    // connection has its own buffer and it goes away with the socket.
    QByteArray buffer = socket->property("tarvBuffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > MaxMessage)
            socket->abort();
        else
            socket->setProperty("tarvBuffer", buffer);
        return;
    }
    socket->setProperty("tarvBuffer", QByteArray());
    // One message per connection: anything after the first line is ignored.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QString path;
    const Request request = ParseMessage(buffer.left(end + 1), &path);
    // A slot may run an event loop in which the peer disconnects and the socket is deleted; the
    // guard is then null and no reply is tried.
    QPointer<QLocalSocket> guard(socket);
    if (request == Request::Open) {
        const QFileInfo info(path);
        if (info.isAbsolute() && info.isFile())
            emit OpenRequested(info.absoluteFilePath());
    } else if (request == Request::Activate) {
        emit ActivateRequested();
    }
    // The reply follows the signal, so a sender also waits for the slots that run directly.
    if (guard && guard->state() == QLocalSocket::ConnectedState) {
        guard->write(request == Request::Invalid ? QByteArrayLiteral("REFUSED\n") : Done);
        guard->flush();
        // Closes only after pending bytes are written, so the reply is not cut off.
        guard->disconnectFromServer();
    }
}

} // namespace tarv
