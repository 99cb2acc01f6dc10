/*
 * Wraps libcurl for the transports of this folder: CurlEasy owns an easy handle with its error
 * buffer, the last 4xx/5xx server line and an in-memory upload, while CurlList and CurlMime free
 * their curl objects. A transfer is built on a CurlEasy, whose constructor runs the one-time
 * global init. It is then configured with setTimeouts, addTrustedCertificates, captureServerLines
 * or setUploadSource, and run by perform. Its code then goes to check with the same Exchange.
 * check turns a failure into a NetError with a user message in the program's language, a technical
 * detail, and a markNothingSent flag for failures that came before the request left.
 */
#include "platform/net/CurlSupport.h"

#include "platform/net/TransferRunner.h"

#include <QFile>
#include <QUrl>

#include <cstring>
#include <mutex>

namespace net::detail {

void ensureCurlInitialised()
{
    // call_once does not mark the flag done when the lambda throws, so a failed initialisation is
    // tried again by the next caller.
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
    // Set first so every later curl failure on this handle writes its text here; the buffer starts
    // zeroed, so errorText finds it empty until then.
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
    // An empty buffer (nothing written, or only white space) falls back to curl's generic text for
    // the code.
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

void CurlEasy::captureServerLines()
{
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CurlEasy::debugCallback);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // curl calls the debug callback only in verbose mode; with a callback set, the verbose output
    // goes to it rather than to stderr.
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
}

int CurlEasy::debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only the server's refusals (4xx/5xx reply lines) are kept, never what we sent (it holds
    // the password); the polite lines after a refusal (QUIT's 221) would hide it.
    // Kept within a fixed size, and no exception may cross curl's C code.
    if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5')) {
        auto *self = static_cast<CurlEasy *>(user);
        try {
            // Each refusal overwrites the previous one, so the last wins; a 600-byte line keeps
            // its first 512 bytes, then loses surrounding white space and the CR LF.
            self->m_lastServerLine = QByteArray(data, qsizetype(std::min<size_t>(size, kServerLineBytes))).trimmed();
        } catch (...) {
            // On an allocation failure the line is dropped rather than letting the exception
            // unwind into curl.
            self->m_lastServerLine.clear();
        }
    }
    // curl requires a debug callback to return 0.
    return 0;
}

void CurlEasy::setUploadSource(const QByteArray &data)
{
    // The bytes are kept here and the position reset, so the same handle can upload again from the
    // start.
    m_upload = data;
    m_uploadPos = 0;
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlEasy::readCallback);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
}

size_t CurlEasy::readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *self = static_cast<CurlEasy *>(user);
    const qsizetype left = self->m_upload.size() - self->m_uploadPos;
    // curl offers size * count bytes; once everything is sent n is 0, which tells curl the upload
    // is complete.
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    if (n > 0) {
        std::memcpy(buffer, self->m_upload.constData() + self->m_uploadPos, size_t(n));
        self->m_uploadPos += n;
    }
    return size_t(n);
}

QString excerpt(const QByteArray &text, qsizetype maxChars)
{
    // A UTF-8 character takes at most four bytes, so maxChars * 4 bytes hold at least maxChars
    // characters; with 200, at most 800 bytes are decoded, and a longer text or more than 200
    // decoded characters is cut to 200 plus "...".
    const QString whole = QString::fromUtf8(text.left(maxChars * 4));
    return whole.size() > maxChars || text.size() > maxChars * 4 ? whole.left(maxChars) + QStringLiteral("...")
                                                                   : whole;
}

void CurlList::append(const QByteArray &line)
{
    curl_slist *next = curl_slist_append(m_list, line.constData());
    if (!next)
        throw NetError(QStringLiteral("out of memory building a request"));
    // m_list changes only on success, so after a throw the destructor still frees the lines
    // appended so far.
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
    // Text that QUrl rejects or that has no scheme just loses everything from the first '?':
    // "host/api?key=x" gives "host/api".
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url.section(QLatin1Char('?'), 0, 0);
    return parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void addTrustedCertificates(CURL *curl, const QString &caFile, const Exchange &exchange)
{
    QFile extra(caFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw NetError(QStringLiteral("%1: fisierul de certificate %2 nu poate fi citit: %3")
                           .arg(serviceName(exchange), caFile, extra.errorString()),
                       QStringLiteral("%1: cannot read the CA file %2: %3")
                           .arg(describe(exchange), caFile, extra.errorString()),
                       0);
    QByteArray bundle;
    char *systemFile = nullptr;
    // CURLINFO_CAINFO gives the default CA file of this curl build; when there is none or it
    // cannot be read, the blob holds only the extra file's certificates.
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile) {
        QFile system(QString::fromLocal8Bit(systemFile));
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
    }
    bundle += extra.readAll();
    // CURL_BLOB_COPY makes curl keep its own copy, so the local bundle may go when this function
    // returns.
    curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
}

void setTimeouts(CURL *curl, int connectTimeoutMs, int timeoutMs)
{
    // Zero or negative bounds leave curl's defaults in place.
    if (connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    if (timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
}

QString describe(const Exchange &exchange)
{
    return exchange.service.isEmpty() ? exchange.what : exchange.service + QStringLiteral(": ") + exchange.what;
}

namespace {

QString seconds(int ms)
{
    // Up to six significant digits without trailing zeros: 1500 gives "1.5", 30000 gives "30".
    return QString::number(ms / 1000.0, 'g', 6);
}

} // namespace

QString timeoutMessage(const Exchange &exchange, int limitMs, bool connected)
{
    const QString text = connected ? QStringLiteral("no answer within %1 s").arg(seconds(limitMs))
                                   : QStringLiteral("could not connect within %1 s").arg(seconds(limitMs));
    return exchange.service.isEmpty()
               ? exchange.what + QStringLiteral(": ") + text
               : QStringLiteral("%1: %2 (%3)").arg(exchange.service, text, exchange.what);
}

QString serviceName(const Exchange &exchange)
{
    if (!exchange.service.isEmpty())
        return exchange.service;
    return exchange.host.isEmpty() ? QStringLiteral("Serverul") : exchange.host;
}

CURLcode perform(CurlEasy &easy, const Exchange &exchange)
{
    CURLcode code = CURLE_OK;
    // code is written inside the callable handed to runTransfer and read only after runTransfer
    // returns.
    runTransfer(exchange.service, [&] { code = curl_easy_perform(easy.handle()); });
    return code;
}

namespace {

const QString checkNetwork = QStringLiteral("Verificati adresa si conexiunea la retea.");

// What went wrong, in the words the user reads; one list of libcurl's codes serves both the
// message and whether the request could have reached the peer.
enum class Failure {
    BadAddress,  // the address could not be used at all
    NotFound,    // the server's name was not found
    Refused,     // the connection was refused
    Certificate, // the server's certificate was not accepted
    Tls,         // no secure connection
    Login,
    HungUp,      // the connection ended before the reply
    FileRefused,
    DiskFull,
    NoMemory,
    Other,
};

Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return Failure::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure::NotFound;
    case CURLE_COULDNT_CONNECT:
        return Failure::Refused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return Failure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return Failure::Tls;
    case CURLE_LOGIN_DENIED:
        return Failure::Login;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return Failure::HungUp;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_QUOTE_ERROR:
        return Failure::FileRefused;
    case CURLE_REMOTE_DISK_FULL:
        return Failure::DiskFull;
    case CURLE_OUT_OF_MEMORY:
        return Failure::NoMemory;
    default:
        // Any code not listed gets the generic message, including a time-out that check leaves to
        // the generic path.
        return Failure::Other;
    }
}

// What happened, said for the user, with what to check; `service` starts the sentence.
QString userText(Failure failure, const QString &service)
{
    switch (failure) {
    case Failure::NotFound:
        return QStringLiteral("%1: adresa serverului nu a fost gasita. ").arg(service) + checkNetwork;
    case Failure::Refused:
        return QStringLiteral("%1: conexiunea a fost refuzata. ").arg(service) + checkNetwork;
    case Failure::Certificate:
        return QStringLiteral("%1: certificatul serverului nu a fost acceptat. Verificati adresa, "
                              "data calculatorului si certificatul serverului.")
            .arg(service);
    case Failure::Tls:
        return QStringLiteral("%1: conexiunea securizata (TLS) nu a putut fi stabilita. Verificati "
                              "adresa si certificatul serverului.")
            .arg(service);
    case Failure::Login:
        return QStringLiteral("%1: autentificarea a fost refuzata. Verificati utilizatorul si parola.").arg(service);
    case Failure::HungUp:
        return QStringLiteral("%1: conexiunea s-a intrerupt inainte de raspuns. Verificati conexiunea la "
                              "retea.")
            .arg(service);
    case Failure::FileRefused:
        return QStringLiteral("%1: serverul a refuzat fisierul. Verificati calea si drepturile contului.").arg(service);
    case Failure::DiskFull:
        return QStringLiteral("%1: serverul nu mai are spatiu pentru fisier.").arg(service);
    case Failure::NoMemory:
        return QStringLiteral("%1: memorie insuficienta pentru cerere.").arg(service);
    case Failure::BadAddress:
    // BadAddress has its own value only for failsBeforeRequest; its message is the generic one.
    case Failure::Other:
        break;
    }
    return QStringLiteral("%1: comunicarea a esuat. ").arg(service) + checkNetwork;
}

// Failures that happen before the request leaves: nothing reached the peer.
bool failsBeforeRequest(Failure failure)
{
    // HungUp and the file failures are left out because the request may already have reached the
    // server.
    return failure == Failure::BadAddress || failure == Failure::NotFound || failure == Failure::Refused ||
           failure == Failure::Certificate || failure == Failure::Tls;
}

} // namespace

void check(const CurlEasy &easy, CURLcode code, const Exchange &exchange)
{
    if (code == CURLE_OK)
        return;
    const QString service = serviceName(exchange);
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // curl's connect bound covers the TLS or SSH handshake too; which bound passed shows in
        // the time spent (the nearer one), or, for equal bounds, in whether TCP got through.
        curl_off_t spentUs = 0;
        curl_off_t connectedUs = 0;
        curl_easy_getinfo(easy.handle(), CURLINFO_TOTAL_TIME_T, &spentUs);
        curl_easy_getinfo(easy.handle(), CURLINFO_CONNECT_TIME_T, &connectedUs);
        // zero until the connection (TLS included) was ready and the request about to go
        curl_off_t requestUs = 0;
        curl_easy_getinfo(easy.handle(), CURLINFO_PRETRANSFER_TIME_T, &requestUs);
        const qint64 spentMs = spentUs / 1000;
        const int total = exchange.timeoutMs;
        const int connect = exchange.connectTimeoutMs;
        // With only the overall bound set it must be the one that passed; with only the connect
        // bound, the connect message follows.
        bool overall = total > 0;
        if (total > 0 && connect > 0) {
            const qint64 toTotal = qAbs(spentMs - total);
            const qint64 toConnect = qAbs(spentMs - connect);
            // Example: connect 10000 ms, total 30000 ms, 10.2 s spent gives toConnect 200 against
            // toTotal 19800, so the connect bound passed; with both bounds at 15000 the tie goes
            // to the overall bound only if TCP connected.
            overall = toTotal == toConnect ? connectedUs > 0 : toTotal < toConnect;
        }
        if (overall)
            throw NetError(QStringLiteral("%1: nu a raspuns in %2 s. Verificati conexiunea la retea sau "
                                          "incercati mai tarziu.")
                               .arg(service, seconds(total)),
                           timeoutMessage(exchange, total, true), code)
                .markNothingSent(requestUs == 0);
        // With neither bound set, the time-out falls through to the generic message below.
        if (connect > 0)
            throw NetError(QStringLiteral("%1: nu s-a putut conecta in %2 s. ").arg(service, seconds(connect)) +
                               checkNetwork,
                           timeoutMessage(exchange, connect, false), code)
                .markNothingSent(requestUs == 0);
    }
    // The technical detail always carries curl's own text, even when the user message below is
    // replaced.
    QString detail = describe(exchange) + QStringLiteral(": ") + easy.errorText(code);
    const Failure failure = failureOf(code);
    QString message = userText(failure, service);
    // curl's own bounds on what a server sends, told as what happened rather than a hang-up
    if (code == CURLE_RECV_ERROR && easy.errorText(code).contains(QLatin1String("Too large response headers")))
        message = QStringLiteral("%1: serverul a trimis un raspuns cu prea multe linii (antet fara sfarsit); "
                                 "comunicarea a fost oprita.")
                      .arg(service);
    else if (code == CURLE_TOO_MANY_REDIRECTS)
        message = QStringLiteral("%1: serverul a redirectionat cererea de prea multe ori; comunicarea a fost oprita.")
                      .arg(service);
    // The server's own refusal says more than curl's summary.
    const QByteArray server = easy.lastServerLine();
    // The user message gets at most 200 characters of the line, while the detail gets the whole
    // kept line unless curl's text already contains it.
    if (!server.isEmpty()) {
        const QString said = excerpt(server, 200);
        message += QStringLiteral(" Raspunsul serverului: %1").arg(said);
        if (!detail.contains(QString::fromUtf8(server)))
            detail += QStringLiteral(" (server: %1)").arg(QString::fromUtf8(server));
    }
    // Only address, name lookup, refused connection, certificate and TLS failures are marked as
    // never sent.
    throw NetError(message, detail, code).markNothingSent(failsBeforeRequest(failure));
}

} // namespace net::detail
