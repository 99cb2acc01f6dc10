/*
 * Parses one HTTP request from bytes pulled through the caller's readMore callback, so the same
 * code serves plain sockets and TLS. readHttpRequest reads up to the blank line, splits the head,
 * then keeps reading until Content-Length body bytes have arrived. headerValue and parseMultipart
 * then work on the parts it filled in.
 */
#include "HttpRequestParser.h"

namespace wqivtest {

bool readHttpRequest(const std::function<bool(QByteArray &)> &readMore, HttpRequestParts &out)
{
    QByteArray data;
    while (!data.contains("\r\n\r\n"))
        if (!readMore(data))
            return false;
    // The head ends at the first CR LF CR LF, so the body starts four bytes later, at headEnd + 4.
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    // Splitting on LF leaves a CR at the end of each line, which trimmed() removes below.
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    out.method = requestLine.value(0);
    out.target = requestLine.value(1);
    // Without a Content-Length header the length stays 0 and the body is empty; when the header
    // repeats, the last value wins.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (out.headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = out.headers.last().second.toLongLong();
    }
    // With headEnd 100 and length 10, reading goes on until data holds at least 114 bytes.
    while (data.size() - headEnd - 4 < length)
        if (!readMore(data))
            return false;
    // Bytes past the declared length are dropped.
    out.body = data.mid(headEnd + 4, length);
    return true;
}

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return "<absent>";
}

QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FormPart> parts;
    const QByteArray marker = "boundary=";
    const qsizetype b = contentType.indexOf(marker);
    if (!contentType.startsWith("multipart/form-data") || b < 0)
        return parts;
    QByteArray boundary = contentType.mid(b + marker.size());
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delim = "--" + boundary;
    // The body must start with the first delimiter and end with the closing one plus CR LF, so no
    // preamble or epilogue is accepted.
    if (!body.startsWith(delim + "\r\n") || !body.endsWith(delim + "--\r\n"))
        return parts;
    qsizetype pos = delim.size() + 2;
    for (;;) {
        // Each part ends at CR LF followed by the delimiter; a missing delimiter or a part without
        // a header block empties the whole result rather than returning the parts found so far.
        const qsizetype next = body.indexOf("\r\n" + delim, pos);
        if (next < 0)
            return {};
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return {};
        FormPart p;
        p.headers = chunk.left(headEnd);
        p.data = chunk.mid(headEnd + 4);
        const qsizetype n = p.headers.indexOf("name=\"");
        if (n >= 0)
            p.name = p.headers.mid(n + 6, p.headers.indexOf('"', n + 6) - n - 6);
        parts.append(p);
        pos = next + 2 + delim.size();
        // Two dashes after a delimiter mark the closing one.
        if (body.mid(pos, 2) == "--")
            return parts;
        pos += 2; // CR LF after the delimiter
    }
}

} // namespace wqivtest
