// Each transport against the ways an outside server fails: nothing listening, a server that
// accepts and never answers, one that answers with no protocol at all, and (where TLS is used)
// a certificate nobody vouches for. Every case ends within its bounds with a message that names
// the service.

#include "platform/net/FileUpload.h"
#include "platform/net/Http.h"
#include "platform/net/Smtp.h"
#include "platform/net/Soap.h"

#include "LocalServers.h"
#include "MisbehavingServer.h"

#include <functional>
#include <gtest/gtest.h>

using namespace net;
using wqivtest::Misbehaviour;
using wqivtest::MisbehavingServer;

namespace {

constexpr int shortMs = 500;    // the bounds a silent server is met with
constexpr int ampleMs = 20000;  // the others: their failure must not wait for a bound

enum class Failure { Refused, Silent, Garbage, UnknownCertificate };

const char *name(Failure f)
{
    switch (f) {
    case Failure::Refused: return "refused connection";
    case Failure::Silent: return "silent server";
    case Failure::Garbage: return "garbage reply";
    case Failure::UnknownCertificate: return "unknown certificate";
    }
    return "";
}

// One transport: its service name, and the call against 127.0.0.1:port (tls: over TLS).
struct Transport
{
    QString service;
    bool usesTls;
    std::function<void(int port, bool tls, int boundMs)> call;
};

HttpOptions httpOptions(const QString &service, int boundMs = shortMs)
{
    HttpOptions o;
    o.service = service;
    o.connectTimeoutMs = boundMs;
    o.timeoutMs = boundMs;
    return o;
}

QList<Transport> transports()
{
    return {
        {"Download", true,
         [](int port, bool tls, int boundMs) {
             Http::get(QStringLiteral("%1://127.0.0.1:%2/doc.pdf").arg(tls ? "https" : "http").arg(port), {},
                       httpOptions("Download", boundMs));
         }},
        {"Report server", true,
         [](int port, bool tls, int boundMs) {
             SoapClient::call(QStringLiteral("%1://127.0.0.1:%2/JavaReportService/QivWebReportService?WSDL")
                                  .arg(tls ? "https" : "http")
                                  .arg(port),
                              "", "<printDoc/>", httpOptions("Report server", boundMs));
         }},
        {"Mail server", true,
         [](int port, bool tls, int boundMs) {
             SmtpServer s;
             s.host = "127.0.0.1";
             s.port = port;
             s.secure = tls;
             s.user = "mailer";
             s.password = "s3cret";
             s.connectTimeoutMs = boundMs;
             s.timeoutMs = boundMs;
             s.service = "Mail server";
             MailMessage m;
             m.to = {"client@example.ro"};
             m.subject = "s";
             Smtp::send(s, m);
         }},
        {"EDI server", false,
         [](int port, bool, int boundMs) {
             UploadTarget t;
             t.protocol = UploadProtocol::Ftp;
             t.host = "127.0.0.1";
             t.port = port;
             t.user = "edi";
             t.password = "p";
             t.remotePath = "/in/f.xml";
             t.connectTimeoutMs = boundMs;
             t.timeoutMs = boundMs;
             t.service = "EDI server";
             FileUpload::upload(t, "<xml/>");
         }},
        {"EDI server (SFTP)", false,
         [](int port, bool, int boundMs) {
             UploadTarget t;
             t.protocol = UploadProtocol::Sftp;
             t.host = "127.0.0.1";
             t.port = port;
             t.user = "edi";
             t.password = "p";
             t.remotePath = "in/f.xml";
             t.connectTimeoutMs = boundMs;
             t.timeoutMs = boundMs;
             t.service = "EDI server (SFTP)";
             FileUpload::upload(t, "<xml/>");
         }},
    };
}

QString failureMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const NetError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(OutsideFailureTest, EveryTransportFailsWithinItsBoundsNamingTheService)
{
    MisbehavingServer silent(Misbehaviour::Silent);
    MisbehavingServer garbage(Misbehaviour::Garbage);
    // TLS servers whose self-signed certificates no client was told to trust.
    wqivtest::HttpTestServer https(true);
    wqivtest::SmtpTestServer startTls({.startTls = true, .requireStartTls = true, .user = "mailer",
                                       .password = "s3cret"});

    for (const Transport &t : transports()) {
        for (const Failure f : {Failure::Refused, Failure::Silent, Failure::Garbage, Failure::UnknownCertificate}) {
            if (f == Failure::UnknownCertificate && !t.usesTls)
                continue; // plain FTP, and SFTP whose host keys are not checked
            SCOPED_TRACE(t.service.toStdString() + ", " + name(f));
            int port = 0;
            switch (f) {
            case Failure::Refused: port = wqivtest::freeLoopbackPort(); break;
            case Failure::Silent: port = silent.port(); break;
            case Failure::Garbage: port = garbage.port(); break;
            case Failure::UnknownCertificate:
                port = t.service == "Mail server" ? startTls.port() : https.port();
                break;
            }
            const QString message = failureMessage([&] {
                t.call(port, f == Failure::UnknownCertificate, f == Failure::Silent ? shortMs : ampleMs);
            });
            ASSERT_FALSE(message.isEmpty()) << "no error";
            EXPECT_TRUE(message.startsWith(t.service + ": ")) << message.toStdString();
            EXPECT_FALSE(message.contains("s3cret")) << message.toStdString();
            switch (f) {
            case Failure::Refused:
                EXPECT_TRUE(message.contains("Couldn't connect")) << message.toStdString();
                break;
            case Failure::Silent:
                EXPECT_TRUE(message.contains("within 0.5 s")) << message.toStdString();
                EXPECT_TRUE(message.contains(QString::number(silent.port()))) << message.toStdString();
                break;
            case Failure::Garbage:
                EXPECT_FALSE(message.contains("within")) << message.toStdString();
                break;
            case Failure::UnknownCertificate:
                EXPECT_TRUE(message.contains("certificate")) << message.toStdString();
                break;
            }
        }
    }
    EXPECT_TRUE(startTls.waitForMessages(1, 200).isEmpty());
}

TEST(OutsideFailureTest, TimeoutMessagesSayWhichBoundPassed)
{
    MisbehavingServer silent(Misbehaviour::Silent);
    HttpOptions o = httpOptions("FAN Courier");
    o.connectTimeoutMs = 5000;
    o.timeoutMs = 300;
    const QString url = QStringLiteral("http://127.0.0.1:%1/login?password=secret").arg(silent.port());
    EXPECT_EQ(failureMessage([&] { Http::post(url, {}, "x", "text/plain", o); }),
              QStringLiteral("FAN Courier: no answer within 0.3 s (POST http://127.0.0.1:%1/login)").arg(silent.port()));

    // A server that never completes the connection: the connect bound passed.
    MisbehavingServer full(Misbehaviour::Full);
    o.connectTimeoutMs = 300;
    o.timeoutMs = 5000;
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/login").arg(full.port());
    EXPECT_EQ(failureMessage([&] { Http::get(unreachable, {}, o); }),
              QStringLiteral("FAN Courier: could not connect within 0.3 s (GET %1)").arg(unreachable));
    o.connectTimeoutMs = 5000;
    o.timeoutMs = 300;

    // Without a service the exchange leads the message.
    o.service.clear();
    EXPECT_EQ(failureMessage([&] { Http::get(url, {}, o); }),
              QStringLiteral("GET http://127.0.0.1:%1/login: no answer within 0.3 s").arg(silent.port()));
}
