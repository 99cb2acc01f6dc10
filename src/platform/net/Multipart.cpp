/*
 * Appends form parts to m_parts in call order; every name and a field's value become UTF-8, while
 * file data is kept byte for byte.
 */
#include "platform/net/Multipart.h"

namespace net {

void Multipart::addField(const QString &name, const QString &value)
{
    m_parts.append(Part{name.toUtf8(), value.toUtf8(), false, {}, {}});
}

void Multipart::addFile(const QString &name, const QString &fileName, const QByteArray &data,
                        const QByteArray &contentType)
{
    m_parts.append(Part{name.toUtf8(), data, true, fileName.toUtf8(),
                        contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType});
}

} // namespace net
