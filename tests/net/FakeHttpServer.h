#pragma once

// An in-process HTTP/1.1 server on a loopback port for fakes of private services: every request
// is recorded and answered by a handler. One connection at a time; replies close the connection.

#include "HttpRequestParser.h"
#include "LoopbackListener.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <mutex>

namespace nettest {

struct FakeRequest : wqivtest::HttpRequestParts
{
    QByteArray header(const QByteArray &name) const;
};

// A complete reply with Content-Length and Connection: close.
QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &contentType,
                        const QByteArray &body);

class FakeHttpServer
{
public:
    using Handler = std::function<QByteArray(const FakeRequest &)>;
    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();

    int port() const { return m_listener->port(); }
    QList<FakeRequest> requests() const;

private:
    void handle(int client);

    Handler m_handler;
    mutable std::mutex m_mutex;
    QList<FakeRequest> m_requests;
    std::unique_ptr<wqivtest::LoopbackListener> m_listener; // last: stops first
};

} // namespace nettest
