#pragma once

// The request side of the loopback HTTP fakes: one request read off a connection, whatever the
// transport (plain socket or TLS).

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

namespace wqivtest {

struct HttpRequestParts
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Reads head and body (Content-Length) of one request into out. readMore appends what arrived
// to its argument and returns false when the peer went quiet or hung up; then this returns
// false and out is incomplete.
bool readHttpRequest(const std::function<bool(QByteArray &)> &readMore, HttpRequestParts &out);

// The value of the first header called name (case ignored), "<absent>" when there is none.
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name);

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    QByteArray headers;
    QByteArray data;
};
// The parts of a multipart/form-data body in the order sent; empty when it is not one.
QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace wqivtest
