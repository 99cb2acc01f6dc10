#include "platform/net/Smtp.h"

#include "platform/net/Base64.h"
#include "platform/net/CurlSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace net {

using detail::CurlEasy;
using detail::CurlList;

namespace {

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

// Content-Disposition / Content-Type file name parameter (RFC 2231 for non-ASCII names).
QByteArray fileNameParameter(const char *parameter, const QString &name)
{
    if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return QByteArray(parameter) + "=\"" + name.toLatin1() + '"';
    return QByteArray(parameter) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// Text in canonical form: every line break as CR LF.
QByteArray canonicalText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s.toUtf8();
}

struct Attachment
{
    QString name;
    QByteArray contentType;
    QByteArray data;
};

QList<Attachment> readAttachments(const QStringList &paths)
{
    QList<Attachment> out;
    QMimeDatabase mimes;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw NetError(QStringLiteral("cannot read the attachment %1: %2")
                               .arg(path, file.errorString()));
        Attachment a;
        a.name = QFileInfo(path).fileName();
        a.contentType = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
        if (a.contentType.isEmpty())
            a.contentType = "application/octet-stream";
        a.data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw NetError(QStringLiteral("cannot read the attachment %1: %2")
                               .arg(path, file.errorString()));
        out.append(a);
    }
    return out;
}

QByteArray compose(const MailMessage &m, const QList<Attachment> &attachments)
{
    QByteArray out;
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    if (!m.from.isEmpty())
        out += "From: " + singleLine(m.from) + "\r\n";
    QStringList to;
    for (const QString &r : m.to)
        to << QString::fromUtf8(singleLine(r));
    out += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + Smtp::encodeHeaderText(m.subject) + "\r\n";
    out += "Message-ID: <" + randomToken(24) + "@wqiv>\r\n";
    out += "MIME-Version: 1.0\r\n";

    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: base64\r\n";
    const QByteArray text = base64Lines(canonicalText(m.body)) + "\r\n";
    if (attachments.isEmpty()) {
        out += textHeaders + "\r\n" + text;
        return out;
    }

    const QByteArray boundary = "=_wqiv_" + randomToken(32);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + textHeaders + "\r\n" + text;
    for (const Attachment &a : attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + a.contentType + "; " + fileNameParameter("name", a.name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter("filename", a.name) + "\r\n\r\n";
        out += base64Lines(a.data) + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace

QByteArray Smtp::encodeHeaderText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // 45 bytes of UTF-8 give 60 Base64 characters: "=?UTF-8?B?" + 60 + "?=" is 72 < 75.
    constexpr qsizetype maxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray piece = text.mid(i, n).toUtf8();
        i += n - 1;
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

QByteArray Smtp::composeMessage(const MailMessage &message)
{
    return compose(message, readAttachments(message.attachmentPaths));
}

void Smtp::send(const SmtpServer &server, const MailMessage &message)
{
    const QString where = QStringLiteral("SMTP %1:%2").arg(server.host).arg(server.port);
    const detail::Exchange exchange{server.service, where, server.connectTimeoutMs, server.timeoutMs};
    if (message.to.isEmpty())
        throw NetError(detail::describe(exchange) + QStringLiteral(": the message has no recipient"));
    const QByteArray mime = composeMessage(message);

    CurlEasy easy;
    CURL *c = easy.handle();
    const QString host = server.host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + server.host + QLatin1Char(']')
                             : server.host;
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(host).arg(server.port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(server.secure ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, server.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, server.verifyPeer ? 2L : 0L);
    if (server.verifyPeer && !server.caFile.isEmpty())
        detail::addTrustedCertificates(c, server.caFile, exchange);
    detail::setTimeouts(c, server.connectTimeoutMs, server.timeoutMs);

    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    if (!server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    // Without CURLOPT_MAIL_FROM curl announces the null sender "<>".
    const QByteArray from = '<' + singleLine(message.from) + '>';
    if (!message.from.isEmpty())
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    CurlList recipients;
    for (const QString &r : message.to)
        recipients.append('<' + singleLine(r) + '>');
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    easy.setUploadSource(mime);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    easy.captureServerLines();

    detail::check(easy, curl_easy_perform(c), exchange);
}

} // namespace net
