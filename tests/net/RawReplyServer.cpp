#include "RawReplyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

RawReplyServer::RawReplyServer(QByteArray reply, QByteArray endless, bool readRequest)
    : m_reply(std::move(reply)), m_endless(std::move(endless)), m_readRequest(readRequest)
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("raw reply server: cannot listen on loopback");
    m_port = ntohs(a.sin_port);
    // Returns once the thread waits for connections: a test may fork right after, and a thread
    // still starting could hold a lock the child then waits on for ever.
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    m_thread = std::thread([this, &ready] { serve(&ready); });
    started.wait();
}

RawReplyServer::~RawReplyServer()
{
    (void)!write(m_stop[1], "x", 1);
    m_thread.join();
    close(m_listen);
    close(m_stop[0]);
    close(m_stop[1]);
}

QString RawReplyServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool RawReplyServer::stopping() const
{
    pollfd p{m_stop[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void RawReplyServer::serve(std::promise<void> *ready)
{
    ready->set_value();
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                handle(client);
                close(client);
            }
        }
    }
}

void RawReplyServer::handle(int client)
{
    if (m_readRequest) {
        QByteArray head;
        while (!head.contains("\r\n\r\n")) {
            pollfd p{client, POLLIN, 0};
            char buf[4096];
            if (poll(&p, 1, 10000) <= 0)
                return;
            const ssize_t n = read(client, buf, sizeof buf);
            if (n <= 0)
                return;
            head.append(buf, n);
        }
    }
    // Sent in pieces, each after the client can take more, so that a client that stopped
    // reading or went away ends the loop (MSG_NOSIGNAL: a closed socket is an error, no signal).
    auto sendAll = [&](const QByteArray &bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            pollfd p{client, POLLOUT, 0};
            if (stopping() || poll(&p, 1, 10000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            const ssize_t n = send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    };
    if (!sendAll(m_reply) || m_endless.isEmpty())
        return;
    const QByteArray block = m_endless.repeated(qMax<qsizetype>(1, 65536 / m_endless.size()));
    while (sendAll(block)) {
    }
}

} // namespace nettest
