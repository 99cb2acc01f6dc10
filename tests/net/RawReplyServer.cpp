/*
 * Serves each loopback connection fixed bytes, for clients that must cope with replies no real
 * server would send. The listener hands each accepted socket to handle, which may first read the
 * request head, then sends m_reply and, if m_endless is set, repeats it in large blocks until
 * sending fails or the listener is stopping. The socket is closed after handle returns. A client
 * that stops reading or disconnects ends the loop through the poll checks in sendAll.
 */
#include "RawReplyServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

RawReplyServer::RawReplyServer(QByteArray reply, QByteArray endless, bool readRequest)
    : m_reply(std::move(reply)), m_endless(std::move(endless)), m_readRequest(readRequest),
      m_listener(std::make_unique<wqivtest::LoopbackListener>("raw reply server", [this](int client) {
          // Closing here rather than in handle covers every early return in handle.
          handle(client);
          close(client);
      }))
{
}

RawReplyServer::~RawReplyServer() = default;

QString RawReplyServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void RawReplyServer::handle(int client)
{
    // Reads only until the blank line that ends an HTTP head. Ten seconds with no data, or end of
    // stream, abandons the connection without sending anything.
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
            // The stopping check lets the destructor end a connection whose client keeps reading
            // the endless stream.
            if (m_listener->stopping() || poll(&p, 1, 10000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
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
    // Fills about 64 KiB per send call. For example, a 1004-byte line gives 65536 / 1004 = 65
    // copies, 65260 bytes. qMax keeps one copy when m_endless is longer than 64 KiB.
    const QByteArray block = m_endless.repeated(qMax<qsizetype>(1, 65536 / m_endless.size()));
    // Ends only when sendAll reports a closed, failing or stopping connection.
    while (sendAll(block)) {
    }
}

} // namespace nettest
