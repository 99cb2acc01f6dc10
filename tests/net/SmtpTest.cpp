/*
 * Runs the SMTP client against local SmtpTestServer instances and checks what each server received
 * or how the send failed. Each test starts a server, builds an SmtpServer from serverAt, and
 * either calls Smtp::send and reads the delivered mail back through waitForMessages, or passes it
 * to sendError and checks the error text. Delivered mail is checked in both its raw bytes and the
 * test server's parsed JSON form. The error texts come from NetError's detail, so they name the
 * host and port rather than a service. The last test checks header encoding directly, with no
 * server.
 */
#include "platform/net/Smtp.h"

#include "LocalServers.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <gtest/gtest.h>

using namespace net;

namespace {

// Throws when the file cannot be opened, so a failed write stops the test before a missing
// attachment could change what is sent.
QString writeFile(const QString &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write test file");
    f.write(data);
    return path;
}

// The default credentials match those the test servers are started with, so only the tests that
// pass other credentials expect a login failure.
SmtpServer serverAt(int port, bool secure, const QString &user = "mailer",
                    const QString &password = "s3cret")
{
    SmtpServer s;
    s.host = "127.0.0.1";
    s.port = port;
    s.secure = secure;
    s.user = user;
    s.password = password;
    s.timeoutMs = 20000; // a hung test server must not hang the test
    return s;
}

MailMessage simpleMessage()
{
    MailMessage m;
    m.to = {"client@example.ro"};
    m.subject = "Aviz 12";
    m.body = "Buna ziua";
    return m;
}

// A self-signed certificate no test server uses.
QString plainServerCertificate()
{
    // The static initializer creates the certificate once per process and returns the same path on
    // each later call.
    static const QString path = [] {
        const QString dir = wqivtest::freshTempDir();
        wqivtest::makeSelfSignedCertificate(dir);
        return dir + "/cert.pem";
    }();
    return path;
}

// Returns an empty string when the send succeeds, and every caller asserts that it is not empty.
// NetError's message is used only when its detail is empty.
QString sendError(const SmtpServer &server, const MailMessage &message)
{
    try {
        Smtp::send(server, message);
    } catch (const NetError &e) {
        // the technical text (the user's words are checked with the other transports')
        return e.detail().isEmpty() ? e.message() : e.detail();
    }
    return {};
}

} // namespace

TEST(SmtpTest, SecureSendDeliversOverStartTlsWithAuthAndEverythingIntact)
{
    wqivtest::SmtpTestServer server(
        {.startTls = true, .requireStartTls = true, .user = "mailer", .password = "s3cret"});
    const QString dir = wqivtest::freshTempDir();
    // A 9-byte PDF header followed by 5000 bytes cycling through all 256 values, so the attachment
    // encoding must carry NUL and high bytes intact.
    QByteArray pdf("%PDF-1.4\n", 9);
    for (int i = 0; i < 5000; ++i)
        pdf.append(char(i % 256));
    const QByteArray csv = "a;b\r\n.\r\n.leading dot\r\n"; // SMTP's end-of-data must not cut it
    const QString first = writeFile(dir, "Factura FCI 17.pdf", pdf);
    // A non-ASCII file name, which must reach the parsed attachment unchanged (checked below).
    const QString second = writeFile(dir, "situație.csv", csv);
    const QString empty = writeFile(dir, "gol.txt", {});
    const QString quoted = writeFile(dir, "Aviz \"12\" a\\b.txt", "aviz"); // quotes in the header

    MailMessage m;
    m.to = {"client@example.ro"};
    // The subject is long and non-ASCII, so it must be encoded and folded over header lines and
    // still parse back equal.
    m.subject = QString::fromUtf8("Factură nr. 17 din 2024 — țară, șosea, încă un text lung ca să "
                                  "treacă de o linie de antet");
    // The lone "." line must survive dot-stuffing. Line ends come back as CRLF in the parsed body.
    m.body = QString::fromUtf8("Bună ziua,\nvă trimitem factura.\n.\nO zi bună!");
    m.attachmentPaths = {first, second, empty, quoted};
    SmtpServer trusting = serverAt(server.port(), true);
    trusting.caFile = server.certificateFile(); // the server's own certificate, trusted besides the system's
    Smtp::send(trusting, m);

    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    const auto &mail = mails.first();
    EXPECT_TRUE(mail.tls);
    EXPECT_EQ(mail.authUser, "mailer");
    EXPECT_EQ(mail.mailFrom, "<>"); // no sender set: null reverse path
    EXPECT_EQ(mail.rcptTos, QStringList{"client@example.ro"});

    const QJsonObject p = mail.parsed;
    // A parse with no defects means the message's structure was well formed, not merely readable.
    EXPECT_EQ(p.value("defects").toInt(), 0);
    EXPECT_EQ(p.value("subject").toString(), m.subject);
    EXPECT_TRUE(p.value("from").isNull());
    EXPECT_EQ(p.value("to").toString(), "client@example.ro");
    EXPECT_EQ(p.value("body").toString(),
              QString::fromUtf8("Bună ziua,\r\nvă trimitem factura.\r\n.\r\nO zi bună!"));
    const QJsonArray att = p.value("attachments").toArray();
    ASSERT_EQ(att.size(), 4);
    // Each attachment entry is read as name, content type, base64 content, and the name taken from
    // the Content-Type.
    EXPECT_EQ(att[0][0].toString(), "Factura FCI 17.pdf");
    EXPECT_EQ(att[0][1].toString(), "application/pdf");
    EXPECT_EQ(QByteArray::fromBase64(att[0][2].toString().toLatin1()), pdf);
    EXPECT_EQ(att[1][0].toString(), QString::fromUtf8("situație.csv"));
    EXPECT_EQ(QByteArray::fromBase64(att[1][2].toString().toLatin1()), csv);
    EXPECT_EQ(att[2][0].toString(), "gol.txt");
    EXPECT_EQ(QByteArray::fromBase64(att[2][2].toString().toLatin1()), QByteArray());
    EXPECT_EQ(att[3][0].toString(), "Aviz \"12\" a\\b.txt");
    EXPECT_EQ(QByteArray::fromBase64(att[3][2].toString().toLatin1()), "aviz");
    // Mail programs that read the name off the Content-Type find the same one.
    for (const auto &a : att)
        EXPECT_EQ(a[3].toString(), a[0].toString());

    // 7-bit clean: a server without SMTPUTF8 takes it, whatever the names and texts.
    EXPECT_FALSE(std::any_of(mail.data.begin(), mail.data.end(), [](char ch) { return ch & 0x80; }));

    // No header line of the raw message is longer than SMTP allows.
    for (const QByteArray &line : mail.data.split('\n'))
        EXPECT_LE(line.size(), 999);
}

TEST(SmtpTest, PlainServerWithoutAttachmentsAndWithASender)
{
    wqivtest::SmtpTestServer server({.user = "mailer", .password = "s3cret"});
    MailMessage m = simpleMessage();
    // The sender must appear in both the envelope (MAIL FROM) and the From header.
    m.from = "office@firma.ro";
    Smtp::send(serverAt(server.port(), false), m);

    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].tls);
    EXPECT_EQ(mails[0].authUser, "mailer");
    EXPECT_EQ(mails[0].mailFrom, "office@firma.ro");
    EXPECT_EQ(mails[0].parsed.value("from").toString(), "office@firma.ro");
    EXPECT_EQ(mails[0].parsed.value("subject").toString(), "Aviz 12");
    EXPECT_EQ(mails[0].parsed.value("body").toString(), "Buna ziua");
    EXPECT_TRUE(mails[0].parsed.value("attachments").toArray().isEmpty());
}

TEST(SmtpTest, NotSecureNeverAttemptsTlsEvenWhenOffered)
{
    // Offers STARTTLS but does not require it; auth allowed without TLS only on plain servers,
    // so this one takes mail without AUTH.
    wqivtest::SmtpTestServer server({.startTls = true, .requireStartTls = false, .user = {}, .password = {}});
    // Empty credentials and secure false: the client must neither log in nor issue STARTTLS, even
    // though STARTTLS is offered.
    Smtp::send(serverAt(server.port(), false, QString(), QString()), simpleMessage());
    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].tls);
}

TEST(SmtpTest, FailuresAreClear)
{
    wqivtest::SmtpTestServer secureServer(
        {.startTls = true, .requireStartTls = true, .user = "mailer", .password = "s3cret"});
    wqivtest::SmtpTestServer plainServer({.user = "mailer", .password = "s3cret"});
    const int refusedPort = wqivtest::freeLoopbackPort();

    struct Case { const char *what; SmtpServer server; QStringList expected; };
    // This case trusts the server's certificate, so the only failure left is the rejected
    // password.
    SmtpServer wrongPassword = serverAt(secureServer.port(), true, "mailer", "wrong");
    wrongPassword.caFile = secureServer.certificateFile();
    SmtpServer otherCa = serverAt(secureServer.port(), true);
    // A valid certificate that does not belong to the server, so verification must fail even
    // though a CA file is given.
    otherCa.caFile = plainServerCertificate();
    SmtpServer missingCa = serverAt(secureServer.port(), true);
    // The unreadable path must itself appear in the error.
    missingCa.caFile = "/nu/exista.pem";
    const Case cases[] = {
        {"wrong password", wrongPassword, {"Login denied", "535"}},
        {"plain against a server requiring STARTTLS", serverAt(secureServer.port(), false),
         {"530", "STARTTLS"}},
        {"secure against a server without STARTTLS", serverAt(plainServer.port(), true),
         {"STARTTLS not supported"}},
        {"certificate checked by default", serverAt(secureServer.port(), true), {"certificate"}},
        {"certificate of another server trusted", otherCa, {"certificate"}},
        {"trusted certificates unreadable", missingCa, {"/nu/exista.pem"}},
        {"nothing listening", serverAt(refusedPort, true), {"Couldn't connect to server"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = sendError(c.server, simpleMessage());
        ASSERT_FALSE(message.isEmpty()) << "sent without error";
        // With no service set, every error starts with the host and port that were contacted.
        EXPECT_TRUE(message.startsWith(QStringLiteral("SMTP 127.0.0.1:%1: ").arg(c.server.port)))
            << message.toStdString();
        for (const QString &e : c.expected)
            EXPECT_TRUE(message.contains(e)) << message.toStdString();
        EXPECT_FALSE(message.contains("s3cret"));
    }
    // No case may have delivered mail to either server.
    EXPECT_TRUE(secureServer.waitForMessages(1, 200).isEmpty());
    EXPECT_TRUE(plainServer.waitForMessages(1, 200).isEmpty());
}

TEST(SmtpTest, MissingAttachmentFailsBeforeConnecting)
{
    const int port = wqivtest::freeLoopbackPort(); // would fail differently if contacted
    MailMessage m = simpleMessage();
    m.attachmentPaths = {wqivtest::freshTempDir() + "/nu-exista.pdf"};
    const QString message = sendError(serverAt(port, false), m);
    // The file name in the error shows that the attachment is read before any connection.
    EXPECT_TRUE(message.startsWith("cannot read the attachment ")) << message.toStdString();
    EXPECT_TRUE(message.contains("nu-exista.pdf")) << message.toStdString();
}

TEST(SmtpTest, RecipientTextIsOneAddressAsGiven)
{
    // Several addresses in one recipient text are not split: the envelope carries the text whole,
    // and a server that finds it malformed refuses it with a clear error.
    wqivtest::SmtpTestServer server({});
    MailMessage m = simpleMessage();
    // The whole text goes into one RCPT command. The test server's 501 reply must show up in the
    // error.
    m.to = {"a@x.ro; b@y.ro"};
    const QString message = sendError(serverAt(server.port(), false, QString(), QString()), m);
    EXPECT_TRUE(message.contains("RCPT")) << message.toStdString();
    EXPECT_TRUE(message.contains("501")) << message.toStdString();
    EXPECT_TRUE(server.waitForMessages(1, 200).isEmpty());
}

TEST(SmtpTest, HeaderTextEncoding)
{
    EXPECT_EQ(Smtp::encodeHeaderText("Aviz 12"), "Aviz 12");
    // A non-ASCII character becomes one UTF-8 base64 encoded word.
    EXPECT_EQ(Smtp::encodeHeaderText(QString::fromUtf8("ș")), "=?UTF-8?B?yJk=?=");
    // A line break in user text can never start a header of its own.
    const QByteArray injected = Smtp::encodeHeaderText("x\r\nBcc: a@b.ro");
    EXPECT_FALSE(injected.contains("\r\nBcc"));
    // Long text: several words, each at most 75 characters, characters never split.
    const QString longText = QString::fromUtf8("ă").repeated(100) + QString::fromUtf8("😀").repeated(20);
    const QList<QByteArray> words = Smtp::encodeHeaderText(longText).split('\n');
    ASSERT_GT(words.size(), 1);
    QByteArray decoded;
    for (QByteArray w : words) {
        w = w.trimmed();
        EXPECT_LE(w.size(), 75);
        ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?="));
        // Strips the 10-character prefix and the 2-character suffix to leave the base64 payload.
        const QByteArray part = QByteArray::fromBase64(w.mid(10, w.size() - 12));
        // Decoding and re-encoding a word gives back the same bytes only if no multi-byte
        // character was cut at the word's edge.
        EXPECT_TRUE(QString::fromUtf8(part).toUtf8() == part); // whole characters per word
        decoded += part;
    }
    EXPECT_EQ(QString::fromUtf8(decoded), longText);
}
