#pragma once

// A loopback server that sends fixed bytes, for replies no real server library would write
// (malformed framing, headers or trailers without end, a greeting of any protocol):
//
//   nettest::RawReplyServer s("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n",
//                             "X-Trailer: aaaaaaaa\r\n");   // then this line again and again
//
// Each connection (one at a time) gets `reply`, after the request's head when `readRequest`,
// then `endless` repeated until the client goes away, and is closed.

#include "LoopbackListener.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace nettest {

class RawReplyServer
{
public:
    explicit RawReplyServer(QByteArray reply, QByteArray endless = {}, bool readRequest = true);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    int port() const { return m_listener->port(); }
    QString url(const QString &path = QStringLiteral("/")) const;

private:
    void handle(int client);

    QByteArray m_reply;
    QByteArray m_endless;
    bool m_readRequest;
    std::unique_ptr<wqivtest::LoopbackListener> m_listener; // last: stops first
};

} // namespace nettest
