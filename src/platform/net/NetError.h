#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace net {

// A transport failure (name not resolved, connection refused, hang-up, time-out, TLS, login
// refused, ...). The message is meant for the user: it names the peer, says what happened in the
// program's language and what to check; the detail keeps the transport's own text (the exchange
// and libcurl's words) for whoever looks into it.
class NetError : public std::runtime_error
{
public:
    explicit NetError(const QString &message, int curlCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_curlCode(curlCode) {}
    NetError(const QString &message, const QString &detail, int curlCode)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail),
          m_curlCode(curlCode) {}

    QString message() const { return m_message; }
    // The technical text behind the message (empty when the message says it all).
    QString detail() const { return m_detail; }
    // The libcurl result code (CURLcode), 0 when the error did not come from libcurl.
    int curlCode() const { return m_curlCode; }

    // Whether the request certainly never reached the peer (its name was not found, the
    // connection was refused or not made in time, the TLS handshake failed): the peer did nothing
    // of what was asked. Otherwise a failure without a reply leaves that unknown.
    bool nothingSent() const { return m_nothingSent; }
    NetError &markNothingSent(bool nothingSent = true)
    {
        m_nothingSent = nothingSent;
        return *this;
    }

private:
    QString m_message;
    QString m_detail;
    int m_curlCode;
    bool m_nothingSent = false;
};

// A complete HTTP reply whose status the caller did not accept. The message is the server's
// status text (reason phrase), or "HTTP <status>" when the server sent none; the detail holds the
// status line and the start of the server's body, which often says what it refused.
class HttpStatusError : public NetError
{
public:
    HttpStatusError(int status, const QByteArray &statusText, const QByteArray &body)
        : NetError(statusText.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                        : QString::fromUtf8(statusText),
                   describe(status, statusText, body), 0),
          m_status(status), m_statusText(statusText), m_body(body) {}
    HttpStatusError(int status, const QByteArray &statusText, const QByteArray &body,
                    const QString &message)
        : NetError(message, describe(status, statusText, body), 0), m_status(status),
          m_statusText(statusText), m_body(body) {}

    int status() const { return m_status; }
    QByteArray statusText() const { return m_statusText; }
    // Whether the status says the server did not act on the request: a 4xx, 501 (not
    // implemented) or 503 (not taken in). Any other, known or not (500, a gateway's or proxy's
    // 502, 504, 520, 524, 598, 599, ...), may come after the request was passed on and acted on.
    static bool saysNotActedOn(int status) { return (status >= 400 && status < 500) || status == 501 || status == 503; }
    bool saysNotActedOn() const { return saysNotActedOn(m_status); }
    QByteArray body() const { return m_body; }

private:
    static QString describe(int status, const QByteArray &statusText, const QByteArray &body)
    {
        constexpr qsizetype kShown = 2000; // enough for an error page's message, not a whole label
        QString d = QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromUtf8(statusText)).trimmed();
        const QString text = QString::fromUtf8(body.left(kShown)).trimmed();
        if (!text.isEmpty())
            d += QStringLiteral("\n\n") + text + (body.size() > kShown ? QStringLiteral("...") : QString());
        return d;
    }

    int m_status;
    QByteArray m_statusText;
    QByteArray m_body;
};

// A reply whose body, once decoded, grew past the bound its service allows (a huge or
// endlessly streamed body, or a few megabytes of gzip that inflate to gigabytes).
class ReplyTooLargeError : public NetError
{
public:
    ReplyTooLargeError(const QString &message, const QString &detail, qint64 limitBytes,
                       qint64 receivedBytes, int curlCode)
        : NetError(message, detail, curlCode), m_limit(limitBytes), m_received(receivedBytes) {}

    qint64 limitBytes() const { return m_limit; }
    // Decoded bytes the transfer had delivered when it was stopped (past the bound by at most
    // one of curl's write blocks).
    qint64 receivedBytes() const { return m_received; }

private:
    qint64 m_limit;
    qint64 m_received;
};

} // namespace net
