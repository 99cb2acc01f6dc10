#include "platform/net/CurlSupport.h"

#include <QFile>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace net::detail {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
        if (code != CURLE_OK)
            throw NetError(QStringLiteral("libcurl initialisation failed: %1")
                               .arg(QString::fromUtf8(curl_easy_strerror(code))),
                           code);
    });
}

CurlEasy::CurlEasy()
{
    ensureCurlInitialised();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw NetError(QStringLiteral("libcurl could not create a transfer handle"));
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // No signals: calls may run on any thread, and name resolution is threaded in this build.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
}

CurlEasy::~CurlEasy()
{
    curl_easy_cleanup(m_curl);
}

QString CurlEasy::errorText(CURLcode code) const
{
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

void CurlEasy::captureServerLines()
{
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CurlEasy::debugCallback);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

int CurlEasy::debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only the server's refusals (4xx/5xx reply lines) are kept, never what we sent (it holds
    // the password); the polite lines after a refusal (QUIT's 221) would hide it.
    if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5')) {
        auto *self = static_cast<CurlEasy *>(user);
        self->m_lastServerLine = QByteArray(data, qsizetype(size)).trimmed();
    }
    return 0;
}

void CurlEasy::setUploadSource(const QByteArray &data)
{
    m_upload = data;
    m_uploadPos = 0;
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlEasy::readCallback);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
}

size_t CurlEasy::readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *self = static_cast<CurlEasy *>(user);
    const qsizetype left = self->m_upload.size() - self->m_uploadPos;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    if (n > 0) {
        std::memcpy(buffer, self->m_upload.constData() + self->m_uploadPos, size_t(n));
        self->m_uploadPos += n;
    }
    return size_t(n);
}

void CurlList::append(const QByteArray &line)
{
    curl_slist *next = curl_slist_append(m_list, line.constData());
    if (!next)
        throw NetError(QStringLiteral("out of memory building a request"));
    m_list = next;
}

CurlMime::CurlMime(CURL *curl) : m_mime(curl_mime_init(curl))
{
    if (!m_mime)
        throw NetError(QStringLiteral("out of memory building a request"));
}

curl_mimepart *CurlMime::addPart()
{
    curl_mimepart *part = curl_mime_addpart(m_mime);
    if (!part)
        throw NetError(QStringLiteral("out of memory building a request"));
    return part;
}

void checkMime(CURLcode code)
{
    if (code != CURLE_OK)
        throw NetError(QStringLiteral("out of memory building a request"), code);
}

QString displayUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url.section(QLatin1Char('?'), 0, 0);
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void addTrustedCertificates(CURL *curl, const QString &caFile, const Exchange &exchange)
{
    QFile extra(caFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw NetError(QStringLiteral("%1: cannot read the CA file %2: %3")
                           .arg(describe(exchange), caFile, extra.errorString()));
    QByteArray bundle;
    char *systemFile = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
        QFile system(QString::fromLocal8Bit(systemFile));
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
    }
    bundle += extra.readAll();
    curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
}

void setTimeouts(CURL *curl, int connectTimeoutMs, int timeoutMs)
{
    if (connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    if (timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
}

QString describe(const Exchange &exchange)
{
    return exchange.service.isEmpty() ? exchange.what : exchange.service + QStringLiteral(": ") + exchange.what;
}

QString timeoutMessage(const Exchange &exchange, int limitMs, bool connected)
{
    const QString seconds = QString::number(limitMs / 1000.0, 'g', 6);
    const QString text = connected ? QStringLiteral("no answer within %1 s").arg(seconds)
                                   : QStringLiteral("could not connect within %1 s").arg(seconds);
    return exchange.service.isEmpty()
               ? exchange.what + QStringLiteral(": ") + text
               : QStringLiteral("%1: %2 (%3)").arg(exchange.service, text, exchange.what);
}

void check(const CurlEasy &easy, CURLcode code, const Exchange &exchange)
{
    if (code == CURLE_OK)
        return;
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // curl's connect bound covers the TLS or SSH handshake too; which bound passed shows in
        // the time spent (the nearer one), or, for equal bounds, in whether TCP got through.
        curl_off_t spentUs = 0;
        curl_off_t connectedUs = 0;
        curl_easy_getinfo(easy.handle(), CURLINFO_TOTAL_TIME_T, &spentUs);
        curl_easy_getinfo(easy.handle(), CURLINFO_CONNECT_TIME_T, &connectedUs);
        const qint64 spentMs = spentUs / 1000;
        const int total = exchange.timeoutMs;
        const int connect = exchange.connectTimeoutMs;
        bool overall = total > 0;
        if (total > 0 && connect > 0) {
            const qint64 toTotal = qAbs(spentMs - total);
            const qint64 toConnect = qAbs(spentMs - connect);
            overall = toTotal == toConnect ? connectedUs > 0 : toTotal < toConnect;
        }
        if (overall)
            throw NetError(timeoutMessage(exchange, total, true), code);
        if (connect > 0)
            throw NetError(timeoutMessage(exchange, connect, false), code);
    }
    QString message = describe(exchange) + QStringLiteral(": ") + easy.errorText(code);
    // The server's own refusal says more than curl's summary.
    const QByteArray server = easy.lastServerLine();
    if (!server.isEmpty() && !message.contains(QString::fromUtf8(server)))
        message += QStringLiteral(" (server: %1)").arg(QString::fromUtf8(server));
    throw NetError(message, code);
}

} // namespace net::detail
