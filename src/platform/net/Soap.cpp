#include "platform/net/Soap.h"

#include "platform/net/CurlSupport.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace net {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Far deeper than any reply of the services this talks to; a reply nested deeper is refused
// before the recursion below (and the tree's destruction) could exhaust the stack.
constexpr int maxDepth = 256;

// Reads the element the reader stands on (StartElement) with everything inside it.
SoapElement readElement(QXmlStreamReader &r, int depth = 1)
{
    if (depth > maxDepth)
        throw NetError(QStringLiteral("the SOAP reply is nested deeper than %1 elements").arg(maxDepth));
    SoapElement e;
    e.namespaceUri = r.namespaceUri().toString();
    e.name = r.name().toString();
    e.attributes = r.attributes();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            e.children.append(readElement(r, depth + 1));
        else if (r.isCharacters())
            e.text += r.text();
        else if (r.isEndElement())
            break;
    }
    return e;
}

QString faultMessage(const QString &faultString, const QString &detailMessage)
{
    return detailMessage.isEmpty() ? faultString : detailMessage;
}

} // namespace

const SoapElement *SoapElement::child(const QString &localName) const
{
    for (const SoapElement &c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QString SoapElement::childText(const QString &localName) const
{
    const SoapElement *c = child(localName);
    return c ? c->text : QString();
}

bool SoapElement::isNil() const
{
    const QStringView nil = attributes.value(xsiNs, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

SoapFault::SoapFault(const QString &faultCode, const QString &faultString,
                     const QString &detailMessage)
    : NetError(faultMessage(faultString, detailMessage)), m_faultCode(faultCode),
      m_faultString(faultString), m_detailMessage(detailMessage)
{
}

QByteArray SoapClient::envelope(const QByteArray &bodyXml)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                     " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                     " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                     "<SOAP-ENV:Body>";
    out += bodyXml;
    out += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

    QXmlStreamReader check(out);
    while (!check.atEnd())
        check.readNext();
    if (check.hasError())
        throw NetError(QStringLiteral("the SOAP request is not well-formed XML: %1")
                           .arg(check.errorString()));
    return out;
}

SoapElement SoapClient::parseReply(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    SoapElement root;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            root = readElement(r);
            break;
        }
    }
    if (r.hasError() || root.name != QLatin1String("Envelope") || root.namespaceUri != envelopeNs)
        throw NetError(QStringLiteral("the reply is not a SOAP 1.1 message%1")
                           .arg(r.hasError() ? QStringLiteral(" (") + r.errorString() + ')'
                                             : QString()));
    const SoapElement *body = nullptr;
    for (const SoapElement &c : root.children)
        if (c.name == QLatin1String("Body") && c.namespaceUri == envelopeNs)
            body = &c;
    if (!body || body->children.isEmpty())
        throw NetError(QStringLiteral("the SOAP reply has an empty body"));

    const SoapElement &first = body->children.first();
    if (first.name == QLatin1String("Fault") && first.namespaceUri == envelopeNs) {
        QString detailMessage;
        if (const SoapElement *detail = first.child(QStringLiteral("detail")))
            if (const SoapElement *ex = detail->child(QStringLiteral("Exception")))
                detailMessage = ex->childText(QStringLiteral("message"));
        throw SoapFault(first.childText(QStringLiteral("faultcode")).trimmed(),
                        first.childText(QStringLiteral("faultstring")), detailMessage);
    }
    return first;
}

SoapElement SoapClient::call(const QString &url, const QByteArray &soapAction,
                             const QByteArray &bodyXml, const HttpOptions &options)
{
    const HttpReply reply =
        Http::post(url, {{"SOAPAction", '"' + soapAction + '"'}}, envelope(bodyXml),
                   "text/xml; charset=utf-8", options);
    const QString where =
        detail::describe({.service = options.service, .what = QStringLiteral("POST ") + detail::displayUrl(url),
                          .host = QUrl(url).host()});
    // SOAP 1.1 sends faults with status 500; any other failing status without a fault is an
    // HTTP error.
    try {
        if (reply.isSuccess() || reply.status == 500)
            return parseReply(reply.body);
    } catch (const SoapFault &) {
        throw;
    } catch (const NetError &e) {
        if (reply.isSuccess())
            throw NetError(where + QStringLiteral(": ") + e.message());
    }
    throw HttpStatusError(reply.status, reply.statusText, reply.body,
                          QStringLiteral("%1: HTTP %2 %3")
                              .arg(where)
                              .arg(reply.status)
                              .arg(QString::fromUtf8(reply.statusText)));
}

} // namespace net
