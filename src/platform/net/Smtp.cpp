/*
 * Sends one mail through libcurl's SMTP support. Smtp::send rejects a message without recipients
 * and checks every attachment before any connection, then sets the URL, STARTTLS, certificate
 * checks, time-outs, credentials and envelope addresses on one easy handle. addMessageHeaders
 * fills the header list and addBody fills the MIME tree. Both are attached to the handle and must
 * stay alive in send's scope until perform returns. singleLine, fileNameParameter and
 * encodeHeaderText keep user text from breaking or corrupting header lines.
 */
#include "platform/net/Smtp.h"

#include "platform/net/CurlSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace net {

using detail::CurlEasy;
using detail::CurlList;
using detail::CurlMime;

namespace {

// True only when every character is printable ASCII (0x20 to 0x7E); tab, CR, LF or any non-ASCII
// character gives false, and an empty string gives true.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A header value may never break its line: a CR or LF from user data would start a new header.
QByteArray singleLine(const QString &text)
{
    QString s = text;
    // Each CR and each LF becomes one space, so "a\r\nb" gives "a  b" with two spaces.
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.toUtf8();
}

QByteArray randomToken(int length)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(alphabet[QRandomGenerator::global()->bounded(36)]);
    return out;
}

// A file name parameter of Content-Type or Content-Disposition: quoted when printable ASCII,
// else in RFC 2231 form (a header holds no raw UTF-8).
QByteArray fileNameParameter(const char *parameter, const QString &name)
{
    if (isPlainAscii(name)) {
        QByteArray quoted = name.toLatin1();
        // Backslashes are doubled before quotes are escaped, so the backslash added before a quote
        // is not doubled again.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return QByteArray(parameter) + "=\"" + quoted + '"';
    }
    return QByteArray(parameter) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// Text in canonical form: every line break as CR LF.
QByteArray canonicalText(const QString &text)
{
    QString s = text;
    // A CR LF is first reduced to LF and a lone CR becomes LF, so the final step turns "a\r\nb\rc"
    // into "a\r\nb\r\nc" instead of writing CR CR LF.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s.toUtf8();
}

struct Attachment
{
    QByteArray path; // as the file system names it
    QString name;
    QByteArray contentType;
};

// Every attachment must be readable before anything is sent; libcurl reads them while sending.
QList<Attachment> checkAttachments(const QStringList &paths)
{
    QList<Attachment> out;
    QMimeDatabase mimes;
    for (const QString &path : paths) {
        QFile file(path);
        // The file is opened only to prove it can be read; QFile closes it at the end of the
        // iteration.
        if (!file.open(QIODevice::ReadOnly))
            throw NetError(QStringLiteral("Atasamentul %1 nu poate fi citit: %2").arg(path, file.errorString()),
                           QStringLiteral("cannot read the attachment %1: %2").arg(path, file.errorString()), 0);
        Attachment a;
        a.path = QFile::encodeName(path);
        a.name = QFileInfo(path).fileName();
        // The type is guessed from the extension alone, without reading the content; an unknown
        // type falls back to octet-stream.
        a.contentType = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
        if (a.contentType.isEmpty())
            a.contentType = "application/octet-stream";
        out.append(a);
    }
    return out;
}

// Date, From, To, Subject and Message-ID; libcurl adds MIME-Version and the Content-Type.
void addMessageHeaders(CurlList &headers, const MailMessage &m)
{
    headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    if (!m.from.isEmpty())
        headers.append("From: " + singleLine(m.from));
    QStringList to;
    for (const QString &r : m.to)
        to << QString::fromUtf8(singleLine(r));
    // send has already rejected an empty list, so there is always at least one address; non-ASCII
    // addresses go as raw UTF-8, unlike the subject.
    headers.append("To: " + to.join(QStringLiteral(", ")).toUtf8());
    headers.append("Subject: " + Smtp::encodeHeaderText(m.subject));
    // 24 characters drawn from 36 symbols make the local part of the ID.
    headers.append("Message-ID: <" + randomToken(24) + "@wqiv>");
}

// multipart/mixed: the text inline, then the attachments in order.
void addBody(CurlMime &mime, const MailMessage &m, const QList<Attachment> &attachments)
{
    const QByteArray text = canonicalText(m.body);
    curl_mimepart *part = mime.addPart();
    detail::checkMime(curl_mime_data(part, text.constData(), size_t(text.size())));
    detail::checkMime(curl_mime_type(part, "text/plain; charset=UTF-8"));
    detail::checkMime(curl_mime_encoder(part, "base64"));
    CurlList inlineHeaders;
    inlineHeaders.append("Content-Disposition: inline");
    // release hands the list to curl, and the 1 lets curl free it together with the part.
    detail::checkMime(curl_mime_headers(part, inlineHeaders.release(), 1));

    for (const Attachment &a : attachments) {
        part = mime.addPart();
        // The file may have become unreadable since checkAttachments; its content is read only
        // while the transfer runs.
        if (curl_mime_filedata(part, a.path.constData()) != CURLE_OK)
            throw NetError(QStringLiteral("Atasamentul %1 nu poate fi citit.").arg(QFile::decodeName(a.path)),
                           QStringLiteral("cannot read the attachment %1").arg(QFile::decodeName(a.path)), 0);
        detail::checkMime(curl_mime_filename(part, a.name.toUtf8().constData()));
        // For example "application/pdf; name=\"F1.pdf\"".
        const QByteArray type = a.contentType + "; " + fileNameParameter("name", a.name);
        detail::checkMime(curl_mime_type(part, type.constData()));
        detail::checkMime(curl_mime_encoder(part, "base64"));
        // curl would write a non-ASCII name as raw UTF-8 in its own Content-Disposition.
        if (!isPlainAscii(a.name)) {
            CurlList disposition;
            disposition.append("Content-Disposition: attachment; " + fileNameParameter("filename", a.name));
            detail::checkMime(curl_mime_headers(part, disposition.release(), 1));
        }
    }
}

} // namespace

QByteArray Smtp::encodeHeaderText(const QString &text)
{
    // An ASCII or empty subject goes out as is.
    if (isPlainAscii(text))
        return text.toLatin1();
    // 45 bytes of UTF-8 give 60 Base64 characters: "=?UTF-8?B?" + 60 + "?=" is 72 < 75.
    constexpr qsizetype maxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character so its four UTF-8 bytes never split across
        // two encoded words; a high surrogate at the very end is taken alone.
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray piece = text.mid(i, n).toUtf8();
        i += n - 1;
        // A new word starts when the next character would pass 45 bytes: 16 three-byte characters
        // give one word of 45 bytes and a second of 3.
        if (chunk.size() + piece.size() > maxBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += piece;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

void Smtp::send(const SmtpServer &server, const MailMessage &message)
{
    const QString where = QStringLiteral("SMTP %1:%2").arg(server.host).arg(server.port);
    const detail::Exchange exchange{server.service, where, server.connectTimeoutMs, server.timeoutMs, server.host};
    if (message.to.isEmpty())
        throw NetError(detail::serviceName(exchange) + QStringLiteral(": mesajul nu are destinatar."),
                       detail::describe(exchange) + QStringLiteral(": the message has no recipient"), 0);
    const QList<Attachment> attachments = checkAttachments(message.attachmentPaths);

    CurlEasy easy;
    CURL *c = easy.handle();
    // An IPv6 literal must be bracketed in the URL: "::1" becomes "[::1]".
    const QString host = server.host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + server.host + QLatin1Char(']')
                             : server.host;
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(host).arg(server.port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes STARTTLS mandatory, so the session fails instead of going on in plain
    // text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(server.secure ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, server.verifyPeer ? 1L : 0L);
    // 2 checks that the certificate names the host; with verifyPeer off, neither the chain nor the
    // name is checked.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, server.verifyPeer ? 2L : 0L);
    if (server.verifyPeer && !server.caFile.isEmpty())
        detail::addTrustedCertificates(c, server.caFile, exchange);
    detail::setTimeouts(c, server.connectTimeoutMs, server.timeoutMs);

    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Credentials are set only when a user is given; with a user, an empty password is still sent.
    if (!server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    // Without CURLOPT_MAIL_FROM curl announces the null sender "<>".
    const QByteArray from = '<' + singleLine(message.from) + '>';
    // from is built in every case but used only for a non-empty sender.
    if (!message.from.isEmpty())
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    CurlList recipients;
    // Each recipient becomes one RCPT TO, in angle brackets, with line breaks turned into spaces.
    for (const QString &r : message.to)
        recipients.append('<' + singleLine(r) + '>');
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    // For a mail, curl takes the message's own headers from CURLOPT_HTTPHEADER.
    CurlList headers;
    addMessageHeaders(headers, message);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    CurlMime mime(c);
    addBody(mime, message, attachments);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    easy.captureServerLines();

    detail::check(easy, detail::perform(easy, exchange), exchange);
}

} // namespace net
