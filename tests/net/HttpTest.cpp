/*
 * Runs Http against local servers: one HttpTestServer shared by the fixture's tests answers echo,
 * status, redirect, compression, slow, hang-up and size endpoints, RawReplyServer sends fixed raw
 * replies for the framing cases, and runInBudget runs replies that might grow without end in a
 * child process under a memory and time limit. The checks cover what a reply carries, what each
 * request sends, when failures throw NetError or its subclasses and what message, detail, curl
 * code and nothingSent they report, how getToFile protects an existing file, reply and header
 * bounds, TLS verification and multipart forms.
 */
#include "platform/net/Http.h"
#include "platform/net/Multipart.h"

#include "ChildBudget.h"
#include "HttpRequestParser.h"
#include "LocalServers.h"
#include "RawReplyServer.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace net;

namespace {

class HttpTest : public ::testing::Test
{
protected:
    // One server serves every test of the fixture: it starts before the first and is deleted after
    // the last, and url builds addresses on its baseUrl.
    static void SetUpTestSuite() { server = new wqivtest::HttpTestServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static QString url(const QString &path) { return server->baseUrl() + path; }

    static inline wqivtest::HttpTestServer *server = nullptr;
};

// A body that is not a JSON object gives an empty object, so later lookups fail as mismatches
// instead of crashing.
QJsonObject json(const HttpReply &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// The echo lists headers as [name, value] pairs; names match case-insensitively, the first match
// wins, and "<absent>" keeps a missing header apart from one sent with an empty value.
QByteArray echoedHeader(const QJsonObject &echo, const QString &name)
{
    for (const auto &h : echo.value("headers").toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString().toUtf8();
    return "<absent>";
}

// "<missing>" marks a file that cannot be opened, distinct from any content a test expects.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT_TRUE here returns only from this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST_F(HttpTest, ReplyCarriesStatusReasonHeadersAndBody)
{
    // The server takes the reason from the query, so "Created%20Here" comes back as "Created
    // Here", and the 5-byte body gives Content-Length 5.
    const HttpReply r = Http::get(url("/status?code=201&reason=Created%20Here&body=hello"));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.statusText, "Created Here");
    EXPECT_EQ(r.header("x-test"), "yes");
    EXPECT_EQ(r.header("Content-Length"), "5");
    EXPECT_EQ(r.body, "hello");
    EXPECT_TRUE(r.isSuccess());
}

TEST_F(HttpTest, EveryMethodSendsItsHeadersAndExactBody)
{
    // The explicit length 8 keeps the embedded NUL, where a C-string constructor would stop; the
    // CRLF, "--" and 0xff check that the body passes unaltered.
    QByteArray binary("a\0b\r\n--\xff", 8);
    binary += QByteArray(3 * 1024 * 1024, 'x'); // large enough for curl to consider 100-continue
    struct Case { QByteArray method; QByteArray body; QByteArray contentType; };
    const Case cases[] = {
        {"POST", binary, "application/octet-stream"},
        {"PUT", R"({"a":1})", "application/json"},
        {"DELETE", {}, {}},
        {"GET", {}, {}},
        {"POST", {}, {}}, // empty POST: Content-Length 0 and no invented content type
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method.constData());
        // The token's '+', '/' and '=' must arrive verbatim, and X-Empty must be sent with an
        // empty value rather than dropped.
        const HttpReply r = Http::request(c.method, url("/echo?q=1"),
                                          {{"Authorization", "Bearer tok+en/="}, {"X-Empty", ""}},
                                          c.body, c.contentType);
        ASSERT_EQ(r.status, 200);
        const QJsonObject echo = json(r);
        EXPECT_EQ(echo.value("method").toString(), QString::fromLatin1(c.method));
        EXPECT_EQ(echo.value("path").toString(), "/echo?q=1");
        EXPECT_EQ(QByteArray::fromBase64(echo.value("body_b64").toString().toLatin1()), c.body);
        EXPECT_EQ(echoedHeader(echo, "Authorization"), "Bearer tok+en/=");
        EXPECT_EQ(echoedHeader(echo, "X-Empty"), "");
        // No Expect header: the body goes at once, without waiting for a 100 Continue.
        EXPECT_EQ(echoedHeader(echo, "Expect"), "<absent>");
        // A Content-Type is sent only when the caller gives one.
        EXPECT_EQ(echoedHeader(echo, "Content-Type"),
                  c.contentType.isEmpty() ? QByteArray("<absent>") : c.contentType);
        if (c.method == "POST" || c.method == "PUT") {
            // Content-Length equals the body size, 0 for the empty POST.
            EXPECT_EQ(echoedHeader(echo, "Content-Length"), QByteArray::number(c.body.size()));
        }
    }
}

TEST_F(HttpTest, ExplicitContentTypeHeaderWins)
{
    // The lowercase "content-type" header replaces the contentType argument, and the count below
    // shows only one Content-Type was sent.
    const HttpReply r = Http::post(url("/echo"), {{"content-type", "text/plain; charset=utf-8"}},
                                   "x", "application/json");
    const QJsonObject echo = json(r);
    EXPECT_EQ(echoedHeader(echo, "Content-Type"), "text/plain; charset=utf-8");
    int count = 0;
    for (const auto &h : echo.value("headers").toArray())
        count += h.toArray().at(0).toString().compare("Content-Type", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(count, 1);
}

TEST_F(HttpTest, CompressedReplyIsDecoded)
{
    const HttpReply r = Http::get(url("/gzip"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Encoding"), "gzip");
    // The request advertised gzip, and the body arrives decoded: 850 bytes, 50 copies of a 17-byte
    // phrase.
    EXPECT_TRUE(r.header("X-Accept-Encoding-Seen").contains("gzip"));
    EXPECT_EQ(r.body, QByteArray("compressed reply ").repeated(50));
}

TEST_F(HttpTest, ErrorStatusIsAReplyNotAnException)
{
    const HttpReply r = Http::get(url("/status?code=404&reason=Nu%20exista&body=missing"));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.statusText, "Nu exista");
    EXPECT_EQ(r.body, "missing");
    EXPECT_FALSE(r.isSuccess());

    // 404 is below 500, so no throw; at 400 the threshold is reached.
    EXPECT_NO_THROW(Http::throwIfStatusAtLeast(r, 500));
    try {
        Http::throwIfStatusAtLeast(r, 400);
        FAIL() << "no HttpStatusError";
    } catch (const HttpStatusError &e) {
        // The reason phrase becomes the message, and status and body stay available on the error.
        EXPECT_EQ(e.message(), "Nu exista");
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.body(), "missing");
        // behind "Detalii": the status line and what the server said
        EXPECT_EQ(e.detail(), "HTTP 404 Nu exista\n\nmissing");
    }
    // an error page longer than the detail shows is cut, and says so
    const HttpStatusError big(500, "Internal Server Error", QByteArray(5000, 'x'));
    // For a 5000-byte body the detail keeps the status line, a blank line and the first 2000
    // characters followed by "...".
    EXPECT_EQ(big.detail(), "HTTP 500 Internal Server Error\n\n" + QString(2000, 'x') + "...");
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyWhenAsked)
{
    const HttpReply plain = Http::get(url("/redirect"));
    // Without followRedirects the 302 itself is the reply, with its Location.
    EXPECT_EQ(plain.status, 302);
    EXPECT_EQ(plain.header("Location"), "/echo");

    HttpOptions follow;
    follow.followRedirects = true;
    // With followRedirects the client goes on to /echo and reports its 200.
    const HttpReply followed = Http::get(url("/redirect"), {}, follow);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.statusText, "OK");
    EXPECT_EQ(json(followed).value("path").toString(), "/echo");
    EXPECT_TRUE(followed.header("Location").isEmpty()); // headers of the final reply only
}

TEST_F(HttpTest, TransportFailuresThrowWithUrlAndCurlTextInTheDetail)
{
    struct Case { QString path; QString expected; };
    // /hangup ends the transfer with 990 bytes still owed and /nothing closes without any reply;
    // both give the same user message naming only the host.
    const Case cases[] = {
        {"/hangup", "transfer closed with 990 bytes remaining"},
        {"/nothing", "Empty reply from server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            Http::get(url(c.path));
            FAIL() << "no NetError";
        } catch (const NetError &e) {
            // no service named: the message names the host, in the program's language
            EXPECT_EQ(e.message(), "127.0.0.1: conexiunea s-a intrerupt inainte de raspuns. Verificati conexiunea la "
                                   "retea.");
            EXPECT_TRUE(e.detail().startsWith("GET " + url(c.path) + ": ")) << e.detail().toStdString();
            EXPECT_TRUE(e.detail().contains(c.expected)) << e.detail().toStdString();
            // A transport failure carries curl's nonzero code.
            EXPECT_NE(e.curlCode(), 0);
            EXPECT_FALSE(e.nothingSent()); // the request went: what the server did is unknown
        }
    }
}

TEST_F(HttpTest, RefusedConnectionThrowsWithoutLeakingTheQuery)
{
    // Nothing listens on a free port, so the connection is refused before any request is sent.
    const int port = wqivtest::freeLoopbackPort(); // nothing listens there
    const QString address = QStringLiteral("http://127.0.0.1:%1/print?username=u&password=secret").arg(port);
    try {
        Http::get(address);
        FAIL() << "no NetError";
    } catch (const NetError &e) {
        EXPECT_EQ(e.message(), "127.0.0.1: conexiunea a fost refuzata. Verificati adresa si conexiunea la retea.");
        // The detail names the address up to its path but leaves out the query, which carries the
        // password.
        EXPECT_TRUE(e.detail().contains(QStringLiteral("http://127.0.0.1:%1/print").arg(port))) << e.detail().toStdString();
        EXPECT_TRUE(e.detail().contains("Couldn't connect to server")) << e.detail().toStdString();
        EXPECT_FALSE(e.detail().contains("secret")) << e.detail().toStdString();
        // nothingSent is true: the refused connection carried no request.
        EXPECT_TRUE(e.nothingSent());
    }
}

TEST_F(HttpTest, TimeoutsAreHonoured)
{
    // The server waits 4 s; a 500 ms total limit and a 700 ms idle limit must each end the call
    // early with curl code 28 and a message of its own.
    HttpOptions total;
    total.timeoutMs = 500;
    HttpOptions idle;
    idle.idleTimeoutMs = 700;
    for (const HttpOptions &o : {total, idle}) {
        QElapsedTimer timer;
        timer.start();
        try {
            Http::get(url("/slow?delay=4"), {}, o);
            FAIL() << "no NetError";
        } catch (const NetError &e) {
            // idleTimeoutMs picks which message applies: 700 in the idle options, its default in
            // the total ones.
            EXPECT_TRUE(e.message().contains(o.idleTimeoutMs ? "nu a trimis date timp de 0.7 s" : "nu a raspuns in 0.5 s"))
                << e.what();
            EXPECT_TRUE(e.detail().contains("/slow")) << e.detail().toStdString();
            EXPECT_EQ(e.curlCode(), 28) << e.what(); // CURLE_OPERATION_TIMEDOUT
            EXPECT_FALSE(e.nothingSent()); // the server had the request
        }
        // 3 s is below the server's 4 s delay, so a limit, not the reply, ended the call.
        EXPECT_LT(timer.elapsed(), 3000); // well before the server's reply
    }
    // A reply within the limit is not cut.
    total.timeoutMs = 5000;
    // With 5 s allowed, a reply after 0.2 s arrives whole.
    EXPECT_EQ(Http::get(url("/slow?delay=0.2"), {}, total).body, "late");
}

TEST_F(HttpTest, GetToFileWritesOnlyCompleteAcceptedReplies)
{
    const QString path = wqivtest::freshTempDir() + "/Awb.pdf";
    writeFile(path, "old label");

    // A complete 2xx reply replaces the file with exactly its bytes.
    const HttpReply ok = Http::getToFile(url("/bytes?size=300000"), path, true);
    EXPECT_EQ(ok.status, 200);
    const QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 300000);
    EXPECT_EQ(bytes, ok.body);
    // A spot check at offset 258, so content and not only size is compared.
    EXPECT_EQ(uchar(bytes.at(251 + 7)), 7);

    writeFile(path, "old label");
    // Required success and a 404: the file stays as it was.
    EXPECT_THROW(Http::getToFile(url("/status?code=404&body=err"), path, true), HttpStatusError);
    EXPECT_EQ(fileBytes(path), "old label");
    // Broken transfer: the file stays as it was.
    EXPECT_THROW(Http::getToFile(url("/hangup"), path, false), NetError);
    EXPECT_EQ(fileBytes(path), "old label");
    // Success not required: whatever complete body came is written.
    EXPECT_EQ(Http::getToFile(url("/status?code=404&body=err"), path, false).status, 404);
    EXPECT_EQ(fileBytes(path), "err");
}

// The bound counts the body after decoding: a plain body streamed past it and a compressed one
// of a few hundred KiB that would inflate to 256 MiB both stop within one write block of it.
TEST_F(HttpTest, RepliesPastTheirBoundStopNearItWhateverTheEncoding)
{
    // A bound of 1 MiB against a 64 MiB plain body and 256 MiB bodies compressed with gzip and
    // with deflate.
    constexpr qint64 mib = 1024 * 1024;
    HttpOptions o;
    o.maxReplyBytes = mib;
    o.service = QStringLiteral("Test service");
    const QString path = wqivtest::freshTempDir() + "/Awb.pdf";
    const char *oversized[] = {"/big?size=67108864", "/bomb?encoding=gzip&size=268435456",
                               "/bomb?encoding=deflate&size=268435456"};
    for (const char *target : oversized) {
        SCOPED_TRACE(target);
        try {
            Http::get(url(target), {}, o);
            ADD_FAILURE() << "no error";
        } catch (const ReplyTooLargeError &e) {
            EXPECT_EQ(e.limitBytes(), mib);
            EXPECT_GT(e.receivedBytes(), mib);
            // The received count passes the bound by at most 256 KiB, so reading stopped soon
            // after 1,048,576 bytes.
            EXPECT_LE(e.receivedBytes(), mib + 256 * 1024);
            EXPECT_TRUE(e.message().startsWith("Test service: raspunsul depaseste 1 MiB")) << e.what();
            EXPECT_TRUE(e.detail().startsWith(QStringLiteral("Test service: GET %1").arg(server->baseUrl())))
                << e.detail().toStdString();
            EXPECT_TRUE(e.detail().contains("the reply is larger than 1 MiB")) << e.detail().toStdString();
        }
        writeFile(path, "old label");
        // The same bound holds when writing to a file, which keeps its old content.
        EXPECT_THROW(Http::getToFile(url(target), path, false, {}, o), ReplyTooLargeError);
        EXPECT_EQ(fileBytes(path), "old label");
    }
    // a body of exactly the bound, plain or inflated, is whole
    EXPECT_EQ(Http::get(url("/bytes?size=1048576"), {}, o).body.size(), mib);
    EXPECT_EQ(Http::get(url("/bomb?encoding=gzip&size=1048576"), {}, o).body, QByteArray(mib, '\0'));
    // the default bounds every caller, and 0 lifts it
    EXPECT_EQ(HttpOptions().maxReplyBytes, 64 * mib);
    o.maxReplyBytes = 0;
    EXPECT_EQ(Http::get(url("/big?size=3145728"), {}, o).body.size(), 3 * mib);
}

TEST(HttpsTest, CertificatesAreVerifiedUnlessTurnedOff)
{
    // The TLS server's certificate is self-signed, so default verification refuses it during the
    // handshake.
    wqivtest::HttpTestServer tls(true);
    try {
        Http::get(tls.baseUrl() + "/echo");
        FAIL() << "a self-signed certificate was accepted";
    } catch (const NetError &e) {
        EXPECT_TRUE(e.message().contains("certificatul serverului nu a fost acceptat")) << e.what();
        EXPECT_TRUE(e.detail().contains("certificate")) << e.detail().toStdString();
        EXPECT_TRUE(e.nothingSent()); // refused during the handshake, before any request
    }
    HttpOptions trusting;
    // With verifyPeer off the same server is accepted and answers the echo.
    trusting.verifyPeer = false;
    const HttpReply r = Http::get(tls.baseUrl() + "/echo", {}, trusting);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(json(r).value("method").toString(), "GET");
}

TEST_F(HttpTest, MultipartBodyIsParsedBackPartForPart)
{
    // sizeof raw - 1 drops the terminating NUL but keeps the embedded one; the CRLF, a line
    // starting with "--" and high bytes check that file data is sent untouched.
    static const char raw[] = "%PDF-1.4\r\n--not a boundary\r\n\0\x01\xfe";
    const QByteArray file(raw, sizeof raw - 1);
    Multipart form;
    form.addField("username", "ion.popescu@firma.ro");
    form.addField("password", "p\"a ss;ș");
    form.addFile("fisier", "zarvo awb.csv", file, "text/csv");
    form.addField("empty", "");
    form.addField("padded", "  two\r\nlines  ");

    const HttpReply r = Http::post(url("/multipart"), {}, form);
    ASSERT_EQ(r.status, 200) << r.body.constData();
    const QJsonArray parts = QJsonDocument::fromJson(r.body).array();
    ASSERT_EQ(parts.size(), 5) << r.body.constData();
    // Each part comes back as [name, filename, content type, base64 data]; value decodes the data
    // of part i.
    auto value = [&](int i) { return QByteArray::fromBase64(parts[i][3].toString().toLatin1()); };
    EXPECT_EQ(parts[0][0].toString(), "username");
    EXPECT_EQ(value(0), "ion.popescu@firma.ro");
    EXPECT_TRUE(parts[0][1].isNull()); // a field is no file
    EXPECT_EQ(parts[1][0].toString(), "password");
    // The quote, space, semicolon and UTF-8 letter in the value survive the round trip.
    EXPECT_EQ(QString::fromUtf8(value(1)), QString::fromUtf8("p\"a ss;ș"));
    EXPECT_EQ(parts[2][0].toString(), "fisier");
    EXPECT_EQ(parts[2][1].toString(), "zarvo awb.csv");
    EXPECT_EQ(parts[2][2].toString(), "text/csv");
    EXPECT_EQ(value(2), file);
    EXPECT_EQ(parts[3][0].toString(), "empty");
    // An empty field is still sent as a part, which keeps the count at five.
    EXPECT_EQ(value(3), "");
    EXPECT_EQ(value(4), "  two\r\nlines  "); // sent as given, nothing trimmed
}

TEST_F(HttpTest, FormGoesWithItsBoundaryAndLengthWithoutWaitingToContinue)
{
    // Large enough for curl to consider 100-continue, which the couriers' servers do not all
    // answer; and a caller's Content-Type cannot replace the one naming the boundary.
    const QByteArray csv = QByteArray("1;2;3\r\n").repeated(300000);
    Multipart form;
    form.addField("username", "ion");
    form.addFile("fisier", "awb.csv", csv, "text/csv");
    // The caller's Content-Type is overridden while X-Client goes through; the file is 2,100,000
    // bytes, 300000 lines of 7.
    const HttpReply r = Http::post(url("/echo"), {{"Content-Type", "application/json"}, {"X-Client", "wqiv"}}, form);
    ASSERT_EQ(r.status, 200);
    const QJsonObject echo = json(r);
    const QByteArray body = QByteArray::fromBase64(echo.value("body_b64").toString().toLatin1());
    const QByteArray contentType = echoedHeader(echo, "Content-Type");

    EXPECT_EQ(echo.value("method").toString(), "POST");
    // The boundary named here is what parseMultipart uses to split the body.
    EXPECT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.constData();
    // Content-Length is the exact size of the multipart body.
    EXPECT_EQ(echoedHeader(echo, "Content-Length"), QByteArray::number(body.size()));
    EXPECT_EQ(echoedHeader(echo, "Expect"), "<absent>");
    EXPECT_EQ(echoedHeader(echo, "X-Client"), "wqiv");
    const QList<wqivtest::FormPart> parts = wqivtest::parseMultipart(contentType, body);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, "username");
    EXPECT_EQ(parts[0].data, "ion");
    // A plain field has no part Content-Type, while the file part names its filename.
    EXPECT_FALSE(parts[0].headers.contains("Content-Type")); // a field is plain text
    EXPECT_EQ(parts[1].name, "fisier");
    EXPECT_TRUE(parts[1].headers.contains("filename=\"awb.csv\"")) << parts[1].headers.constData();
    EXPECT_EQ(parts[1].data, csv);
}

// Framing a server gets wrong or stretches without end is refused, naming the service and
// saying what was wrong, before it costs memory or time: each reply runs in a child process
// with a memory and time budget (trailer or header lines without end once took 1.4 GB in 4 s).
TEST(HttpFramingTest, HostileFramingIsRefusedWithinABudget)
{
    // The last chunk "0\r\n" is not followed by the blank line that ends the trailers, so every
    // further line reads as a trailer.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n";
    // what names the case, reply holds the bytes sent first, endless the line that stretches the
    // reply without end, and message the expected first output line.
    struct Case
    {
        const char *what;
        QByteArray reply;
        QByteArray endless;
        QString message;
    };
    // All header bytes are bounded at 256 KiB and one header line at 100 KiB; twenty nines exceed
    // any 64-bit count, a long length is shown cut to 40 characters plus "...", and two lengths or
    // a list with differing values are refused.
    const Case cases[] = {
        {"trailer lines without end", chunked, "X-Trailer: " + QByteArray(1000, 'a') + "\r\n",
         "Test service: antetele raspunsului depasesc 256 KiB, limita stabilita pentru antete; raspunsul a fost "
         "refuzat."},
        {"header lines without end", "HTTP/1.1 200 OK\r\n", "X-Header: " + QByteArray(100, 'h') + "\r\n",
         "Test service: antetele raspunsului depasesc 256 KiB, limita stabilita pentru antete; raspunsul a fost "
         "refuzat."},
        {"interim replies without end", {}, "HTTP/1.1 100 Continue\r\nX-A: b\r\n\r\n",
         "Test service: antetele raspunsului depasesc 256 KiB, limita stabilita pentru antete; raspunsul a fost "
         "refuzat."},
        {"a header line over 100 KiB",
         "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(200000, 'a') + "\r\nContent-Length: 2\r\n\r\nok", {},
         "Test service: raspunsul are o linie de antet mai lunga de 100 KiB; raspunsul a fost refuzat."},
        {"a trailer line too long", chunked + "X-T: " + QByteArray(8000, 'a') + "\r\n\r\n", {},
         "Test service: raspunsul are o linie de antet de final (trailer) prea lunga; raspunsul a fost refuzat."},
        {"a length past any count, then a close",
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nhello", {},
         "Test service: raspunsul declara o lungime (Content-Length) nevalida: \"99999999999999999999\"; raspunsul a "
         "fost refuzat."},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", {},
         "Test service: raspunsul declara o lungime (Content-Length) nevalida: \"5x\"; raspunsul a fost refuzat."},
        {"a long length is shown cut", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray(5000, '9') + "\r\n\r\nhello",
         {},
         "Test service: raspunsul declara o lungime (Content-Length) nevalida: \"" + QString(40, '9') +
             "...\"; raspunsul a fost refuzat."},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 5\r\n\r\nhello", {},
         "Test service: raspunsul declara doua lungimi (Content-Length) diferite, 10 si 5; raspunsul a fost refuzat."},
        {"a list of two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 10\r\n\r\nhello", {},
         "Test service: raspunsul declara o lungime (Content-Length) nevalida: \"5, 10\"; raspunsul a fost refuzat."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nettest::RawReplyServer server(c.reply, c.endless);
        // The call runs in a child limited to 256 MiB and 15 s; the lambda's string becomes
        // o.output, with the message on its first line and the detail after it.
        const wqivtest::ChildOutcome o = wqivtest::runInBudget({.memoryMiB = 256, .seconds = 15}, [&] {
            HttpOptions options;
            options.service = QStringLiteral("Test service");
            options.timeoutMs = 20000;
            try {
                const HttpReply r = Http::get(server.url(QStringLiteral("/x")), {}, options);
                return "accepted: " + r.body.toStdString();
            } catch (const NetError &e) {
                // the request went: what the server did is unknown
                return e.message().toStdString() + (e.nothingSent() ? " [nothing sent]" : "") + "\n" +
                       e.detail().toStdString();
            }
        });
        // A child stopped by its budget has no usable output, so its checks are skipped after this
        // failure.
        EXPECT_TRUE(o.finished) << o.describe();
        if (!o.finished)
            continue;
        const QString output = QString::fromStdString(o.output);
        // The first line must match exactly, so a " [nothing sent]" suffix would fail it: this
        // also shows the request went out.
        EXPECT_EQ(output.section(QLatin1Char('\n'), 0, 0).toStdString(), c.message.toStdString());
        // The detail names the service, the method and the full URL before curl's text.
        EXPECT_TRUE(output.section(QLatin1Char('\n'), 1).startsWith("Test service: GET " + server.url("/x") + ": "))
            << o.output;
    }
}

// The same checks leave well-framed replies alone: a few trailers, a length repeated with the
// same value, headers just within the bound.
TEST(HttpFramingTest, WellFramedRepliesPass)
{
    struct Case
    {
        const char *what;
        QByteArray reply;
        // The header bound for the case: 256 KiB for all but the last.
        qint64 maxHeaderBytes;
    };
    // head is 38 bytes: 17 for the status line, 19 for Content-Length and 2 for the blank line; a
    // bound of 38 passes and 37 is refused.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    // Repeats of one length, in any letter case or as the list "5, 5", pass where differing ones
    // fail, and a 100 Continue before the real head is skipped.
    const Case cases[] = {
        {"trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n",
         256 * 1024},
        {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello",
         256 * 1024},
        {"a list of equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", 256 * 1024},
        {"an interim reply before", "HTTP/1.1 100 Continue\r\n\r\n" + head + "hello", 256 * 1024},
        {"headers of exactly the bound", head + "hello", head.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nettest::RawReplyServer server(c.reply);
        HttpOptions options;
        options.maxHeaderBytes = c.maxHeaderBytes;
        // maxHeaderBytes is set per case, so only the last one sits exactly at its bound.
        const HttpReply r = Http::get(server.url(), {}, options);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "hello");
    }
    // one byte less is refused
    nettest::RawReplyServer server(head + "hello");
    HttpOptions options;
    options.maxHeaderBytes = head.size() - 1;
    EXPECT_THROW(Http::get(server.url(), {}, options), NetError);
}

// A redirect loop ends after a few hops instead of running until the time-out (this curl sets
// no bound of its own), and a reason phrase of any length reaches messages as its start.
TEST(HttpFramingTest, RedirectLoopsStopAndReasonPhrasesAreCut)
{
    // The reply points back at /x, its own path, so following it never ends by itself.
    nettest::RawReplyServer loop("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n");
    // The budget's 10 s is below the 60 s time-out, so only a hop limit lets the child finish in
    // time.
    const wqivtest::ChildOutcome o = wqivtest::runInBudget({.memoryMiB = 256, .seconds = 10}, [&] {
        HttpOptions options;
        options.service = QStringLiteral("Serverul documentului");
        options.followRedirects = true;
        options.timeoutMs = 60000;
        try {
            Http::get(loop.url(), {}, options);
            return std::string("accepted");
        } catch (const NetError &e) {
            return e.message().toStdString();
        }
    });
    EXPECT_TRUE(o.finished) << o.describe();
    EXPECT_EQ(o.output, "Serverul documentului: serverul a redirectionat cererea de prea multe ori; comunicarea a "
                        "fost oprita.");

    // A 50000-character reason phrase.
    nettest::RawReplyServer wordy("HTTP/1.1 404 " + QByteArray(50000, 'w') + "\r\nContent-Length: 0\r\n\r\n");
    const HttpReply r = Http::get(wordy.url());
    EXPECT_EQ(r.status, 404);
    // statusText keeps the first 200 characters, and the error message built from it is the same
    // 200.
    EXPECT_EQ(r.statusText, QByteArray(200, 'w'));
    try {
        Http::throwIfStatusAtLeast(r, 400);
        FAIL() << "no HttpStatusError";
    } catch (const HttpStatusError &e) {
        EXPECT_EQ(e.message(), QString(200, 'w'));
    }
}
