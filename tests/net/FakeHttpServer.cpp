#include "FakeHttpServer.h"

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

QByteArray FakeRequest::header(const QByteArray &name) const
{
    return wqivtest::headerValue(headers, name);
}

QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &contentType,
                        const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: "
         + contentType + "\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\nConnection: close\r\n\r\n" + body;
}

FakeHttpServer::FakeHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0
        || getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0
        || pipe(m_stop) != 0)
        throw std::runtime_error("fake HTTP server: cannot listen on loopback");
    m_port = ntohs(a.sin_port);
    // Returns once the thread waits for connections: a test may fork right after, and a thread
    // still starting could hold a lock the child then waits on for ever.
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    m_thread = std::thread([this, &ready] {
        ready.set_value();
        serve();
    });
    started.wait();
}

FakeHttpServer::~FakeHttpServer()
{
    (void)!write(m_stop[1], "x", 1);
    m_thread.join();
    close(m_listen);
    close(m_stop[0]);
    close(m_stop[1]);
}

QList<FakeRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeHttpServer::serve()
{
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

void FakeHttpServer::handle(int client)
{
    FakeRequest r;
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
        std::lock_guard lock(m_mutex);
        m_requests.append(r);
    }
    const QByteArray reply = m_handler(r);
    for (qsizetype sent = 0; sent < reply.size();) {
        const ssize_t n = write(client, reply.constData() + sent, size_t(reply.size() - sent));
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace nettest
