#pragma once

// multipart/form-data bodies, parts in the order added.
//
//   net::Multipart form;
//   form.addField("username", user);
//   form.addField("password", password);
//   net::Http::post(url, {}, form.body(), form.contentType());

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

class Multipart
{
public:
    Multipart();

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &data,
                 const QByteArray &contentType = "application/octet-stream");

    QByteArray body() const;
    // "multipart/form-data; boundary=..." for body(). The boundary is random, kept once chosen,
    // and chosen again only if a part added later contains it.
    QByteArray contentType() const;
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    const QByteArray &boundary() const;

    struct Part
    {
        QByteArray name;
        QByteArray fileName;
        bool isFile = false;
        QByteArray contentType;
        QByteArray data;
    };
    QList<Part> m_parts;
    void keepBoundaryUnique();
    QByteArray m_boundary;
};

} // namespace net
