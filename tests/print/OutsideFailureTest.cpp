// The report server, the mail server and document downloads as the program reaches them, under
// short time-outs set in the settings: each way the outside fails gives a message naming the
// service, and nothing is written or sent.

#include "MisbehavingServer.h"
#include "PrintTestSupport.h"

using namespace printtest;
using wqivtest::Misbehaviour;
using wqivtest::MisbehavingServer;

namespace {

// Each kind maps to a server port in portFor and to its own expectations in expectMessage.
enum class Failure { Refused, Silent, Garbage, UnknownCertificate };

// Used in SCOPED_TRACE, so a failing check reports which kind of failure it was testing.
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

// Environment variables read for the time-outs. portFor sets all of them and TearDown removes
// them, so they do not reach the other tests in the process.
const QList<QByteArray> timeoutSettings = {"WQIV_TIMEOUT_CONNECT", "WQIV_TIMEOUT_REPORT_SERVER", "WQIV_TIMEOUT_MAIL",
                                           "WQIV_TIMEOUT_DOWNLOADS"};

class OutsideFailureTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
    }
    void TearDown() override
    {
        for (const QByteArray &v : timeoutSettings)
            qunsetenv(v.constData());
        ServiceTest::TearDown();
    }

    // The port a failure of that kind is met on (TLS: a server with a self-signed certificate).
    // Only a silent server is met with short time-outs; the other failures must not wait for one.
    int portFor(Failure f, int tlsPort) const
    {
        // Every variable is rewritten on each call, and the value applies to the call made right
        // after. A silent server needs "0.5" so the test ends quickly and the message reports 0.5
        // s. The other kinds get "20", so a refusal, a garbage reply or a certificate error cannot
        // turn into a time-out message.
        for (const QByteArray &v : timeoutSettings)
            qputenv(v.constData(), f == Failure::Silent ? "0.5" : "20");
        switch (f) {
        // A loopback port that nothing listens on, so the connection is refused.
        case Failure::Refused: return wqivtest::freeLoopbackPort();
        case Failure::Silent: return silent.port();
        case Failure::Garbage: return garbage.port();
        case Failure::UnknownCertificate: return tlsPort;
        }
        return 0;
    }

    // What every failure message of the service must carry.
    void expectMessage(const QString &message, const QString &service, Failure f)
    {
        // ASSERT ends this helper's checks when no error was raised, since the remaining checks
        // assume a message.
        ASSERT_FALSE(message.isEmpty()) << "no error";
        EXPECT_TRUE(message.startsWith(service + ": ")) << message.toStdString();
        if (f == Failure::Refused) {
            EXPECT_EQ(message, service + ": conexiunea a fost refuzata. Verificati adresa si conexiunea la retea.");
        }
        if (f == Failure::Silent) {
            EXPECT_TRUE(message.contains(" in 0.5 s.")) << message.toStdString();
        }
        if (f == Failure::UnknownCertificate) {
            EXPECT_TRUE(message.contains("certificatul serverului")) << message.toStdString();
        }
        // A failure must write no file to the data folder and open nothing.
        EXPECT_TRUE(dataFiles().isEmpty());
        EXPECT_TRUE(seam.opened().isEmpty());
    }

    // These are members, so each test builds its own pair, and the pair lives through that test's
    // loop over every failure kind.
    MisbehavingServer silent{Misbehaviour::Silent};
    MisbehavingServer garbage{Misbehaviour::Garbage};
};

const Failure allFailures[] = {Failure::Refused, Failure::Silent, Failure::Garbage, Failure::UnknownCertificate};

TEST_F(OutsideFailureTest, ReportServer)
{
    wqivtest::HttpTestServer https(true);
    for (const Failure f : allFailures) {
        SCOPED_TRACE(name(f));
        // Only the certificate case goes over https, against the TLS test server. The other kinds
        // use plain http to their own ports.
        dmCon->glJasProtocol = f == Failure::UnknownCertificate ? QStringLiteral("https") : QStringLiteral("http");
        dmCon->glJasIP = QStringLiteral("127.0.0.1:%1").arg(portFor(f, https.port()));
        const QString message = failureOf([] {
            fmxProcedures->printDocNume(QDate(2025, 4, 15), QStringLiteral("NIR"), QStringLiteral("1"), false,
                                        QStringLiteral("rptNir"), QStringLiteral("doc"), QStringLiteral("open"), 1);
        });
        expectMessage(message, QStringLiteral("Serverul de rapoarte"), f);
    }
}

TEST_F(OutsideFailureTest, MailServer)
{
    // The certificate case reaches this server, which requires STARTTLS. The client upgrades and
    // then meets a certificate it does not trust.
    wqivtest::SmtpTestServer startTls({.startTls = true, .requireStartTls = true, .user = "u@acme.ro",
                                       .password = "s3cret"});
    // The stored settings ask for a secure session with a password. The stored port 25 is
    // overridden by SmtpPort for each kind.
    companySql(QStringLiteral(
        "insert into emitent (emitent, operator_parola) values ('ion', 'pw-ion') "
        "on conflict (emitent) do update set operator_parola = 'pw-ion', discontinued = false; "
        "update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = 25, "
        "em_outgoing_email_secure = true, em_outgoing_email_user = 'u@acme.ro', "
        "em_outgoing_email_psw = 's3cret' where emitent = 'ion'"));
    for (const Failure f : allFailures) {
        SCOPED_TRACE(name(f));
        fmxProcedures->SmtpPort = portFor(f, startTls.port());
        const QString message =
            failureOf([] { fmxProcedures->sendMailQIV("Aviz 12", "b", "client@example.ro", {}); });
        expectMessage(message, QStringLiteral("Serverul de e-mail"), f);
        // The stored password must never leak into a failure message.
        EXPECT_FALSE(message.contains("s3cret"));
    }
    // Across all four kinds, nothing was delivered to the STARTTLS server.
    EXPECT_TRUE(startTls.waitForMessages(1, 200).isEmpty());
}

TEST_F(OutsideFailureTest, DocumentDownload)
{
    wqivtest::HttpTestServer https(true);
    for (const Failure f : allFailures) {
        SCOPED_TRACE(name(f));
        // Only the certificate case uses https. The /bytes?size=100 path is what the request asks
        // for; each kind's server decides how it actually answers.
        const QString url = QStringLiteral("%1://127.0.0.1:%2/bytes?size=100")
                                .arg(f == Failure::UnknownCertificate ? "https" : "http")
                                .arg(portFor(f, https.port()));
        const QString message = failureOf([&] { fmxProcURL->GetFileFromURL(url); });
        // The service name in the message includes the host taken from the URL.
        expectMessage(message, QStringLiteral("Serverul documentului (127.0.0.1)"), f);
    }
}

} // namespace
