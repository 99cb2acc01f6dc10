#pragma once

// A stand-in for the report server (SOAP service "QivWebReport", operation printDoc) on a
// loopback port, served from a thread of the test process.
//
//   wqivtest::FakeReportServer jas;               // or FakeReportServer(preferredPorts)
//   dmCon->glJasProtocol = "http";
//   dmCon->glJasIP = jas.hostAndPort();           // "127.0.0.1:<port>"
//   ... print ...
//   auto calls = jas.requests();                  // what arrived, parsed, with any problem
//
// Every request is checked as the real server would read it: POST to
// /JavaReportService/QivWebReportService?WSDL, Content-Type text/xml UTF-8, SOAPAction "",
// a SOAP 1.1 envelope whose body is {http://qivWebReport/}printDoc with the unqualified
// parameters accessPoint and paramsCall, their properties unqualified, in declaration order,
// each at most once, and dataDoc an xsd:dateTime at 12:00:00 UTC. A request that fails a check
// gets a SOAP fault "Cerere invalida: <problem>" and is recorded with that problem.
//
// The reply depends on the report name:
//   "rptFault"      fault with detail <Exception><message>Raportul rptFault nu exista</message>
//   "rptFaultPlain" fault without detail (fault string "java.lang.NullPointerException")
//   "rptEmpty"      an empty "return"
//   "rptNil"        "return" with xsi:nil="true"
//   "rptHttp503"    HTTP 503 with an HTML page
//   "rptGarbage"    HTTP 200 with a body that is not XML
//   "rptDoctype"    HTTP 200 with a reply that declares a DTD (with an entity)
//   "rptHangUp"     the connection is closed without a reply
//   anything else   a small PDF naming the report and the document (pdfFor()), in Base64
//
// When a document is rendered with marcheazaListare true, onMarkListed (if set) runs in the
// server's thread with the parsed request, as the real server marks the document listed.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace wqivtest {

struct ReportRequest
{
    QByteArray method;
    QByteArray target;       // path and query as sent
    QByteArray contentType;
    QByteArray soapAction;   // header value as sent (with its quotes)
    QByteArray body;
    QStringList accessOrder; // accessPoint children, in the order received
    QStringList paramsOrder; // paramsCall children, in the order received
    QMap<QString, QString> access;
    QMap<QString, QString> params;
    QString problem;         // empty when the request passed every check
};

class FakeReportServer
{
public:
    // Binds 127.0.0.1 on the first free port of `preferredPorts`, else on any free port.
    explicit FakeReportServer(const QList<int> &preferredPorts = {});
    ~FakeReportServer();
    FakeReportServer(const FakeReportServer &) = delete;
    FakeReportServer &operator=(const FakeReportServer &) = delete;

    int port() const { return m_port; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    QList<ReportRequest> requests() const;
    void clear();

    // The PDF the server renders for a request.
    static QByteArray pdfFor(const QString &reportName, const QString &tipDoc, const QString &nrDoc);

    std::function<void(const ReportRequest &)> onMarkListed;

private:
    void serve();
    void handle(int client);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<ReportRequest> m_requests;
};

} // namespace wqivtest
