// Each transport against the ways an outside server fails: nothing listening, a server that
// accepts and never answers, one that answers with no protocol at all, and (where TLS is used)
// a certificate nobody vouches for. Every case ends within its bounds with a message that names
// the service.

#include "platform/net/FileUpload.h"
#include "platform/net/Http.h"
#include "platform/net/Smtp.h"
#include "platform/net/Soap.h"

#include "ChildBudget.h"
#include "LocalServers.h"
#include "MisbehavingServer.h"
#include "RawReplyServer.h"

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

// The message for the user and the technical detail behind it.
struct Failed
{
    QString message, detail;
};

Failed failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const NetError &e) {
        return {e.message(), e.detail()};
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
            const Failed failed = failureOf([&] {
                t.call(port, f == Failure::UnknownCertificate, f == Failure::Silent ? shortMs : ampleMs);
            });
            const QString &message = failed.message;
            const QString &detail = failed.detail;
            ASSERT_FALSE(message.isEmpty()) << "no error";
            // the user's words name the service; the technical text behind them names it too
            EXPECT_TRUE(message.startsWith(t.service + ": ")) << message.toStdString();
            EXPECT_TRUE(detail.startsWith(t.service + ": ")) << detail.toStdString();
            EXPECT_FALSE(message.contains("s3cret") || detail.contains("s3cret")) << detail.toStdString();
            switch (f) {
            case Failure::Refused:
                EXPECT_EQ(message, t.service + ": conexiunea a fost refuzata. Verificati adresa si conexiunea la retea.");
                EXPECT_TRUE(detail.contains("Couldn't connect")) << detail.toStdString();
                break;
            case Failure::Silent:
                EXPECT_TRUE(message.contains(" in 0.5 s.")) << message.toStdString();
                EXPECT_TRUE(detail.contains("within 0.5 s")) << detail.toStdString();
                EXPECT_TRUE(detail.contains(QString::number(silent.port()))) << detail.toStdString();
                break;
            case Failure::Garbage:
                EXPECT_FALSE(message.contains(" in 0.5 s") || detail.contains("within")) << message.toStdString();
                break;
            case Failure::UnknownCertificate:
                EXPECT_TRUE(message.contains("certificatul serverului")) << message.toStdString();
                EXPECT_TRUE(detail.contains("certificate")) << detail.toStdString();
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
    Failed f = failureOf([&] { Http::post(url, {}, "x", "text/plain", o); });
    EXPECT_EQ(f.message, "FAN Courier: nu a raspuns in 0.3 s. Verificati conexiunea la retea sau incercati mai tarziu.");
    EXPECT_EQ(f.detail,
              QStringLiteral("FAN Courier: no answer within 0.3 s (POST http://127.0.0.1:%1/login)").arg(silent.port()));

    // A server that never completes the connection: the connect bound passed.
    MisbehavingServer full(Misbehaviour::Full);
    o.connectTimeoutMs = 300;
    o.timeoutMs = 5000;
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/login").arg(full.port());
    f = failureOf([&] { Http::get(unreachable, {}, o); });
    EXPECT_EQ(f.message,
              "FAN Courier: nu s-a putut conecta in 0.3 s. Verificati adresa si conexiunea la retea.");
    EXPECT_EQ(f.detail, QStringLiteral("FAN Courier: could not connect within 0.3 s (GET %1)").arg(unreachable));
    o.connectTimeoutMs = 5000;
    o.timeoutMs = 300;

    // Without a service the message names the host; the detail starts with the exchange.
    o.service.clear();
    f = failureOf([&] { Http::get(url, {}, o); });
    EXPECT_EQ(f.message, "127.0.0.1: nu a raspuns in 0.3 s. Verificati conexiunea la retea sau incercati mai tarziu.");
    EXPECT_EQ(f.detail, QStringLiteral("GET http://127.0.0.1:%1/login: no answer within 0.3 s").arg(silent.port()));
}

// The text protocols' servers (SMTP, FTP) that talk without end or at length: reply lines
// without end are stopped within a budget and told as such, and a refusal line shows only its
// start.
TEST(OutsideFailureTest, TextProtocolServersThatTalkTooMuchAreCut)
{
    auto smtp = [](int port) {
        SmtpServer s;
        s.host = "127.0.0.1";
        s.port = port;
        s.service = "Serverul de e-mail";
        s.timeoutMs = ampleMs;
        MailMessage m;
        m.to = {"client@example.ro"};
        Smtp::send(s, m);
    };
    auto ftp = [](int port) {
        FileUpload::upload({.protocol = UploadProtocol::Ftp, .host = "127.0.0.1", .port = port, .user = "u",
                            .password = "p", .remotePath = "/in/F1.xml", .timeoutMs = ampleMs, .service = "EDI"},
                           "<x/>");
    };
    const QByteArray longLine = "554 " + QByteArray(10000, 'r') + "\r\n";
    const QString shown = "Raspunsul serverului: 554 " + QString(196, 'r') + "...";
    struct Case
    {
        const char *what;
        std::function<void(int)> call;
        QByteArray greeting;
        QByteArray endless;
        QString message;
    };
    const Case cases[] = {
        {"SMTP greeting without end", smtp, {}, "220-" + QByteArray(1000, 'g') + "\r\n",
         "Serverul de e-mail: serverul a trimis un raspuns cu prea multe linii (antet fara sfarsit); comunicarea a "
         "fost oprita."},
        {"FTP greeting without end", ftp, {}, "220-" + QByteArray(1000, 'g') + "\r\n",
         "EDI: serverul a trimis un raspuns cu prea multe linii (antet fara sfarsit); comunicarea a fost oprita."},
        {"SMTP refusal of 10 KB", smtp, longLine, {}, shown},
        {"FTP refusal of 10 KB", ftp, longLine, {}, shown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nettest::RawReplyServer server(c.greeting, c.endless, false);
        const wqivtest::ChildOutcome o = wqivtest::runInBudget({.memoryMiB = 256, .seconds = 15}, [&] {
            try {
                c.call(server.port());
                return std::string("sent");
            } catch (const NetError &e) {
                return e.message().toStdString();
            }
        });
        EXPECT_TRUE(o.finished) << o.describe();
        if (c.endless.isEmpty())
            EXPECT_TRUE(QString::fromStdString(o.output).endsWith(c.message)) << o.output;
        else
            EXPECT_EQ(o.output, c.message.toStdString());
    }
}
