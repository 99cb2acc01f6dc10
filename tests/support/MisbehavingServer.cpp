/*
 * Opens a listening socket on a free loopback port and misbehaves on it in the way chosen at
 * construction. For Silent and Garbage a thread runs serve(), which polls the listener, the read
 * end of a stop pipe and every open connection. For Full no thread runs: the constructor's own
 * unaccepted connections keep the queue full. The destructor writes to the pipe to end serve(),
 * joins the thread, then closes every descriptor.
 */
#include "MisbehavingServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace wqivtest {

MisbehavingServer::MisbehavingServer(Misbehaviour how) : m_how(how)
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address is zeroed, so its port is 0 and bind picks a free port; getsockname then reads
    // that port back into a.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listen, how == Misbehaviour::Full ? 0 : 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 ||
        pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("misbehaving server: cannot listen on loopback");
    m_port = ntohs(a.sin_port);
    if (how == Misbehaviour::Full) {
        // Never accepted: a few connections of its own fill the queue; later ones get no answer.
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, so a connect into an already full queue returns at once instead of
            // stalling the constructor.
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            (void)!connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
            m_open.push_back(c);
        }
        return;
    }
    m_thread = std::thread([this] { serve(); });
}

MisbehavingServer::~MisbehavingServer()
{
    (void)!write(m_stop[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_open)
        close(fd);
    close(m_listen);
    close(m_stop[0]);
    close(m_stop[1]);
}

void MisbehavingServer::serve()
{
    // Not a greeting, status line or TLS record of any protocol the clients speak.
    static const char garbage[] = "\x01\x02 garbage \xff\xfe not a reply\r\n\r\n";
    for (;;) {
        // Rebuilt on every pass because m_open changes: index 0 is the listener, 1 the stop pipe,
        // and 2 onwards the open connections.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        for (int fd : m_open)
            fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0 || (fds[1].revents & POLLIN))
            return;
        // What silent connections receive is read and dropped; a closed one is forgotten.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            // A result of zero or less means end of file or an error; erasing from m_open here
            // does not disturb the loop, which walks the copy in fds.
            if (read(fds[i].fd, buf, sizeof buf) <= 0) {
                close(fds[i].fd);
                std::erase(m_open, fds[i].fd);
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            if (m_how == Misbehaviour::Garbage) {
                (void)!write(client, garbage, sizeof garbage - 1);
                shutdown(client, SHUT_RDWR);
                close(client);
            } else {
                m_open.push_back(client);
            }
        }
    }
}

} // namespace wqivtest
