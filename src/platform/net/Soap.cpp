#include "platform/net/Soap.h"

#include "platform/net/CurlSupport.h"
#include "platform/net/XmlScreen.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace net {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Far more than any element of the services' replies carries (namespace declarations
// included); QXmlStreamReader checks an element's attributes for duplicates pairwise, so a few
// thousand on one element cost it many seconds before it hands the element over.
constexpr int maxAttributes = 64;

// A reply refused for its shape: `what` says it for the user (after the service's name),
// `english` for the detail.
class RefusedShape : public NetError
{
public:
    RefusedShape(const QString &what, const QString &english)
        : NetError(what.left(1).toUpper() + what.mid(1), english, 0), m_what(what), m_english(english) {}
    QString said() const { return m_what; }
    QString english() const { return m_english; }

private:
    QString m_what;
    QString m_english;
};

[[noreturn]] void refuseDoctype()
{
    // The services' XML has no use for a DTD, and its entities can blow a small reply up into
    // gigabytes of text.
    throw RefusedShape(QStringLiteral("raspunsul contine o declaratie DOCTYPE, pe care programul nu o accepta; "
                                      "raspunsul a fost refuzat."),
                       QStringLiteral("the reply has a DOCTYPE declaration"));
}

[[noreturn]] void refuseAttributes()
{
    throw RefusedShape(QStringLiteral("un element al raspunsului are mai mult de %1 de atribute; raspunsul a fost "
                                      "refuzat.")
                           .arg(maxAttributes),
                       QStringLiteral("an element of the reply has more than %1 attributes").arg(maxAttributes));
}

// Screens the reply before the parser sees it (net::XmlScreen), decoding it a piece at a time as
// the parser will: a DOCTYPE, or a start tag with more attributes than allowed, is refused.
void screenXml(const QByteArray &xml)
{
    constexpr qsizetype piece = 64 * 1024;
    XmlScreen screen(maxAttributes);
    QStringDecoder decode = xmlDecoderFor(xml.left(piece));
    try {
        for (qsizetype at = 0; at < xml.size(); at += piece) {
            const QString text = decode.decode(QByteArrayView(xml).sliced(at, std::min(piece, xml.size() - at)));
            screen.scan(text);
        }
    } catch (XmlScreen::Refused refused) {
        if (refused == XmlScreen::Refused::Doctype)
            refuseDoctype();
        refuseAttributes();
    }
}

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
        if (r.tokenType() == QXmlStreamReader::DTD)
            refuseDoctype();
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
    screenXml(xml);
    QXmlStreamReader r(xml);
    SoapElement root;
    while (!r.atEnd()) {
        r.readNext();
        // also where the screening above cannot see one (an encoding it does not read)
        if (r.tokenType() == QXmlStreamReader::DTD)
            refuseDoctype();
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
    const detail::Exchange exchange{.service = options.service,
                                    .what = QStringLiteral("POST ") + detail::displayUrl(url),
                                    .host = QUrl(url).host()};
    const QString where = detail::describe(exchange);
    // SOAP 1.1 sends faults with status 500; any other failing status without a fault is an
    // HTTP error.
    try {
        if (reply.isSuccess() || reply.status == 500)
            return parseReply(reply.body);
    } catch (const SoapFault &) {
        throw;
    } catch (const RefusedShape &e) {
        throw NetError(detail::serviceName(exchange) + QStringLiteral(": ") + e.said(),
                       where + QStringLiteral(": ") + e.english(), 0);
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
