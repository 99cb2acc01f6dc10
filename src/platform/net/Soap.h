#pragma once

// Document-style SOAP 1.1 over HTTP POST.
//
//   QByteArray body;                       // the operation element, written by the caller
//   QXmlStreamWriter w(&body);
//   w.writeNamespace("http://qivWebReport/", "ns1");
//   w.writeStartElement("http://qivWebReport/", "printDoc"); ... w.writeEndElement();
//   net::SoapElement r = net::SoapClient::call(url, "", body);   // the reply's body element
//   QByteArray pdf = net::base64Decode(r.childText("return").toLatin1());
//
// A SOAP fault throws net::SoapFault; an HTTP error without a fault, a reply that is not SOAP
// and transport failures throw net::NetError.

#include "platform/net/Http.h"
#include "platform/net/NetError.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

// Plain values, copied out of the parser as it reads: nothing of a reply keeps the parser's own
// storage, which it would copy whole at each later write while anything shares it.
struct SoapAttribute
{
    QString namespaceUri; // empty for an unprefixed attribute
    QString name;         // local name
    QString value;
};

struct SoapElement
{
    QString namespaceUri; // shared by the elements of one namespace
    QString name; // local name
    QList<SoapAttribute> attributes;
    QString text; // the element's own character data
    QList<SoapElement> children;

    bool isNull() const { return name.isEmpty(); }
    // Value of the attribute with that local name and namespace, null when absent.
    QString attribute(const QString &localName, const QString &namespaceUri = QString()) const;
    // First child with that local name, nullptr when none.
    const SoapElement *child(const QString &localName) const;
    // Text of that child, empty when absent.
    QString childText(const QString &localName) const;
    // xsi:nil="true"
    bool isNil() const;
};

class SoapFault : public NetError
{
public:
    SoapFault(const QString &faultCode, const QString &faultString, const QString &detailMessage);

    QString faultCode() const { return m_faultCode; }
    QString faultString() const { return m_faultString; }
    // Text of the detail's <Exception><message>, empty when the fault has none.
    QString detailMessage() const { return m_detailMessage; }

private:
    QString m_faultCode;
    QString m_faultString;
    QString m_detailMessage;
};

class SoapClient
{
public:
    // POSTs the envelope around `bodyXml` with Content-Type "text/xml; charset=utf-8" and
    // SOAPAction "<soapAction>" (quoted; "" for an empty action) and returns the reply's body
    // element.
    static SoapElement call(const QString &url, const QByteArray &soapAction,
                            const QByteArray &bodyXml, const HttpOptions &options = {});

    // The UTF-8 SOAP 1.1 envelope around `bodyXml`; throws NetError when the result is not
    // well-formed XML.
    static QByteArray envelope(const QByteArray &bodyXml);

    // The first element inside Envelope/Body; throws SoapFault for a fault, NetError when the
    // text is not a SOAP envelope or has a shape refused for what it would cost to read (a DOCTYPE
    // or any "<!" markup but comments and CDATA sections, "--" inside a comment; an XML declaration
    // that cannot be read as it is written; more than 64 attributes on an element, namespace
    // declarations included, 64 namespace declarations or 8192 characters of their URIs in scope,
    // 256 levels of nesting, 100,000 elements and attributes in all).
    static SoapElement parseReply(const QByteArray &xml);
};

} // namespace net
