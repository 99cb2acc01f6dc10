#pragma once

// libcurl plumbing shared by the transports of this folder (not part of the public interface).

#include "NetError.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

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

    // Keeps the last refusal line (4xx/5xx) of a text protocol's server (SMTP, FTP), for messages.
    void captureServerLines();
    QByteArray lastServerLine() const { return m_lastServerLine; }

    // Reads from `data` when curl uploads.
    void setUploadSource(const QByteArray &data);

private:
    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *user);

    CURL *m_curl = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_lastServerLine;
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
};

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

private:
    curl_slist *m_list = nullptr;
};

// The address as shown in messages: scheme, host, port and path, without user information or
// query (query strings of some services carry passwords).
QString displayUrl(const QString &url);

// Throws NetError when `code` is not CURLE_OK: "<what>: <curl text>".
void check(const CurlEasy &easy, CURLcode code, const QString &what);

} // namespace net::detail
