#pragma once

// Synchronous HTTP(S) requests over libcurl.
//
//   net::HttpReply r = net::Http::post(url, {{"Authorization", "Bearer " + token}},
//                                      json, "application/json");
//   if (r.status != 200) ...
//
//   net::Multipart form;            // multipart/form-data, built by libcurl
//   form.addField("username", user);
//   net::Http::post(url, {}, form);
//
// A complete reply is returned whatever its status; only transport failures (name not resolved,
// connection refused, hang-up, time-out, TLS, a reply past HttpOptions::maxReplyBytes or
// maxHeaderBytes, a Content-Length that is no length or two that differ) throw net::NetError.
// Callers decide what a status means (throwIfStatusAtLeast helps with the usual "fail on 400/500
// or more" rules).

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace net {

class Multipart;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpReply
{
    int status = 0;
    QByteArray statusText; // reason phrase of the status line ("OK", "Not Found", ...), its first 200 bytes
    HttpHeaders headers;   // of the final reply, in the order received
    QByteArray body;       // decoded when the server compressed it

    bool isSuccess() const { return status >= 200 && status < 300; }
    // First header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
    QString text() const { return QString::fromUtf8(body); }
};

// Every wait is bounded by default, so a server that accepts and never answers cannot hold the
// caller for ever; callers set the bounds their service needs (the installation's settings).
struct HttpOptions
{
    int timeoutMs = 120000;       // whole exchange; 0: none
    int connectTimeoutMs = 10000; // connecting, TLS handshake included; 0: curl's default
    int idleTimeoutMs = 0;        // no byte sent or received for that long; 0: none
    bool followRedirects = false; // at most 10 in a row
    bool verifyPeer = true;       // TLS certificate and host name checks
    bool minTls12 = false;        // refuse TLS older than 1.2
    QString service;              // the peer as messages name it ("FAN Courier"); may be empty
    // The most the body may hold once decoded (gzip, deflate, br, zstd); past it the transfer
    // stops and ReplyTooLargeError is thrown. 0: no bound.
    qint64 maxReplyBytes = 64LL * 1024 * 1024;
    // The most the reply's header lines may hold, trailers after a chunked body and those of
    // interim and redirected replies included; past it the transfer stops with NetError. 0: no
    // bound.
    qint64 maxHeaderBytes = 256LL * 1024;
};

class Http
{
public:
    // Any method. `contentType` (when not empty) becomes the Content-Type header unless
    // `headers` already has one. A body is sent for every method when not empty; POST and PUT
    // send a Content-Length of 0 for an empty body.
    static HttpReply request(const QByteArray &method, const QString &url,
                             const HttpHeaders &headers = {}, const QByteArray &body = {},
                             const QByteArray &contentType = {}, const HttpOptions &options = {});

    static HttpReply get(const QString &url, const HttpHeaders &headers = {},
                         const HttpOptions &options = {});
    static HttpReply post(const QString &url, const HttpHeaders &headers, const QByteArray &body,
                          const QByteArray &contentType, const HttpOptions &options = {});
    // POST of a multipart/form-data form, parts in order, with a Content-Length. Its Content-Type
    // (with the boundary) is libcurl's: one in `headers` is not sent.
    static HttpReply post(const QString &url, const HttpHeaders &headers, const Multipart &form,
                          const HttpOptions &options = {});
    static HttpReply put(const QString &url, const HttpHeaders &headers, const QByteArray &body,
                         const QByteArray &contentType, const HttpOptions &options = {});
    static HttpReply del(const QString &url, const HttpHeaders &headers = {},
                         const HttpOptions &options = {});

    // GET into `filePath`. The file is written (atomically, replacing an older one) only once
    // the whole reply has arrived, and, when `requireSuccess`, only for a 2xx status; otherwise
    // it is left as it was and HttpStatusError is thrown. A transport failure throws NetError and
    // leaves the file untouched too. Returns the reply (its body is what was written).
    static HttpReply getToFile(const QString &url, const QString &filePath,
                               bool requireSuccess, const HttpHeaders &headers = {},
                               const HttpOptions &options = {});

    // Throws HttpStatusError (message: the status text) when reply.status >= limit.
    static void throwIfStatusAtLeast(const HttpReply &reply, int limit);
    // For a request that creates something: throws HttpStatusError on any status that is neither
    // a success (2xx) nor a client error (4xx), so that a 1xx or 3xx left as final, or any 5xx,
    // reaches the caller as the status it is (which tells a refusal from an unknown outcome).
    static void throwUnlessSuccessOrClientError(const HttpReply &reply);
};

} // namespace net
