#include "HttpRequestParser.h"

namespace wqivtest {

bool readHttpRequest(const std::function<bool(QByteArray &)> &readMore, HttpRequestParts &out)
{
    QByteArray data;
    while (!data.contains("\r\n\r\n"))
        if (!readMore(data))
            return false;
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    out.method = requestLine.value(0);
    out.target = requestLine.value(1);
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
    while (data.size() - headEnd - 4 < length)
        if (!readMore(data))
            return false;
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

} // namespace wqivtest
