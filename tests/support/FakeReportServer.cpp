/*
 * Serves one loopback HTTP endpoint on its own thread, one connection at a time, for tests of the
 * report client. The constructor binds and starts serve(); serve() polls the listening socket and
 * hands each accepted client to handle(), which reads one request, checks its method, path,
 * headers and printDoc SOAP body, and records it under the mutex whatever the outcome. The reply
 * is then a SOAP fault for an invalid request, a deliberately odd reply chosen by the reportName
 * access property, or a base64 PDF from pdfFor. The destructor sets m_stop and joins the thread
 * before closing the socket.
 */
#include "FakeReportServer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace wqivtest {

namespace {

// The envelope and the body must be in this namespace, and printDoc in reportNs; parsePrintDoc
// compares both exactly.
const QString soapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString reportNs = QStringLiteral("http://qivWebReport/");
// The order of these lists is the order readParameter demands of the children, e.g. dataBase
// before fileType before password.
const QStringList accessProps = {"dataBase", "fileType", "password", "reportName", "user"};
const QStringList paramsProps = {"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"};

// MSG_NOSIGNAL turns a client that has gone away into a false return instead of SIGPIPE; the
// callers ignore the result.
bool sendAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Every reply says Connection: close, matching serve(), which closes the socket after one request.
QByteArray httpReply(int status, const QByteArray &reason, const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray envelope(const QByteArray &inner)
{
    return "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<S:Body>"
           + inner + "</S:Body></S:Envelope>";
}

// An HTTP 500 carrying a SOAP Fault; the detail element is added only for a non-empty
// detailMessage, and both texts are HTML-escaped.
QByteArray faultReply(const QString &faultString, const QString &detailMessage)
{
    QByteArray inner = "<S:Fault xmlns:ns4=\"http://www.w3.org/2003/05/soap-envelope\"><faultcode>S:Server</faultcode><faultstring>"
                       + faultString.toHtmlEscaped().toUtf8() + "</faultstring>";
    if (!detailMessage.isEmpty())
        inner += "<detail><ns2:Exception xmlns:ns2=\"http://qivWebReport/\"><message>"
                 + detailMessage.toHtmlEscaped().toUtf8() + "</message></ns2:Exception></detail>";
    inner += "</S:Fault>";
    return httpReply(500, "Internal Server Error", "text/xml; charset=utf-8", envelope(inner));
}

// Children of a parameter element: unqualified, known, each once, in declaration order.
QString readParameter(QXmlStreamReader &r, const QStringList &allowed, QStringList &order,
                      QMap<QString, QString> &values)
{
    const QString parent = r.name().toString();
    int lastIndex = -1;
    while (r.readNextStartElement()) {
        const QString name = r.name().toString();
        if (!r.namespaceUri().isEmpty())
            return QStringLiteral("%1/%2 is qualified (%3)").arg(parent, name, r.namespaceUri().toString());
        // The index in `allowed` enforces order: after password (index 2), fileType (index 1)
        // fails as out of order, and a second password fails as repeated.
        const int index = int(allowed.indexOf(name));
        if (index < 0)
            return QStringLiteral("%1/%2 is unknown").arg(parent, name);
        if (index <= lastIndex)
            return QStringLiteral("%1/%2 is out of order or repeated").arg(parent, name);
        lastIndex = index;
        order << name;
        // ErrorOnUnexpectedElement makes a nested element an XML error, which ends the loops and
        // surfaces through hasError in parsePrintDoc.
        values.insert(name, r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    }
    return {};
}

QString parsePrintDoc(const QByteArray &body, ReportRequest &req)
{
    QXmlStreamReader r(body);
    // The declaration, when present, must name UTF-8 (without one XML is UTF-8 anyway).
    if (r.readNext() == QXmlStreamReader::StartDocument && !r.documentEncoding().isEmpty()
        && r.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("encoding is \"%1\", not UTF-8").arg(r.documentEncoding().toString());
    if (!r.readNextStartElement() || r.name() != QLatin1String("Envelope") || r.namespaceUri() != soapNs)
        return QStringLiteral("not a SOAP 1.1 envelope");
    bool sawBody = false;
    while (r.readNextStartElement()) {
        // A SOAP Header is accepted and skipped; any other element before Body is a problem.
        if (r.name() == QLatin1String("Header") && r.namespaceUri() == soapNs) {
            r.skipCurrentElement();
            continue;
        }
        if (r.name() != QLatin1String("Body") || r.namespaceUri() != soapNs)
            return QStringLiteral("unexpected element %1 in the envelope").arg(r.name().toString());
        sawBody = true;
        if (!r.readNextStartElement())
            return QStringLiteral("empty body");
        if (r.name() != QLatin1String("printDoc") || r.namespaceUri() != reportNs)
            return QStringLiteral("operation {%1}%2, not printDoc").arg(r.namespaceUri().toString(), r.name().toString());
        QStringList seen;
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            if (!r.namespaceUri().isEmpty())
                return QStringLiteral("parameter %1 is qualified").arg(name);
            seen << name;
            QString problem;
            if (name == QLatin1String("accessPoint"))
                problem = readParameter(r, accessProps, req.accessOrder, req.access);
            else if (name == QLatin1String("paramsCall"))
                problem = readParameter(r, paramsProps, req.paramsOrder, req.params);
            else
                problem = QStringLiteral("unknown parameter %1").arg(name);
            if (!problem.isEmpty())
                return problem;
        }
        // Exactly accessPoint then paramsCall: a swapped, missing or repeated parameter gives a
        // different list.
        if (seen != QStringList{"accessPoint", "paramsCall"})
            return QStringLiteral("parameters %1, expected accessPoint,paramsCall").arg(seen.join(','));
        // Only the first Body is read; the rest of the envelope is not parsed.
        break;
    }
    if (r.hasError())
        return QStringLiteral("XML error: %1").arg(r.errorString());
    if (!sawBody)
        return QStringLiteral("no body");

    // Both the pattern (which requires a zone) and Qt's ISO parse must accept the text, and the
    // instant must be noon UTC: T14:00:00+02:00 passes, T12:00:00+02:00 does not.
    if (req.params.contains(QStringLiteral("dataDoc"))) {
        const QString text = req.params.value(QStringLiteral("dataDoc"));
        static const QRegularExpression xsDateTime(
            QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!xsDateTime.match(text).hasMatch() || !dt.isValid())
            return QStringLiteral("dataDoc \"%1\" is not an xsd:dateTime with a zone").arg(text);
        if (dt.toUTC().time() != QTime(12, 0, 0))
            return QStringLiteral("dataDoc \"%1\" is not 12:00:00 UTC").arg(text);
    }
    if (req.params.contains(QStringLiteral("marcheazaListare"))) {
        const QString b = req.params.value(QStringLiteral("marcheazaListare"));
        // Only the literals true and false are accepted.
        if (b != QLatin1String("true") && b != QLatin1String("false"))
            return QStringLiteral("marcheazaListare \"%1\" is not an xsd:boolean").arg(b);
    }
    return {};
}

} // namespace

// A minimal PDF with an empty page tree; the comment line names the report and document, so the
// bytes differ per report, tipDoc and nrDoc and are the same for the same three.
QByteArray FakeReportServer::pdfFor(const QString &reportName, const QString &tipDoc, const QString &nrDoc)
{
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    pdf += "% report " + reportName.toUtf8() + " document " + tipDoc.toUtf8() + " " + nrDoc.toUtf8() + "\n";
    pdf += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
    return pdf;
}

FakeReportServer::FakeReportServer(const QList<int> &preferredPorts)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        throw std::runtime_error("fake report server: socket() failed");
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    // The preferred ports are tried in order, and port 0 last lets the kernel pick a free one.
    QList<int> candidates = preferredPorts;
    candidates << 0;
    bool bound = false;
    for (int p : candidates) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(p));
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            bound = true;
            break;
        }
    }
    if (!bound || ::listen(m_listen, 16) != 0) {
        ::close(m_listen);
        throw std::runtime_error("fake report server: cannot listen on 127.0.0.1");
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    // The bound port is read back, since with port 0 it is known only now; it is set before the
    // thread starts.
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeReportServer::~FakeReportServer()
{
    // serve() polls with a 50 ms timeout, so it sees the flag within that, unless a client is
    // being handled, which can wait up to 5 seconds per read.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

QList<ReportRequest> FakeReportServer::requests() const
{
    // A copy taken under the lock, as the server thread appends to m_requests.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeReportServer::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void FakeReportServer::serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        handle(client);
        ::close(client);
    }
}

// Reads until the head and Content-Length bytes of body are in: with the blank line at index 100
// and a length of 250, 354 bytes. A 5-second silence or a closed connection ends it with no record
// and no reply.
void FakeReportServer::handle(int client)
{
    // Read the head, then Content-Length bytes of body (what libcurl sends for a POST).
    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype contentLength = -1;
    char buf[8192];
    while (true) {
        if (headEnd >= 0 && data.size() >= headEnd + 4 + contentLength)
            break;
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return;
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        data.append(buf, n);
        // The header name is matched case-insensitively; mid(15) skips "content-length:". Without
        // that header the body is taken as empty.
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            contentLength = 0;
            for (const QByteArray &line : data.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
        }
    }

    ReportRequest req;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    // Lines are split on LF and trimmed, which drops the CR of each CRLF.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    req.method = requestLine.value(0);
    req.target = requestLine.value(1);
    for (const QByteArray &raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            req.contentType = value;
        else if (name == "soapaction")
            req.soapAction = value;
    }
    req.body = data.mid(headEnd + 4, contentLength);

    // The first failing check is the recorded problem; SOAPAction must be exactly a pair of double
    // quotes, and parsePrintDoc runs only when everything before it passes.
    if (req.method != "POST")
        req.problem = QStringLiteral("method %1").arg(QString::fromLatin1(req.method));
    else if (req.target != "/JavaReportService/QivWebReportService?WSDL")
        req.problem = QStringLiteral("path %1").arg(QString::fromLatin1(req.target));
    else if (!req.contentType.toLower().startsWith("text/xml") || !req.contentType.toLower().contains("charset=utf-8"))
        req.problem = QStringLiteral("content type %1").arg(QString::fromLatin1(req.contentType));
    else if (req.soapAction != "\"\"")
        req.problem = QStringLiteral("SOAPAction %1").arg(QString::fromLatin1(req.soapAction));
    else
        req.problem = parsePrintDoc(req.body, req);

    {
        // Each completed request is recorded, invalid ones included, so a test can read its
        // problem.
        std::lock_guard lock(m_mutex);
        m_requests << req;
    }

    // An invalid request gets a fault whose string starts "Cerere invalida: ", with no detail.
    if (!req.problem.isEmpty()) {
        sendAll(client, faultReply(QStringLiteral("Cerere invalida: ") + req.problem, {}));
        return;
    }
    const QString report = req.access.value(QStringLiteral("reportName"));
    // rptHangUp sends nothing; serve() then closes the connection.
    if (report == QLatin1String("rptHangUp"))
        return;
    if (report == QLatin1String("rptFault")) {
        sendAll(client, faultReply(QStringLiteral("Raportul rptFault nu exista"), QStringLiteral("Raportul rptFault nu exista")));
        return;
    }
    if (report == QLatin1String("rptFaultPlain")) {
        sendAll(client, faultReply(QStringLiteral("java.lang.NullPointerException"), {}));
        return;
    }
    if (report == QLatin1String("rptHttp503")) {
        sendAll(client, httpReply(503, "Service Unavailable", "text/html",
                                  "<html><body>Service Unavailable</body></html>"));
        return;
    }
    if (report == QLatin1String("rptDoctype")) {
        // A 200 reply whose XML declares a DOCTYPE with an internal entity used inside the return
        // element.
        sendAll(client, httpReply(200, "OK", "text/xml;charset=utf-8",
                                  "<?xml version='1.0'?><!DOCTYPE S:Envelope [<!ENTITY e 'x'>]>"
                                  "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
                                  "<ns2:printDocResponse xmlns:ns2=\"http://qivWebReport/\"><return>&e;</return>"
                                  "</ns2:printDocResponse></S:Body></S:Envelope>"));
        return;
    }
    if (report == QLatin1String("rptGarbage")) {
        sendAll(client, httpReply(200, "OK", "text/plain", "this is not a SOAP reply"));
        return;
    }

    // The callback runs on the server thread only for the reports that reach here, and before the
    // reply is sent.
    if (req.params.value(QStringLiteral("marcheazaListare")) == QLatin1String("true") && onMarkListed)
        onMarkListed(req);

    QByteArray ret;
    // rptEmpty returns an empty return element and rptNil an xsi:nil one; any other report gets
    // the base64 of pdfFor.
    if (report == QLatin1String("rptEmpty"))
        ret = "<return></return>";
    else if (report == QLatin1String("rptNil"))
        ret = "<return xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>";
    else
        ret = "<return>"
              + pdfFor(report, req.params.value(QStringLiteral("tipDoc")), req.params.value(QStringLiteral("nrDoc")))
                    .toBase64()
              + "</return>";
    sendAll(client, httpReply(200, "OK", "text/xml; charset=utf-8",
                              envelope("<ns2:printDocResponse xmlns:ns2=\"http://qivWebReport/\">" + ret
                                       + "</ns2:printDocResponse>")));
}

} // namespace wqivtest
