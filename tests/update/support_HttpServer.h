#pragma once
// A small HTTP server for the update tests, listening on 127.0.0.1 on a free port.
// It answers GET and HEAD for the paths it was given and 404 for others; in silent mode it
// accepts connections and never answers.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

namespace tarv::test {

class HttpServer {
public:
    HttpServer();
    ~HttpServer();

    quint16 port() const { return server_.serverPort(); }
    void setFile(const QString &path, const QByteArray &body) { files_[path] = body; }
    void setSilent(bool silent) { silent_ = silent; }
    // Bodies are sent in pieces of this size, one per turn of the event loop.
    void setChunkSize(int bytes) { chunk_ = bytes; }
    // While held, the answers wait until Release() sends them.
    void Hold() { held_ = true; }
    void Release();

    // "GET /download/update.txt", ... in the order received.
    QStringList requests;

private:
    void serve(QTcpSocket *socket);

    QTcpServer server_;
    QHash<QString, QByteArray> files_;
    bool silent_ = false;
    int chunk_ = 64 * 1024;
    bool held_ = false;
    QList<QPointer<QTimer>> waiting_;
};

// A port on 127.0.0.1 on which nothing listens.
quint16 ClosedPort();

} // namespace tarv::test
