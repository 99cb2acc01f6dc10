#include "platform/net/Multipart.h"

#include <QRandomGenerator>

namespace net {

namespace {

// Quoted parameter value of Content-Disposition, escaped as browsers do.
QByteArray quoted(const QByteArray &value)
{
    QByteArray out = value;
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

QByteArray randomBoundary()
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray b = "----wqivFormBoundary";
    for (int i = 0; i < 24; ++i)
        b.append(alphabet[QRandomGenerator::global()->bounded(62)]);
    return b;
}

} // namespace

Multipart::Multipart() : m_boundary(randomBoundary()) {}

void Multipart::addField(const QString &name, const QString &value)
{
    m_parts.append(Part{name.toUtf8(), {}, false, {}, value.toUtf8()});
    keepBoundaryUnique();
}

void Multipart::addFile(const QString &name, const QString &fileName, const QByteArray &data,
                        const QByteArray &contentType)
{
    m_parts.append(Part{name.toUtf8(), fileName.toUtf8(), true,
                        contentType.isEmpty() ? QByteArray("application/octet-stream")
                                              : contentType,
                        data});
    keepBoundaryUnique();
}

// The boundary is fixed when parts are added, so body() and contentType() always agree.
void Multipart::keepBoundaryUnique()
{
    auto clashes = [this](const QByteArray &b) {
        for (const Part &p : m_parts)
            if (p.data.contains(b) || p.name.contains(b) || p.fileName.contains(b))
                return true;
        return false;
    };
    while (clashes(m_boundary))
        m_boundary = randomBoundary();
}

const QByteArray &Multipart::boundary() const
{
    return m_boundary;
}

QByteArray Multipart::body() const
{
    const QByteArray boundary = this->boundary();

    QByteArray out;
    for (const Part &p : m_parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quoted(p.name);
        if (p.isFile)
            out += "; filename=" + quoted(p.fileName) + "\r\nContent-Type: " + p.contentType;
        out += "\r\n\r\n";
        out += p.data;
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray Multipart::contentType() const
{
    return "multipart/form-data; boundary=" + boundary();
}

} // namespace net
