#pragma once

// libcurl plumbing shared by the transports of this folder (not part of the public interface).

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>
#include <utility>

namespace net::detail {

// curl_global_init once per process.
void ensureCurlInitialised();

// Owns one easy handle with an error buffer; throws NetError when curl cannot make one.
class CurlEasy
{
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;

    CURL *handle() const { return m_curl; }
    // curl's detailed text for the last failure (the error buffer, else the code's text).
    QString errorText(CURLcode code) const;

    // Keeps the last refusal line (4xx/5xx) of a text protocol's server (SMTP, FTP), for messages
    // (its first kServerLineBytes bytes).
    void captureServerLines();
    QByteArray lastServerLine() const { return m_lastServerLine; }

    // Reads from `data` when curl uploads.
    void setUploadSource(const QByteArray &data);

    static constexpr qsizetype kServerLineBytes = 512;

private:
    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *user);

    CURL *m_curl = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_lastServerLine;
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
};

// At most `maxChars` characters of a server's text for a message, "..." marking a cut.
QString excerpt(const QByteArray &text, qsizetype maxChars);

// A curl_slist that frees itself.
class CurlList
{
public:
    CurlList() = default;
    ~CurlList() { curl_slist_free_all(m_list); }
    CurlList(const CurlList &) = delete;
    CurlList &operator=(const CurlList &) = delete;

    void append(const QByteArray &line);
    curl_slist *get() const { return m_list; }
    // Hands the list over (to curl_mime_headers, which then frees it).
    curl_slist *release() { return std::exchange(m_list, nullptr); }

private:
    curl_slist *m_list = nullptr;
};

// A curl_mime (a multipart form or mail) that frees itself. The transfer it is given to must be
// done with it first; destroying it while the easy handle lives is fine (curl unbinds it).
class CurlMime
{
public:
    explicit CurlMime(CURL *curl);
    ~CurlMime() { curl_mime_free(m_mime); }
    CurlMime(const CurlMime &) = delete;
    CurlMime &operator=(const CurlMime &) = delete;

    curl_mime *get() const { return m_mime; }
    curl_mimepart *addPart();

private:
    curl_mime *m_mime = nullptr;
};

// Throws NetError for a curl_mime_* call that failed (only memory can run out for those used).
void checkMime(CURLcode code);

// The address as shown in messages: scheme, host, port and path, without user information or
// query (query strings of some services carry passwords).
QString displayUrl(const QString &url);

// Sets curl's connect and overall time-outs (0: none).
void setTimeouts(CURL *curl, int connectTimeoutMs, int timeoutMs);

// How a transfer is named in its error messages: the service it talks to ("FAN Courier", may be
// empty), the exchange ("POST https://host/path") and the bounds it ran under.
struct Exchange
{
    QString service;
    QString what;
    int connectTimeoutMs = 0;
    int timeoutMs = 0;
    QString host; // the peer's host, naming it in messages when no service is given
};

// Trusts the certificates of the PEM file `caFile` besides the system's CA store (curl's own
// CA file alone would replace the store). Throws NetError naming the exchange when the file
// cannot be read.
void addTrustedCertificates(CURL *curl, const QString &caFile, const Exchange &exchange);

// "<service>: <what>" (just <what> without a service).
QString describe(const Exchange &exchange);
// The service as messages name it: its name, else the peer's host, else "Serverul".
QString serviceName(const Exchange &exchange);
// "<service>: no answer within <n> s (<what>)"; `limitMs` is the bound that passed.
QString timeoutMessage(const Exchange &exchange, int limitMs, bool connected);

// curl_easy_perform through the installed transfer runner (see TransferRunner.h): the handle
// and everything its callbacks touch belong to the transfer until it returns.
CURLcode perform(CurlEasy &easy, const Exchange &exchange);

// Throws NetError when `code` is not CURLE_OK. The message names the service, says in the
// program's language what happened and what to check (for a time-out: the bound that passed,
// in seconds); the detail is "<service>: <what>: <curl text>" (or the time-out's technical
// text above), with the server's refusal line when there is one.
void check(const CurlEasy &easy, CURLcode code, const Exchange &exchange);

} // namespace net::detail
