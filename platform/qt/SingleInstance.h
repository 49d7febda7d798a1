#pragma once
// Keeps the program to one running instance per user. The first instance listens on a local socket
// in a directory only its user can enter; a later start of the same user hands its scenario path over
// (or asks the running instance to come to the front) and ends.
//
// Only one instance owns the socket path: a further instance that the user allowed to run does not
// listen, and only the owner removes the path when it ends. A socket left by an instance that was
// killed answers nobody and is replaced by the next instance that listens.
//
// Messages have one fixed form, a single line:
//   "TARV/1 OPEN <path, UTF-8, percent-encoded>\n"  or  "TARV/1 ACTIVATE\n"
// and are answered "DONE\n" once handled. The listener accepts only peers of its own user and only an
// absolute path that names an existing regular file.

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace tarv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the program's instance name ("TARV").
    explicit SingleInstance(const QString &key = QStringLiteral("TARV"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket path: <runtime folder of the user>/<key>-instance.
    QString SocketPath() const;
    // True when an instance of this user answers on the socket.
    bool OtherInstanceRunning() const;
    // Hands a path to the running instance and waits until it has handled it (up to timeoutMs).
    // A relative path is made absolute against the current folder first.
    bool SendOpen(const QString &path, int timeoutMs = 60000) const;
    // Asks the running instance to bring its main window to the front.
    bool SendActivate(int timeoutMs = 10000) const;
    // Starts accepting hand-offs. False when another instance owns the socket path or the socket
    // cannot be made safely.
    bool Listen();
    bool IsListening() const;

    // The fixed message forms (exposed for tests).
    static QByteArray OpenMessage(const QString &absolutePath);
    static QByteArray ActivateMessage();
    enum class Request { Invalid, Open, Activate };
    // Parses one message; for Open, path receives the decoded path. Checks the form only.
    static Request ParseMessage(const QByteArray &line, QString *path);

signals:
    // A valid hand-off: an existing regular file named by an absolute path.
    void OpenRequested(const QString &path);
    void ActivateRequested();

private:
    void onNewConnection();
    void handle(QLocalSocket *socket);
    bool send(const QByteArray &message, int timeoutMs) const;

    QString key_;
    QLocalServer *server_ = nullptr;
    // Device and inode of the socket this instance published at the path.
    std::optional<std::pair<dev_t, ino_t>> published_;
};

// True when the peer on the other end of a connected local socket runs as this process's user.
bool PeerIsSameUser(QLocalSocket *socket);

} // namespace tarv
