#pragma once

// A stand-in for the warehouse's WMS interface on a loopback port. It answers as the real one:
// POST only, under /CrosspointInterfaceREST/Interface.svc/<resource>, JSON bodies; "Login" checks
// the credentials and issues a token; every other resource wants a token it issued in the
// "ApiToken" header, a JSON object body with the keys it needs, and answers
// {"succes": ..., "mesaj": ...}. Tokens contain "+", "/", "=" and "%" so that any re-encoding
// on the way shows.
//
// Faults per resource: fail(resource, Fault) for the next requests to it.

#include "../net/FakeHttpServer.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace wmstest {

enum class Fault
{
    None, Refuse, Status404, Status503, NotJson, HangUp, Slow, NoSuccesKey,
    Status500, Status502, Status504, // a gateway failing on the way back
    Status520, Status524, Status598, Status599, // a proxy's or gateway's own, no reason phrase
    Status303, // a redirect without a place to go
    Status501,                       // not implemented: not acted on
    SuccesUnclear,                   // "succes" neither true nor false
    AcceptedWithoutMesaj,            // {"succes": true} and nothing else
    RefusedWithoutMesaj,             // {"succes": false} and nothing else
    Huge503,                         // a 503 whose text is 4 MiB
    HugeReply,                       // an accepted reply of 4 MiB (its "mesaj")
};

class FakeWms
{
public:
    FakeWms(QString username, QString password, QString codClient3PL);

    int port() const { return m_server->port(); }
    QString baseUrl() const;

    void fail(const QString &resource, Fault fault);
    QList<nettest::FakeRequest> requests() const { return m_server->requests(); }
    // Resources requested, in order ("Login", "PostPartener", ...).
    QStringList resources() const;
    // The body of the n-th request as a JSON object.
    QJsonObject json(int n) const;
    QSet<QString> issuedTokens() const;
    // Called (on the server's thread) with each request's resource before it is answered.
    std::function<void(const QString &resource)> onRequest;

    static constexpr const char *kPath = "/CrosspointInterfaceREST/Interface.svc/";
    static constexpr int kSlowMs = 11500;
    static constexpr int kHugeBytes = 4 * 1024 * 1024;

private:
    QByteArray handle(const nettest::FakeRequest &r);

    QString m_username, m_password, m_cod;
    mutable std::mutex m_mutex;
    QMap<QString, Fault> m_faults;
    QSet<QString> m_tokens;
    int m_next = 0;
    std::unique_ptr<nettest::FakeHttpServer> m_server;
};

} // namespace wmstest
