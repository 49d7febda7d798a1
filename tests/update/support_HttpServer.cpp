/*
 * Answers HTTP requests from a table of paths and bodies, inside the event loop of the test's own
 * thread. Each connection feeds serve(), which gathers the request header, records the request and
 * answers it once. A GET answer is sent by a timer that belongs to the socket; while answers are
 * held, these timers wait in a list for Release(), but HEAD answers go out at once.
 */
#include "support_HttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace tarv::test {

HttpServer::HttpServer()
{
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        }
    });
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    server_.listen(QHostAddress::LocalHost, 0);
}

HttpServer::~HttpServer()
{
    server_.close();
}

void HttpServer::serve(QTcpSocket *socket)
{
    // A header may arrive in several reads, so the bytes are kept on the socket until the blank
    // line.
    QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
    socket->setProperty("seen", seen);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> line = seen.left(seen.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(line.value(0));
    const QString path = QString::fromLatin1(line.value(1));
    requests.append(method + QLatin1Char(' ') + path);
    if (silent_)
        return;

    QByteArray head;
    QByteArray body;
    if (files_.contains(path)) {
        body = files_.value(path);
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    } else {
        body = "<html><body>Not Found</body></html>";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    if (method == QLatin1String("HEAD")) {
        socket->write(head);
        socket->disconnectFromHost();
        return;
    }
    // The body goes out in pieces so that the client sees progress.
    auto *timer = new QTimer(socket);
    timer->setInterval(1);
    auto offset = std::make_shared<qsizetype>(0);
    // The chunk size is copied here; a later setChunkSize() does not change this answer.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, head, body, chunk = chunk_, offset] {
        if (*offset == 0)
            socket->write(head);
        socket->write(body.mid(*offset, chunk));
        *offset += chunk;
        if (*offset >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    if (held_)
        waiting_.append(timer);
    else
        timer->start();
}

void HttpServer::Release()
{
    held_ = false;
    // A timer dies with its socket, so an entry is null when the client has gone in the meantime.
    for (const QPointer<QTimer> &timer : std::exchange(waiting_, {}))
        if (timer)
            timer->start();
}

quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace tarv::test
