#pragma once

// The fields and files of a multipart/form-data request, in the order added. libcurl writes the
// body (boundary, part headers, Content-Length) when Http::post sends it.
//
//   net::Multipart form;
//   form.addField("username", user);
//   form.addField("password", password);
//   form.addFile("fisier", "awb.csv", csv, "text/csv");
//   net::Http::post(url, {}, form);

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

class Multipart
{
public:
    struct Part
    {
        QByteArray name;        // UTF-8
        QByteArray data;        // sent byte for byte
        bool isFile = false;
        QByteArray fileName;    // UTF-8; files only
        QByteArray contentType; // files only
    };

    // Values go as given, in UTF-8: nothing is trimmed or escaped.
    void addField(const QString &name, const QString &value);
    // An empty contentType means application/octet-stream.
    void addFile(const QString &name, const QString &fileName, const QByteArray &data,
                 const QByteArray &contentType = "application/octet-stream");

    const QList<Part> &parts() const { return m_parts; }
    bool isEmpty() const { return m_parts.isEmpty(); }

private:
    QList<Part> m_parts;
};

} // namespace net
