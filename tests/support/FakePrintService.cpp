#include "FakePrintService.h"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarv::test {

FakePrintService::FakePrintService(Kind kind)
{
    // A port of its own: bound, so nothing else takes it. Without listening the port refuses connections;
    // listening, the system completes them in its backlog, and nothing ever reads or answers.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        (kind == Kind::Silent && ::listen(socket, 16) != 0)) {
        ::close(socket);
        return;
    }
    socket_ = socket;
    address_ = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    cupsSetServer(address_.toUtf8().constData());
}

FakePrintService::~FakePrintService()
{
    cupsSetServer(nullptr);
    Stop();
}

void FakePrintService::Stop()
{
    if (const int socket = socket_.exchange(-1); socket >= 0)
        ::close(socket);
}

} // namespace tarv::test
