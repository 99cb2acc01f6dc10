/*
 * Sends an in-memory byte array to an FTP or SFTP server through libcurl. url builds the address
 * from the target: the host (bracketed when it holds a colon), an optional port, and the path
 * split on '/', with empty and "." segments dropped and each remaining segment percent-encoded.
 * upload rejects a path with no file name before making any connection. It then sets up a curl
 * handle with the credentials, timeouts and protocol options, and performs the transfer with the
 * data as its source.
 */
#include "platform/net/FileUpload.h"

#include "platform/net/CurlSupport.h"

#include <QStringList>
#include <QUrl>

namespace net {

using detail::CurlEasy;

namespace {

// A port of 0 or less is left out, so curl uses the scheme's default; host "::1" with port 21
// gives "[::1]:21".
QString hostPort(const UploadTarget &t)
{
    QString host = t.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + t.host + QLatin1Char(']')
                                                     : t.host;
    return t.port > 0 ? host + QLatin1Char(':') + QString::number(t.port) : host;
}

QString encodedSegments(const QString &path)
{
    QStringList out;
    // For "/in/./F 1.xml" the segments "in" and "F 1.xml" remain, giving "in/F%201.xml".
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (segment != QLatin1String("."))
            out << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return out.join(QLatin1Char('/'));
}

} // namespace

QString FileUpload::url(const UploadTarget &t)
{
    const bool absolute = t.remotePath.startsWith(QLatin1Char('/'));
    const QString segments = encodedSegments(t.remotePath);
    if (t.protocol == UploadProtocol::Ftp)
        // FTP paths are relative to the login directory; %2F makes curl start at the root.
        return QStringLiteral("ftp://") + hostPort(t) + (absolute ? "/%2F" : "/") + segments;
    // SFTP paths are absolute; "~" is the home directory.
    return QStringLiteral("sftp://") + hostPort(t) + (absolute ? "/" : "/~/") + segments;
}

void FileUpload::upload(const UploadTarget &t, const QByteArray &data)
{
    const char *scheme = t.protocol == UploadProtocol::Ftp ? "FTP" : "SFTP";
    const QString where = QStringLiteral("%1 upload to %2%3%4")
                              .arg(QLatin1String(scheme), hostPort(t),
                                   t.remotePath.startsWith(QLatin1Char('/')) ? "" : "/",
                                   t.remotePath);
    const detail::Exchange exchange{t.service, where, t.connectTimeoutMs, t.timeoutMs, t.host};
    // Checked before any curl handle exists, so the error carries code 0.
    if (t.remotePath.isEmpty() || t.remotePath.endsWith(QLatin1Char('/')))
        throw NetError(detail::serviceName(exchange) + QStringLiteral(": lipseste numele fisierului de trimis."),
                       detail::describe(exchange) + QStringLiteral(": no file name given"), 0);

    CurlEasy easy;
    CURL *c = easy.handle();
    const QByteArray address = url(t).toUtf8();
    const QByteArray user = t.user.toUtf8();
    const QByteArray password = t.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    detail::setTimeouts(c, t.connectTimeoutMs, t.timeoutMs);

    if (t.protocol == UploadProtocol::Ftp) {
        // No directory is created on the server, so a missing directory makes the upload fail.
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
        if (t.ftpActive)
            curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        else
            curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        easy.captureServerLines();
    } else {
        // No CURLOPT_SSH_KNOWNHOSTS: any host key is accepted.
        curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES,
                         long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    }

    easy.setUploadSource(data);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // The byte count of data is given to curl before the transfer starts.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    detail::check(easy, detail::perform(easy, exchange), exchange);
}

} // namespace net
