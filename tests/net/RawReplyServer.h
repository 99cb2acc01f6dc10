#pragma once

// A loopback server that sends fixed bytes, for replies no real server library would write
// (malformed framing, headers or trailers without end, a greeting of any protocol):
//
//   nettest::RawReplyServer s("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n",
//                             "X-Trailer: aaaaaaaa\r\n");   // then this line again and again
//
// Each connection (one at a time) gets `reply`, after the request's head when `readRequest`,
// then `endless` repeated until the client goes away, and is closed.

#include <QByteArray>
#include <QString>

#include <future>
#include <thread>

namespace nettest {

class RawReplyServer
{
public:
    explicit RawReplyServer(QByteArray reply, QByteArray endless = {}, bool readRequest = true);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    int port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/")) const;

private:
    void serve(std::promise<void> *ready);
    void handle(int client);
    bool stopping() const;

    QByteArray m_reply;
    QByteArray m_endless;
    bool m_readRequest;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
};

} // namespace nettest
