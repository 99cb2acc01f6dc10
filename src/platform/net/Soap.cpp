#include "platform/net/Soap.h"

#include "platform/net/CurlSupport.h"
#include "platform/net/XmlScreen.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace net {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The bounds of a reply's shape, far beyond what the services send (a few elements, five or six
// namespaces): past them the parser would spend memory or time out of proportion to the reply.
// QXmlStreamReader checks an element's attributes for duplicates pairwise (a few thousand on one
// element cost it seconds), looks each prefix up among the declarations in scope and keeps a frame
// for each open element; each element and attribute kept costs some hundred bytes.
constexpr int maxAttributes = 64; // on one element, namespace declarations included
constexpr int maxDepth = 256;
constexpr int maxNamespaces = 64;             // declarations in scope
constexpr qsizetype maxNamespaceChars = 8192; // characters of their prefixes and URIs
constexpr int maxNodes = 100'000;             // elements and attributes kept, in all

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

[[noreturn]] void refuse(const QString &what, const QString &english)
{
    throw RefusedShape(what + QStringLiteral("; raspunsul a fost refuzat."), english);
}

[[noreturn]] void refuseShape(XmlScreen::Refused why)
{
    switch (why) {
    case XmlScreen::Refused::Doctype:
        // The services' XML has no use for a DTD, and its entities can blow a small reply up into
        // gigabytes of text.
        refuse(QStringLiteral("raspunsul contine o declaratie DOCTYPE, pe care programul nu o accepta"),
               QStringLiteral("the reply has a DOCTYPE declaration"));
    case XmlScreen::Refused::Attributes:
        refuse(QStringLiteral("un element al raspunsului are mai mult de %1 de atribute").arg(maxAttributes),
               QStringLiteral("an element of the reply has more than %1 attributes").arg(maxAttributes));
    case XmlScreen::Refused::Depth:
        refuse(QStringLiteral("raspunsul are elemente imbricate pe mai mult de %1 de niveluri").arg(maxDepth),
               QStringLiteral("the SOAP reply is nested deeper than %1 elements").arg(maxDepth));
    case XmlScreen::Refused::Namespaces:
        refuse(QStringLiteral("un element al raspunsului are in vigoare mai mult de %1 de declaratii de spatii de "
                              "nume").arg(maxNamespaces),
               QStringLiteral("an element of the reply has more than %1 namespace declarations in scope")
                   .arg(maxNamespaces));
    case XmlScreen::Refused::NamespaceChars:
        refuse(QStringLiteral("declaratiile de spatii de nume in vigoare pentru un element al raspunsului au peste "
                              "%1 de caractere").arg(maxNamespaceChars),
               QStringLiteral("the namespace declarations in scope of an element of the reply have more than %1 "
                              "characters").arg(maxNamespaceChars));
    case XmlScreen::Refused::Markup:
        refuse(QStringLiteral("raspunsul contine un marcaj \"<!\" care nu este nici comentariu, nici sectiune CDATA, "
                              "sau un comentariu cu \"--\" in el"),
               QStringLiteral("the reply has \"<!\" markup other than a comment or a CDATA section, or \"--\" "
                              "inside a comment"));
    case XmlScreen::Refused::TokenLength: // not bound: the parser is handed the reply whole, and reads each once
        refuse(QStringLiteral("raspunsul are un comentariu, o sectiune CDATA sau o instructiune prea lunga"),
               QStringLiteral("the reply has a comment, CDATA section or processing instruction too long"));
    case XmlScreen::Refused::Declaration:
        break;
    }
    refuse(QStringLiteral("raspunsul are o declaratie XML care nu poate fi citita (numeste o codificare "
                          "necunoscuta sau alta decat cea in care este scrisa, sau are alte atribute decat version, "
                          "encoding si standalone)"),
           QStringLiteral("the reply's XML declaration cannot be read in the encoding it names, or holds more "
                          "than version, encoding and standalone"));
}

// The reply's text as the screen (net::XmlScreen) read it, handed to the parser whole: the parser
// reads the very characters the screen passed, whatever encoding the reply's declaration names, and
// reads each construct once (handed the reply a piece at a time, it read a comment or CDATA section
// still open at a piece's end again from its start with each piece: minutes for one of 16 MB).
class ScreenedReply
{
public:
    explicit ScreenedReply(const QByteArray &xml)
    {
        try {
            XmlTextDecoder decoder(xmlDecoderFor(xml.left(declarationBytes)));
            const QString text = decoder.decode(xml);
            decoder.finish(); // a character the reply's end cuts is no text either
            // what the parser, reading the bytes itself, refused as "incorrectly encoded content"
            if (decoder.hasError())
                throw NetError(QStringLiteral("the reply is not valid %1 text").arg(QString::fromLatin1(decoder.name())));
            m_reader.addData(text);
        } catch (XmlScreen::Refused why) {
            refuseShape(why);
        }
    }

    const QXmlStreamReader &reader() const { return m_reader.reader(); }

    QXmlStreamReader::TokenType next()
    {
        try {
            return m_reader.readNext();
        } catch (XmlScreen::Refused why) {
            refuseShape(why);
        }
    }

private:
    // where the XML declaration must end
    static constexpr qsizetype declarationBytes = 64 * 1024;

    ScreenedXmlReader m_reader{{.attributes = maxAttributes,
                                .depth = maxDepth,
                                .namespaces = maxNamespaces,
                                .namespaceChars = maxNamespaceChars}};
};

// The namespaces in scope, each URI copied once, where it is declared: the elements and
// attributes in a namespace share that copy.
class Namespaces
{
public:
    // The declarations of the element just opened.
    void open(const QXmlStreamReader &r)
    {
        m_marks.push_back(m_declared.size());
        for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
            m_declared.push_back({d.prefix().toString(), d.namespaceUri().toString()});
    }

    void close()
    {
        m_declared.resize(m_marks.back());
        m_marks.pop_back();
    }

    // The URI the parser resolved a name's prefix to.
    QString uri(QStringView prefix, QStringView resolved) const
    {
        if (resolved.isEmpty())
            return {};
        for (auto d = m_declared.rbegin(); d != m_declared.rend(); ++d)
            if (d->prefix == prefix)
                return d->uri;
        return resolved.toString(); // "xml", which is never declared
    }

private:
    struct Declared
    {
        QString prefix, uri;
    };
    std::vector<Declared> m_declared;
    std::vector<size_t> m_marks;
};

// Reads the element the reader stands on (StartElement) with everything inside it, in one loop
// over the tokens with a stack of the elements open below it (no call per level).
SoapElement readElement(ScreenedReply &in)
{
    const QXmlStreamReader &r = in.reader();
    Namespaces namespaces;
    int nodes = 0;
    const auto count = [&nodes] {
        if (++nodes > maxNodes)
            refuse(QStringLiteral("raspunsul are mai mult de %1 de elemente si atribute").arg(maxNodes),
                   QStringLiteral("the reply has more than %1 elements and attributes").arg(maxNodes));
    };
    std::vector<SoapElement> open;
    for (auto token = QXmlStreamReader::StartElement;; token = in.next()) {
        if (token == QXmlStreamReader::StartElement) {
            count();
            namespaces.open(r);
            SoapElement &e = open.emplace_back();
            e.namespaceUri = namespaces.uri(r.prefix(), r.namespaceUri());
            e.name = r.name().toString();
            for (const QXmlStreamAttribute &a : r.attributes()) {
                count();
                e.attributes.append({namespaces.uri(a.prefix(), a.namespaceUri()), a.name().toString(),
                                     a.value().toString()});
            }
        } else if (token == QXmlStreamReader::Characters) {
            open.back().text += r.text();
        } else if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid
                   || token == QXmlStreamReader::EndDocument) {
            // an error leaves the elements open: the caller sees it in the reader
            namespaces.close();
            SoapElement closed = std::move(open.back());
            open.pop_back();
            if (open.empty() || token != QXmlStreamReader::EndElement)
                return closed;
            open.back().children.append(std::move(closed));
        }
    }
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

QString SoapElement::attribute(const QString &localName, const QString &namespaceUri) const
{
    for (const SoapAttribute &a : attributes)
        if (a.name == localName && a.namespaceUri == namespaceUri)
            return a.value;
    return {};
}

bool SoapElement::isNil() const
{
    const QString nil = attribute(QStringLiteral("nil"), xsiNs);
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
    ScreenedReply in(xml);
    const QXmlStreamReader &r = in.reader();
    SoapElement root;
    for (auto token = in.next(); token != QXmlStreamReader::Invalid && token != QXmlStreamReader::EndDocument;
         token = in.next()) {
        if (token == QXmlStreamReader::StartElement) {
            root = readElement(in);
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
