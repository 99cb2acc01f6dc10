/*
 * Serves each loopback connection: the listener hands the client socket to handle and closes it
 * afterwards; handle reads one request, records it under m_mutex, asks the handler for the reply
 * and writes it whole, while requests returns a copy taken under the same mutex.
 */
#include "FakeHttpServer.h"

#include <poll.h>
#include <unistd.h>

namespace nettest {

QByteArray FakeRequest::header(const QByteArray &name) const
{
    return wqivtest::headerValue(headers, name);
}

QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &contentType,
                        const QByteArray &body)
{
    // Content-Length is counted from the body, and Connection: close matches the server closing
    // every socket after one reply.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: "
         + contentType + "\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\nConnection: close\r\n\r\n" + body;
}

FakeHttpServer::FakeHttpServer(Handler handler)
    : m_handler(std::move(handler)),
      m_listener(std::make_unique<wqivtest::LoopbackListener>("fake HTTP server", [this](int client) {
          handle(client);
          close(client);
      }))
{
}

FakeHttpServer::~FakeHttpServer() = default;

QList<FakeRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeHttpServer::handle(int client)
{
    FakeRequest r;
    // Each read waits at most 10 s; a timeout, a read error or end of stream stops reading, and an
    // incomplete request is neither recorded nor answered.
    const bool complete = wqivtest::readHttpRequest(
        [client](QByteArray &data) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return false;
            char buf[65536];
            const ssize_t n = read(client, buf, sizeof buf);
            if (n <= 0)
                return false;
            data.append(buf, n);
            return true;
        },
        r);
    if (!complete)
        return;
    {
        // Recorded before the handler runs, so the request is logged even if writing the reply
        // fails.
        std::lock_guard lock(m_mutex);
        m_requests.append(r);
    }
    const QByteArray reply = m_handler(r);
    // write may send less than asked, so the loop resumes from sent until everything is out or a
    // write fails.
    for (qsizetype sent = 0; sent < reply.size();) {
        const ssize_t n = write(client, reply.constData() + sent, size_t(reply.size() - sent));
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace nettest
