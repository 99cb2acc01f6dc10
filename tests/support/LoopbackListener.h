#pragma once

// A listening socket on a loopback port, served by a thread of its own: each connection, one at
// a time, is handed to `handle`, which owns it (and closes it). The constructor returns once the
// thread waits for connections (a test may fork right after, and a thread still starting could
// hold a lock the child would then wait on for ever); the destructor stops and joins the thread.
//
//   m_listener = std::make_unique<wqivtest::LoopbackListener>("fake X", [this](int c) { handle(c); });
//
// Declare the listener after what `handle` uses, so that it stops first.

#include <functional>
#include <thread>

namespace wqivtest {

class LoopbackListener
{
public:
    using Handle = std::function<void(int client)>;
    LoopbackListener(const char *name, Handle handle);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    int port() const { return m_port; }
    // Whether the listener is being stopped: a handler that streams without end stops then.
    bool stopping() const;

private:
    void serve();

    Handle m_handle;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
};

} // namespace wqivtest
