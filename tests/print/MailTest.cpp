// Sending e-mail through the user's SMTP settings, against a real SMTP server (aiosmtpd).

#include "PrintTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace printtest;
using wqivtest::SmtpServerOptions;
using wqivtest::SmtpTestServer;

namespace {

// Turns a value into a SQL literal for splicing into the settings statement. A null QVariant
// becomes the keyword null, a bool becomes true or false, and an int becomes bare digits. Anything
// else becomes a quoted string with each single quote doubled, so O'Hara is written 'O''Hara'.
// Bool and Int are tested before the string fallback, so a port of 587 is written 587 and not
// '587'.
QString sqlText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.typeId() == QMetaType::Int)
        return QString::number(v.toInt());
    return QLatin1Char('\'') + v.toString().replace('\'', "''") + QLatin1Char('\'');
}

// Each test gets a new temporary directory for its attachment files. After each test the CA-file
// variable is cleared, so a certificate trusted in one test is not trusted in the next.
class MailTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        files = wqivtest::freshTempDir();
    }
    void TearDown() override
    {
        // trust() sets this variable for the whole process. Without the unset, a later test that
        // expects an untrusted-certificate failure would get past the certificate check.
        qunsetenv("WQIV_MAIL_CA_FILE");
        ServiceTest::TearDown();
    }
    // The installation trusts the test server's own certificate.
    static void trust(const SmtpTestServer &smtp) { qputenv("WQIV_MAIL_CA_FILE", smtp.certificateFile().toUtf8()); }

    // The session user's row with these mail settings (null QVariant: column null).
    static void settings(const QVariant &server, const QVariant &port, const QVariant &secure, const QVariant &user,
                         const QVariant &password)
    {
        // The upsert makes sure the 'ion' row exists, carries the password the session logs in
        // with (the same 'pw-ion' that ServiceTest::SetUp puts in glUserPass) and is not
        // discontinued. The update then writes all five mail columns at once. A column passed as a
        // null QVariant is therefore reset to null rather than keeping the value from an earlier
        // call.
        companySql(QStringLiteral("insert into emitent (emitent, operator_parola) values ('ion', 'pw-ion') "
                                  "on conflict (emitent) do update set operator_parola = 'pw-ion', discontinued = false; "
                                  "update emitent set em_outgoing_email_server = %1, em_outgoing_email_port = %2, "
                                  "em_outgoing_email_secure = %3, em_outgoing_email_user = %4, "
                                  "em_outgoing_email_psw = %5 where emitent = 'ion'")
                       .arg(sqlText(server), sqlText(port), sqlText(secure), sqlText(user), sqlText(password)));
    }

    // Writes the bytes under this test's directory and returns the full path for use as an
    // attachment. Opening with WriteOnly truncates, so a second call with the same name replaces
    // the content.
    QString file(const QString &name, const QByteArray &data) const
    {
        const QString path = files + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    QString files;
};

TEST_F(MailTest, SecureSettingsSendOverStartTlsWithAuthFromTheSmtpUser)
{
    // The server demands STARTTLS and accepts only this user and password. A delivered message
    // therefore shows that the client both upgraded and authenticated with the stored user.
    SmtpTestServer smtp(SmtpServerOptions{.startTls = true, .requireStartTls = true, .user = "facturi@acme.ro",
                                          .password = "s3cret"});
    // The configured port is required but not used: mail goes to the standard port (here the
    // test server's).
    settings("127.0.0.1", 587, true, "facturi@acme.ro", "s3cret");
    fmxProcedures->SmtpPort = smtp.port();
    trust(smtp);

    // The two non-ASCII bytes make the Base64 comparison below fail if the attachment went through
    // any text conversion.
    const QByteArray pdf = "%PDF-1.4\n\xE2\xE3 aviz\n%%EOF\n";
    // The second attachment is written first, and the files are passed as Z then A. The checks
    // below expect that passed order, not name order.
    const QString second = file("A_doilea.txt", "al doilea atasament");
    const QString first = file("Z_primul.pdf", pdf);
    fmxProcedures->sendMailQIV(QString::fromUtf8("Avizul nr. 12 din 2025-04-15"),
                               QString::fromUtf8("Am transmis atasat avizul nr. 12, din data 2025-04-15."),
                               "client@example.ro", {first, second});

    const auto mails = smtp.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    const auto &m = mails.first();
    EXPECT_TRUE(m.tls);
    EXPECT_EQ(m.authUser, "facturi@acme.ro");
    EXPECT_EQ(m.mailFrom, "facturi@acme.ro");
    EXPECT_EQ(m.rcptTos, QStringList{"client@example.ro"});
    // parsed is the server's reading of the message as JSON. Each attachment is an array whose
    // element 0 is the file name and element 2 the Base64 content; element 1 is not checked here.
    EXPECT_EQ(m.parsed.value("from").toString(), "facturi@acme.ro");
    EXPECT_EQ(m.parsed.value("subject").toString(), "Avizul nr. 12 din 2025-04-15");
    EXPECT_EQ(m.parsed.value("body").toString().trimmed(), "Am transmis atasat avizul nr. 12, din data 2025-04-15.");
    EXPECT_EQ(m.parsed.value("defects").toInt(), 0);
    const QJsonArray att = m.parsed.value("attachments").toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(att[0].toArray()[0].toString(), "Z_primul.pdf");
    EXPECT_EQ(QByteArray::fromBase64(att[0].toArray()[2].toString().toLatin1()), pdf);
    EXPECT_EQ(att[1].toArray()[0].toString(), "A_doilea.txt");
    EXPECT_EQ(QByteArray::fromBase64(att[1].toArray()[2].toString().toLatin1()), QByteArray("al doilea atasament"));
    // Sending must leave the dsEmitent dataset closed again.
    EXPECT_FALSE(dmCon->dsEmitent->active());
}

TEST_F(MailTest, SecureFlagFailsWhenTheServerOffersNoStartTls)
{
    // This server offers no STARTTLS at all, while the stored settings ask for a secure session.
    SmtpTestServer smtp(SmtpServerOptions{.user = "u@acme.ro", .password = "p"});
    settings("127.0.0.1", 465, true, "u@acme.ro", "p");
    fmxProcedures->SmtpPort = smtp.port();
    const QString message = failureOf([] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {}); });
    EXPECT_FALSE(message.isEmpty());
    // The bounded wait returns an empty list, confirming nothing was delivered after the failure.
    EXPECT_TRUE(smtp.waitForMessages(1, 500).isEmpty());
}

TEST_F(MailTest, WithoutTheSecureFlagNoTlsIsAttemptedEvenWhenOffered)
{
    // STARTTLS is offered but not required. Any message that arrives with tls false therefore
    // shows the client chose not to upgrade.
    SmtpTestServer smtp(SmtpServerOptions{.startTls = true, .requireStartTls = false, .user = {}, .password = {}});
    fmxProcedures->SmtpPort = smtp.port();
    // Both false and a null secure column must behave as not secure. Two sends mean two messages
    // are expected.
    for (const QVariant &secure : {QVariant(false), QVariant()}) {
        settings("127.0.0.1", 25, secure, "u@acme.ro", "p");
        fmxProcedures->sendMailQIV("fara tls", "b", "client@example.ro", {});
    }
    const auto mails = smtp.waitForMessages(2);
    ASSERT_EQ(mails.size(), 2);
    for (const auto &m : mails) {
        EXPECT_FALSE(m.tls);
        EXPECT_EQ(m.parsed.value("subject").toString(), "fara tls");
        EXPECT_TRUE(m.parsed.value("attachments").toArray().isEmpty());
    }
}

TEST_F(MailTest, MissingSettingsAreReportedInOrderBeforeAnyConnection)
{
    // No server listens: a connection attempt would give a transport error instead.
    fmxProcedures->SmtpPort = wqivtest::freeLoopbackPort();
    struct Case
    {
        QVariant server, port, user;
        QString message;
    };
    // Each case leaves something missing, and the message names the first missing setting in the
    // order server, port, user. The second case has a port and a user but no server, so it still
    // reports the server. The password is null in every case and is never the one reported.
    const QList<Case> cases = {
        {QVariant(), QVariant(), QVariant(), "Email_server - neconfigurat"},
        {QVariant(), 25, "u", "Email_server - neconfigurat"},
        {"127.0.0.1", QVariant(), QVariant(), "Email_port - neconfigurat"},
        {"127.0.0.1", 25, QVariant(), "Email_user - neconfigurat"},
    };
    for (const Case &c : cases) {
        settings(c.server, c.port, false, c.user, QVariant());
        EXPECT_EQ(failureOf([] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {}); }), c.message);
        // The dataset must be closed again even when the send fails.
        EXPECT_FALSE(dmCon->dsEmitent->active());
    }
}

TEST_F(MailTest, UserRowNoLongerReadableReportsNoMailServer)
{
    settings("127.0.0.1", 25, false, "u@acme.ro", "p");
    // glUserPass no longer matches the row's operator_parola. The check then reports the server as
    // missing, the same message as an empty server column.
    dmCon->glUserPass = "parola-veche";
    EXPECT_EQ(failureOf([] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {}); }),
              "Email_server - neconfigurat");
    EXPECT_FALSE(dmCon->dsEmitent->active());
}

TEST_F(MailTest, SeveralAddressesInOneTextGoAsOneRecipient)
{
    SmtpTestServer smtp(SmtpServerOptions{});
    settings("127.0.0.1", 25, false, "u@acme.ro", "p");
    fmxProcedures->SmtpPort = smtp.port();
    // Sent whole as one envelope address, which this server refuses as such; split into two
    // recipients it would have been delivered.
    for (const QString &to : {QStringLiteral("a@example.ro,b@example.ro"), QStringLiteral("a@example.ro; b@example.ro")}) {
        // Commas and semicolons are both tried. Either way the whole text is sent as one address,
        // so the failure is expected at the RCPT step.
        const QString message = failureOf([&] { fmxProcedures->sendMailQIV("s", "b", to, {}); });
        EXPECT_TRUE(message.contains("RCPT")) << message.toStdString();
    }
    EXPECT_TRUE(smtp.waitForMessages(1, 500).isEmpty());
}

TEST_F(MailTest, SmtpFailuresAreRaised)
{
    SmtpTestServer smtp(SmtpServerOptions{.startTls = true, .requireStartTls = true, .user = "u@acme.ro",
                                          .password = "bun"});
    fmxProcedures->SmtpPort = smtp.port();
    settings("127.0.0.1", 25, true, "u@acme.ro", "gresit");
    // An untrusted certificate stops the session before the password is sent.
    const QString untrusted = failureOf([] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {}); });
    EXPECT_TRUE(untrusted.contains("certificatul serverului")) << untrusted.toStdString();
    trust(smtp);
    // Now the certificate is trusted and the stored password "gresit" does not match. The server's
    // 535 reply must appear in the message.
    const QString refused = failureOf([] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {}); });
    EXPECT_TRUE(refused.contains("535")) << refused.toStdString();

    // With the right password, only the missing attachment is left to fail. The message must name
    // the file.
    settings("127.0.0.1", 25, true, "u@acme.ro", "bun");
    const QString missing = failureOf(
        [this] { fmxProcedures->sendMailQIV("s", "b", "client@example.ro", {files + "/nu_exista.pdf"}); });
    EXPECT_TRUE(missing.contains("nu_exista.pdf")) << missing.toStdString();
    // None of the three failures delivered anything, so a bad attachment stops the send even after
    // a successful login.
    EXPECT_TRUE(smtp.waitForMessages(1, 500).isEmpty());
}

} // namespace
