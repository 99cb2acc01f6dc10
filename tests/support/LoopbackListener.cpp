/*
 * Implements LoopbackListener: the constructor binds a kernel-chosen loopback port and creates a
 * stop pipe, then starts a thread that polls both. The destructor writes one byte into the pipe,
 * which wakes the thread, ends serve() and lets join return. stopping() looks at the same pipe
 * without reading from it, so a handler running on that thread sees the stop too.
 */
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace wqivtest {

LoopbackListener::LoopbackListener(const char *name, Handle handle) : m_handle(std::move(handle))
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 lets the kernel choose, and getsockname reads the choice back; up to 16 connections
    // can queue.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || pipe2(m_stop, O_CLOEXEC) != 0) {
        if (m_listen >= 0)
            close(m_listen);
        throw std::runtime_error(std::string(name) + ": cannot listen on loopback");
    }
    m_port = ntohs(a.sin_port);
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    // Capturing ready by reference is sound only because the constructor waits on started before
    // it returns.
    m_thread = std::thread([this, &ready] {
        ready.set_value();
        serve();
    });
    started.wait();
}

LoopbackListener::~LoopbackListener()
{
    (void)!write(m_stop[1], "x", 1);
    // Joining comes before closing the descriptors, so the thread never polls a closed one.
    m_thread.join();
    close(m_listen);
    close(m_stop[0]);
    close(m_stop[1]);
}

bool LoopbackListener::stopping() const
{
    // A zero timeout only checks; the byte is never read, so the pipe stays readable.
    pollfd p{m_stop[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void LoopbackListener::serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // A stop request ends the loop even when a connection is also pending, and so does a poll
        // error. Handlers run on this thread, so the next accept waits until the current one
        // returns.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & POLLIN) {
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_handle(client);
        }
    }
}

} // namespace wqivtest
