#pragma once

// A loopback TCP server that fails the way outside services fail, for any protocol:
//
//   wqivtest::MisbehavingServer silent(wqivtest::Misbehaviour::Silent);
//   ... connect to 127.0.0.1:silent.port() with a short time-out ...
//
// Silent   accepts every connection and never sends a byte (the peer's time-outs must end it)
// Garbage  answers every connection at once with bytes of no protocol, then hangs up
// Full     never completes a connection: its queue of waiting connections is kept full, so a
//          new one hangs in the handshake as with a host that drops packets
//
// Served from a thread of the test process; the destructor closes every connection.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace wqivtest {

enum class Misbehaviour { Silent, Garbage, Full };

class MisbehavingServer
{
public:
    explicit MisbehavingServer(Misbehaviour how);
    ~MisbehavingServer();
    MisbehavingServer(const MisbehavingServer &) = delete;
    MisbehavingServer &operator=(const MisbehavingServer &) = delete;

    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void serve();

    Misbehaviour m_how;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::vector<int> m_open;      // accepted connections, or (Full) the ones filling the queue
    std::thread m_thread;
};

} // namespace wqivtest
