#include "platform/net/Http.h"

#include "platform/net/CurlSupport.h"
#include "platform/net/Multipart.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QUrl>

#include <optional>

namespace net {

using detail::CurlEasy;
using detail::CurlList;
using detail::CurlMime;

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

namespace {

constexpr qsizetype kMaxReason = 200; // bytes of a status line's reason phrase kept
constexpr int kMaxRedirects = 10;

// Why a callback stopped the transfer (curl then ends it with a write error).
enum class Refusal {
    None,
    HeadersTooLarge,  // header and trailer lines past their bound
    BadLength,        // a Content-Length that is no length
    TwoLengths,       // two Content-Length values that differ
    NoMemory,         // what arrived could not be kept
};

struct Transfer
{
    HttpReply reply;
    QElapsedTimer sinceActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    int idleTimeoutMs = 0;
    bool idleExpired = false;
    qint64 maxBody = 0;  // decoded bytes allowed; 0: no bound
    qint64 received = 0; // decoded bytes curl delivered
    bool tooLarge = false;
    qint64 maxHeaders = 0;    // header and trailer bytes allowed over the whole transfer; 0: no bound
    qint64 headerBytes = 0;
    bool inHeaders = false;   // after a status line, before the empty line ending its headers
    bool bodyStarted = false; // a final reply's headers have ended
    QByteArray length;        // the Content-Length of the current reply, as sent
    Refusal refusal = Refusal::None;
    QByteArray refused;       // the value refused (BadLength), or the two (TwoLengths)
    QByteArray refusedOther;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // curl hands over the body after decoding it, so this counts what the reply grows into in
    // memory, not what crossed the wire
    t->received += qint64(size * count);
    if (t->maxBody > 0 && t->received > t->maxBody) {
        t->tooLarge = true;
        return 0; // a short count aborts the transfer
    }
    // no exception may cross curl's C code
    try {
        t->reply.body.append(data, qsizetype(size * count));
    } catch (...) {
        t->refusal = Refusal::NoMemory;
        return 0;
    }
    return size * count;
}

// "64 MiB", "512 KiB" or "1000 bytes".
QString byteSize(qint64 bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// A Content-Length value: decimal digits that fit a 64-bit count (a list of equal ones counts
// as one, as HTTP allows); empty when it is none.
std::optional<qint64> contentLength(const QByteArray &value)
{
    std::optional<qint64> length;
    for (const QByteArray &item : value.split(',')) {
        const QByteArray digits = item.trimmed();
        if (digits.isEmpty() || digits.size() > 18)
            return std::nullopt;
        for (const char c : digits)
            if (c < '0' || c > '9')
                return std::nullopt;
        const qint64 n = digits.toLongLong();
        if (length && *length != n)
            return std::nullopt;
        length = n;
    }
    return length;
}

// Checks a Content-Length before curl relies on it: curl reads a value past its range as "no
// length" (the body then runs to the close) and lets the last of two different ones win.
bool acceptLength(Transfer *t, const QByteArray &value)
{
    const std::optional<qint64> length = contentLength(value);
    if (!length) {
        t->refusal = Refusal::BadLength;
        t->refused = value;
        return false;
    }
    if (!t->length.isEmpty() && *contentLength(t->length) != *length) {
        t->refusal = Refusal::TwoLengths;
        t->refused = t->length;
        t->refusedOther = value;
        return false;
    }
    t->length = value;
    return true;
}

size_t writeHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    // Counted before anything is kept: trailers (after the last chunk) come here too, and curl's
    // own cap on a reply's headers does not count them.
    t->headerBytes += qint64(n);
    if (t->maxHeaders > 0 && t->headerBytes > t->maxHeaders) {
        t->refusal = Refusal::HeadersTooLarge;
        return 0; // aborts the transfer
    }
    // no exception may cross curl's C code
    try {
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new status line: interim (100 Continue) or redirected replies are forgotten.
            t->reply.headers.clear();
            t->length.clear();
            t->inHeaders = true;
            t->bodyStarted = false;
            const QList<QByteArray> parts = line.split(' ');
            t->reply.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
            const int reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
            // a reason phrase is a few words; messages show it
            t->reply.statusText = reasonAt > 0 ? line.mid(reasonAt + 1, kMaxReason).trimmed() : QByteArray();
        } else if (line.isEmpty()) {
            if (t->inHeaders && t->reply.status >= 200)
                t->bodyStarted = true;
            t->inHeaders = false;
        } else if (const int colon = line.indexOf(':'); colon > 0) {
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (t->inHeaders && name.compare("Content-Length", Qt::CaseInsensitive) == 0 && !acceptLength(t, value))
                return 0;
            t->reply.headers.append({name, value});
        }
    } catch (...) {
        t->refusal = Refusal::NoMemory;
        return 0;
    }
    return n;
}

int progress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    if (dlnow != t->lastDown || ulnow != t->lastUp) {
        t->lastDown = dlnow;
        t->lastUp = ulnow;
        t->sinceActivity.restart();
        return 0;
    }
    if (t->sinceActivity.elapsed() >= t->idleTimeoutMs) {
        t->idleExpired = true;
        return 1; // aborts the transfer
    }
    return 0;
}

// A reply refused while it arrived (by a callback above, or by curl's bound on one header
// line): the message says what the server sent, naming the service.
void throwRefusal(const CurlEasy &easy, CURLcode code, const Transfer &t, const detail::Exchange &exchange)
{
    const QString service = detail::serviceName(exchange);
    const QString where = detail::describe(exchange);
    const QString refused = QStringLiteral("; raspunsul a fost refuzat.");
    switch (t.refusal) {
    case Refusal::HeadersTooLarge: {
        const QString bound = byteSize(t.maxHeaders);
        throw NetError(QStringLiteral("%1: antetele raspunsului depasesc %2, limita stabilita pentru antete")
                               .arg(service, bound) + refused,
                       QStringLiteral("%1: the reply's header and trailer lines exceed %2").arg(where, bound), code);
    }
    case Refusal::BadLength:
        throw NetError(QStringLiteral("%1: raspunsul declara o lungime (Content-Length) nevalida: \"%2\"")
                               .arg(service, detail::excerpt(t.refused, 40)) + refused,
                       QStringLiteral("%1: invalid Content-Length \"%2\"").arg(where, detail::excerpt(t.refused, 200)),
                       code);
    case Refusal::TwoLengths:
        throw NetError(QStringLiteral("%1: raspunsul declara doua lungimi (Content-Length) diferite, %2 si %3")
                               .arg(service, detail::excerpt(t.refused, 40), detail::excerpt(t.refusedOther, 40)) +
                           refused,
                       QStringLiteral("%1: conflicting Content-Length headers \"%2\" and \"%3\"")
                           .arg(where, detail::excerpt(t.refused, 200), detail::excerpt(t.refusedOther, 200)),
                       code);
    case Refusal::NoMemory:
        throw NetError(QStringLiteral("%1: memorie insuficienta pentru raspuns.").arg(service),
                       QStringLiteral("%1: out of memory keeping the reply").arg(where), code);
    case Refusal::None:
        break;
    }
    // curl refuses a header line past CURL_MAX_HTTP_HEADER as if memory had run out, and a
    // trailer line past its own smaller bound as a failure of the chunked encoding.
    if (code == CURLE_OUT_OF_MEMORY && !t.bodyStarted)
        throw NetError(QStringLiteral("%1: raspunsul are o linie de antet mai lunga de %2")
                               .arg(service, byteSize(CURL_MAX_HTTP_HEADER)) + refused,
                       QStringLiteral("%1: a header line of the reply is longer than %2 (%3)")
                           .arg(where, byteSize(CURL_MAX_HTTP_HEADER), easy.errorText(code)),
                       code);
    if (code == CURLE_RECV_ERROR && t.bodyStarted && easy.errorText(code).contains(QLatin1String("chunked")) &&
        easy.errorText(code).contains(QLatin1String("memory")))
        throw NetError(QStringLiteral("%1: raspunsul are o linie de antet de final (trailer) prea lunga").arg(service) +
                           refused,
                       QStringLiteral("%1: a trailer line of the reply is too long (%2)").arg(where, easy.errorText(code)),
                       code);
}

void addFormPart(CurlMime &mime, const Multipart::Part &p)
{
    curl_mimepart *part = mime.addPart();
    detail::checkMime(curl_mime_name(part, p.name.constData()));
    detail::checkMime(curl_mime_data(part, p.data.constData(), size_t(p.data.size())));
    if (p.isFile) {
        detail::checkMime(curl_mime_filename(part, p.fileName.constData()));
        detail::checkMime(curl_mime_type(part, p.contentType.constData()));
    }
}

// One exchange; `form`, when given, is the body of a POST instead of `body` / `contentType`.
HttpReply perform(const QByteArray &method, const QString &url, const HttpHeaders &headers,
                  const QByteArray &body, const QByteArray &contentType, const Multipart *form,
                  const HttpOptions &options)
{
    CurlEasy easy;
    CURL *c = easy.handle();
    Transfer t;
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray verb = method.toUpper();

    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    // HTTP/1.1 keeps the reason phrase that callers show on errors (HTTP/2 has none).
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // every encoding this curl can decode
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(kMaxRedirects)); // this curl's default is no bound
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, options.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, options.verifyPeer ? 2L : 0L);
    if (options.minTls12)
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    detail::setTimeouts(c, options.connectTimeoutMs, options.timeoutMs);
    if (options.idleTimeoutMs > 0) {
        t.idleTimeoutMs = options.idleTimeoutMs;
        t.sinceActivity.start();
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    t.maxBody = options.maxReplyBytes;
    t.maxHeaders = options.maxHeaderBytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &writeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);

    std::optional<CurlMime> mime;
    const bool sendsBody = form || !body.isEmpty() || verb == "POST" || verb == "PUT";
    if (form) {
        mime.emplace(c);
        for (const Multipart::Part &p : form->parts())
            addFormPart(*mime, p);
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime->get()); // a POST
    } else if (verb == "GET" && !sendsBody) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        if (sendsBody) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        }
        if (verb != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData());
    }

    CurlList list;
    bool hasContentType = false;
    for (const auto &h : headers) {
        if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            hasContentType = true;
            if (form)
                continue; // curl's carries the boundary the body uses
        }
        // "Name;" is curl's way to send a header with an empty value.
        list.append(h.second.isEmpty() ? h.first + ';' : h.first + ": " + h.second);
    }
    if (!hasContentType && !form) {
        if (!contentType.isEmpty())
            list.append("Content-Type: " + contentType);
        else if (sendsBody)
            list.append("Content-Type:"); // no form-urlencoded guess of curl's
    }
    list.append("Expect:"); // no 100-continue round trip for large bodies
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());

    const detail::Exchange exchange{options.service,
                                    QString::fromLatin1(verb) + QLatin1Char(' ') + detail::displayUrl(url),
                                    options.connectTimeoutMs, options.timeoutMs, QUrl(url).host()};
    const CURLcode code = detail::perform(easy, exchange);
    if (code == CURLE_ABORTED_BY_CALLBACK && t.idleExpired)
        throw NetError(QStringLiteral("%1: nu a trimis date timp de %2 s. Verificati conexiunea la retea sau "
                                      "incercati mai tarziu.")
                           .arg(detail::serviceName(exchange), QString::number(options.idleTimeoutMs / 1000.0, 'g', 6)),
                       QStringLiteral("%1: no data received for %2 ms")
                           .arg(detail::describe(exchange))
                           .arg(options.idleTimeoutMs),
                       CURLE_OPERATION_TIMEDOUT);
    if (code == CURLE_WRITE_ERROR && t.tooLarge) {
        const QString bound = byteSize(t.maxBody);
        throw ReplyTooLargeError(QStringLiteral("%1: raspunsul depaseste %2, limita stabilita pentru "
                                                "raspunsurile sale; nu s-a scris nimic.")
                                     .arg(detail::serviceName(exchange), bound),
                                 QStringLiteral("%1: the reply is larger than %2, the bound set for its replies")
                                     .arg(detail::describe(exchange), bound),
                                 t.maxBody, t.received, code);
    }
    if (code != CURLE_OK)
        throwRefusal(easy, code, t, exchange);
    detail::check(easy, code, exchange);

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = int(status);
    return std::move(t.reply);
}

} // namespace

HttpReply Http::request(const QByteArray &method, const QString &url, const HttpHeaders &headers,
                        const QByteArray &body, const QByteArray &contentType,
                        const HttpOptions &options)
{
    return perform(method, url, headers, body, contentType, nullptr, options);
}

HttpReply Http::get(const QString &url, const HttpHeaders &headers, const HttpOptions &options)
{
    return request("GET", url, headers, {}, {}, options);
}

HttpReply Http::post(const QString &url, const HttpHeaders &headers, const QByteArray &body,
                     const QByteArray &contentType, const HttpOptions &options)
{
    return request("POST", url, headers, body, contentType, options);
}

HttpReply Http::post(const QString &url, const HttpHeaders &headers, const Multipart &form,
                     const HttpOptions &options)
{
    return perform("POST", url, headers, {}, {}, &form, options);
}

HttpReply Http::put(const QString &url, const HttpHeaders &headers, const QByteArray &body,
                    const QByteArray &contentType, const HttpOptions &options)
{
    return request("PUT", url, headers, body, contentType, options);
}

HttpReply Http::del(const QString &url, const HttpHeaders &headers, const HttpOptions &options)
{
    return request("DELETE", url, headers, {}, {}, options);
}

HttpReply Http::getToFile(const QString &url, const QString &filePath, bool requireSuccess,
                          const HttpHeaders &headers, const HttpOptions &options)
{
    HttpReply reply = get(url, headers, options);
    if (requireSuccess && !reply.isSuccess())
        throw HttpStatusError(reply.status, reply.statusText, reply.body);

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw NetError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(filePath, file.errorString()));
    if (file.write(reply.body) != reply.body.size() || !file.commit())
        throw NetError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(filePath, file.errorString()));
    return reply;
}

void Http::throwIfStatusAtLeast(const HttpReply &reply, int limit)
{
    if (reply.status >= limit)
        throw HttpStatusError(reply.status, reply.statusText, reply.body);
}

void Http::throwUnlessSuccessOrClientError(const HttpReply &reply)
{
    const int hundreds = reply.status / 100;
    if (hundreds != 2 && hundreds != 4)
        throw HttpStatusError(reply.status, reply.statusText, reply.body);
}

} // namespace net
