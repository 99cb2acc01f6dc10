/*
 * Serves a fake courier over HTTPS on a loopback port so tests can inspect what the client sent.
 * The constructor makes a self-signed certificate and starts a listener that calls handle for each
 * connection. handle runs the TLS handshake, reads one request, records it, gets the reply from
 * answer and closes the connection. answer holds the mutex throughout: a fault set for the path
 * wins first, then /login, then the older .php pages checked by account fields, then the token
 * routes. Requests, faults, tokens, AWBs, CSV lines and the shared AWB counter sit behind m_mutex,
 * which the public accessors also take.
 */
#include "FakeFanCourier.h"
#include "LocalServers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fantest {

namespace {

// Every reply has Content-Length counted from the body bytes and Connection: close, because handle
// serves one request per connection. An empty reason, as the Status fault passes, leaves the
// status line as "HTTP/1.1 520 " with a trailing space.
QByteArray reply(int status, const QByteArray &reason, const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray json(int status, const QByteArray &reason, const QJsonObject &o)
{
    return reply(status, reason, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QByteArray unauthorized()
{
    return json(401, "Unauthorized", {{"status", "fail"}, {"message", "Unauthenticated."}});
}

// Query (or form-urlencoded body) values, decoded as a web server decodes them.
QMap<QByteArray, QByteArray> queryOf(const QByteArray &query)
{
    QMap<QByteArray, QByteArray> m;
    // Pairs with no '=' or with an empty name are dropped. '+' becomes a space before
    // percent-decoding, so "a=1+2&b=%2B" gives a = "1 2" and b = "+". With a repeated name, insert
    // keeps the last value.
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) {
            QByteArray v = pair.mid(eq + 1);
            v.replace('+', ' ');
            m.insert(pair.left(eq), QByteArray::fromPercentEncoding(v));
        }
    }
    return m;
}

QMap<QByteArray, QByteArray> formOf(const Request &r)
{
    QMap<QByteArray, QByteArray> fields;
    // Only url-encoded bodies are read as a query. Any other content type is parsed as multipart,
    // where a repeated part name keeps its last data.
    if (r.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return queryOf(r.body);
    for (const FormPart &p : parseMultipart(r.header("Content-Type"), r.body))
        fields.insert(p.name, p.data);
    return fields;
}

// The fields of one CSV line as the courier's import reads them ("" quoted, "" doubled).
QStringList csvFields(const QString &line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // A quote opens or closes quoting, and inside quotes a doubled quote adds one quote. Commas
    // split only outside quotes, so a,"b,""c""" gives the two fields a and b,"c". The last field
    // is added after the loop, so "a," gives two fields and an empty line gives one empty field.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace

QByteArray Request::header(const QByteArray &name) const
{
    return wqivtest::headerValue(headers, name);
}

QByteArray FakeFanCourier::pdfFor(const QString &awb)
{
    // The same bytes are returned to the client and computed by tests for comparison. The 300
    // bytes run 0 to 255 and then 0 to 43, so every byte value appears and any text re-encoding
    // changes the result.
    QByteArray pdf = "%PDF-1.4\n% label " + awb.toUtf8() + "\n";
    for (int i = 0; i < 300; ++i)
        pdf.append(char(i % 256)); // binary content: nothing may be re-encoded on the way
    return pdf + "\n%%EOF\n";
}

QByteArray FakeFanCourier::htmlFor(const QString &awb)
{
    // Holds non-ASCII UTF-8 bytes under a utf-8 meta charset, so a client that decodes the page
    // with any other charset alters it.
    return "<html><head><meta charset=\"utf-8\"></head><body>AWB " + awb.toUtf8() +
           " \xc8\x99\xc8\x9b Bucure\xc8\x99ti</body></html>";
}

FakeFanCourier::FakeFanCourier(QString user, QString password, QString clientId)
    : m_user(std::move(user)), m_password(std::move(password)), m_clientId(std::move(clientId))
{
    // The certificate and key are read into memory because the temporary directory is removed when
    // the constructor returns. A file that cannot be opened throws.
    QTemporaryDir dir;
    wqivtest::makeSelfSignedCertificate(dir.path());
    QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        throw std::runtime_error("fake FAN Courier: no certificate");
    m_cert = c.readAll();
    m_key = k.readAll();

    // The listener is made last, after m_cert and m_key are set, since it may call handle for a
    // connection at once; the port is read back from it.
    m_listener = std::make_unique<wqivtest::LoopbackListener>("fake FAN Courier", [this](int fd) { handle(fd); });
    m_port = m_listener->port();
}

FakeFanCourier::~FakeFanCourier() = default;

void FakeFanCourier::fail(const QByteArray &path, Fault fault, const QByteArray &body)
{
    std::lock_guard lock(m_mutex);
    // insert replaces any earlier fault for the path, and answer never removes one, so it applies
    // to every later request to that path.
    m_faults.insert(path, {fault, body});
}

void FakeFanCourier::addAwb(const QString &awb)
{
    std::lock_guard lock(m_mutex);
    m_awbs.insert(awb);
}

QSet<QString> FakeFanCourier::awbs() const
{
    std::lock_guard lock(m_mutex);
    return m_awbs;
}

QList<Request> FakeFanCourier::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList FakeFanCourier::paths() const
{
    QStringList l;
    // Works on a copy from requests(), so the lock is not held while the strings are built. Only
    // the path is used, never the query, so count matches "GET /awb/label" whatever the
    // parameters.
    for (const Request &r : requests())
        l << QString::fromUtf8(r.method + ' ' + r.path());
    return l;
}

QList<QStringList> FakeFanCourier::csvLines() const
{
    std::lock_guard lock(m_mutex);
    return m_csvLines;
}

int FakeFanCourier::count(const QString &methodAndPath) const
{
    return int(paths().count(methodAndPath));
}

QStringList FakeFanCourier::issuedTokens() const
{
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

void FakeFanCourier::handle(int fd)
{
    QSslSocket s;
    // When the socket cannot adopt the descriptor, the descriptor is closed here so it does not
    // leak.
    if (!s.setSocketDescriptor(fd)) {
        close(fd);
        return;
    }
    s.setLocalCertificate(QSslCertificate(m_cert));
    s.setPrivateKey(QSslKey(m_key, QSsl::Rsa));
    s.setPeerVerifyMode(QSslSocket::VerifyNone);
    s.startServerEncryption();
    // Peer verification is off, and a handshake that does not finish within 10 seconds drops the
    // connection without a reply.
    if (!s.waitForEncrypted(10000))
        return;

    Request r;
    const bool complete = wqivtest::readHttpRequest(
        [&s](QByteArray &data) {
            // The callback waits only when nothing is buffered, and returns false on a 10-second
            // silence so that readHttpRequest can stop on an incomplete request.
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(10000))
                return false;
            data.append(s.readAll());
            return true;
        },
        r);
    if (!complete)
        return;
    {
        // The request is recorded before answer runs, so faulted and refused requests also appear
        // in requests() and count().
        std::lock_guard lock(m_mutex);
        m_requests.append(r);
    }
    bool hangUp = false;
    // answer takes m_mutex itself, and std::mutex is not recursive, which is why the lock above is
    // released first.
    const QByteArray out = answer(r, hangUp);
    if (hangUp) {
        // HangUp aborts the connection, so the client sees it close with no response at all.
        s.abort();
        return;
    }
    s.write(out);
    // The reply is flushed before disconnecting, so the client receives the whole body ahead of
    // the close.
    while (s.bytesToWrite() > 0 && s.waitForBytesWritten(10000)) {
    }
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState)
        s.waitForDisconnected(2000);
}

QByteArray FakeFanCourier::answer(const Request &r, bool &hangUp)
{
    std::lock_guard lock(m_mutex);
    const QByteArray path = r.path();
    // A fault set for the path is checked before any route, /login included, and before any
    // account or token check.
    const auto fault = m_faults.value(path, {Fault::None, {}});
    switch (fault.first) {
    case Fault::None:
        break;
    case Fault::Status400:
        return json(400, "Bad Request", {{"status", "fail"}, {"message", "Datele trimise nu sunt valide"}});
    case Fault::Status401:
        return unauthorized();
    case Fault::Status404:
        return reply(404, "Not Found", "text/html", "<h1>404</h1>");
    case Fault::Status500:
        return reply(500, "Internal Server Error", "text/html", "<h1>500</h1>");
    case Fault::Status502:
        return reply(502, "Bad Gateway", "text/html", "<h1>502</h1>");
    case Fault::Status504:
        return reply(504, "Gateway Timeout", "text/html", "<h1>504</h1>");
    case Fault::Status503:
        return reply(503, "Service Unavailable", "text/html", "<h1>503</h1>");
    case Fault::NotJson:
        return reply(200, "OK", "text/html", "<html>Mentenanta</html>");
    case Fault::NoToken:
        return json(200, "OK", {{"status", "success"}, {"data", QJsonObject{{"expiresAt", "2030-01-01"}}}});
    case Fault::HangUp:
        hangUp = true;
        return {};
    case Fault::Custom:
        return reply(200, "OK", "application/json", fault.second);
    case Fault::Status: { // "303", or "303 BODY" for a page of that status with a body of its own
        const qsizetype space = fault.second.indexOf(' ');
        if (space < 0)
            return reply(fault.second.toInt(), "", "text/html", "<h1>" + fault.second + "</h1>");
        return reply(fault.second.left(space).toInt(), "", "text/plain", fault.second.mid(space + 1));
    }
    }

    if (r.method == "POST" && path == "/login") {
        // The login takes a multipart form, its parts "username" then "password".
        QList<QByteArray> names;
        // The part names must be exactly username followed by password: a different order, an
        // extra part or a non-multipart body gets 400 before the values are compared.
        if (r.header("Content-Type").startsWith("multipart/form-data"))
            for (const FormPart &p : parseMultipart(r.header("Content-Type"), r.body))
                names << p.name;
        if (names != QList<QByteArray>{"username", "password"})
            return json(400, "Bad Request", {{"status", "fail"}, {"message", "Formular de autentificare invalid"}});
        const QMap<QByteArray, QByteArray> fields = formOf(r);
        if (fields.value("username") != m_user.toUtf8() || fields.value("password") != m_password.toUtf8())
            return json(401, "Unauthorized", {{"status", "fail"}, {"message", "Datele de autentificare sunt gresite"}});
        // The number is the count of tokens issued plus one, so the first token on port 4433 is
        // "1|tok+en/4433==". Each login adds a new token, and earlier ones stay valid because none
        // is ever removed.
        const QString token = QStringLiteral("%1|tok+en/%2==").arg(m_tokens.size() + 1).arg(m_port);
        m_tokens << token;
        return json(200, "OK",
                    {{"status", "success"},
                     {"data", QJsonObject{{"token", token}, {"expiresAt", "2030-01-01 00:00:00"}}}});
    }

    // The older web interface: the account in every request, no token.
    if (path.endsWith(".php")) {
        // GET reads the account from the query string, and other methods read it from the form
        // body. A wrong account still answers 200, with text only.
        const QMap<QByteArray, QByteArray> f = r.method == "GET" ? queryOf(r.query()) : formOf(r);
        if (f.value("username") != m_user.toUtf8() || f.value("user_pass") != m_password.toUtf8() ||
            f.value("client_id") != m_clientId.toUtf8())
            return reply(200, "OK", "text/html", "Autentificare esuata");
        if (r.method == "POST" && path == "/import_awb_integrat.php") {
            // When several "fisier" parts are sent, the last one is used.
            const QList<FormPart> parts = parseMultipart(r.header("Content-Type"), r.body);
            QByteArray csv;
            for (const FormPart &p : parts)
                if (p.name == "fisier")
                    csv = p.data;
            const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
            // Lines are split on CRLF only, and a missing second line becomes an empty string that
            // parses to one field, which the size check below refuses.
            const QStringList fields = csvFields(lines.value(1));
            // The line is recorded before validation, so refused uploads also appear in
            // csvLines().
            m_csvLines << fields;
            if (lines.value(0) != QString(29, u',') || fields.size() != 35)
                return reply(200, "OK", "text/plain", "1,0,Fisier invalid");
            if (fields.value(15).isEmpty())
                return reply(200, "OK", "text/plain", "1,0,Telefon destinatar lipsa");
            // The counter is shared with /intern-awb, which uses prefix 2. The first number issued
            // here is "3000000001", and a later /intern-awb call gets "2000000002".
            const QString awb = QStringLiteral("3%1").arg(m_nextAwb++, 9, 10, QChar(u'0'));
            m_awbs.insert(awb);
            return reply(200, "OK", "text/plain", "1,1," + awb.toUtf8() + ",18.45");
        }
        if (path == "/view_awb_integrat.php" || path == "/view_awb_integrat_pdf.php") {
            const QString awb = QString::fromUtf8(f.value("nr"));
            if (!m_awbs.contains(awb))
                return reply(200, "OK", "text/html", "AWB inexistent");
            if (path == "/view_awb_integrat_pdf.php")
                return reply(200, "OK", "application/pdf", pdfFor(awb));
            return reply(200, "OK", "text/html",
                         "<html><head><link rel=\"stylesheet\" href=\"css/awb.css\"></head><body>"
                         "<img src=\"/images/logo.png\"><img src='barcode.php?nr=" + awb.toUtf8() +
                         "'><a href=\"https://www.example.ro/x\">x</a></body></html>");
        }
        if (r.method == "GET" && path == "/awb_tracking_integrat.php") {
            const QString awb = QString::fromUtf8(f.value("AWB"));
            if (!m_awbs.contains(awb))
                return reply(404, "Not Found", "text/plain", "AWB inexistent");
            return reply(200, "OK", "text/plain", "AWB " + awb.toUtf8() + ": Expeditie in livrare");
        }
        if (r.method == "POST" && path == "/delete_awb_integrat.php") {
            const QString awb = QString::fromUtf8(f.value("AWB"));
            // QSet::remove returns false for an AWB it does not hold, so deleting twice fails the
            // second time.
            if (!m_awbs.remove(awb))
                return reply(200, "OK", "text/plain", "AWB-ul " + awb.toUtf8() + " nu poate fi sters");
            return reply(200, "OK", "text/plain", awb.toUtf8() + " DELETED\n");
        }
        return reply(404, "Not Found", "text/plain", "no such page");
    }

    // Everything else wants a token this service issued.
    const QByteArray auth = r.header("Authorization");
    // Seven is the length of "Bearer ". The rest must equal a token this instance issued, with no
    // decoding applied to it.
    if (!auth.startsWith("Bearer ") || !m_tokens.contains(QString::fromUtf8(auth.mid(7))))
        return unauthorized();
    const QMap<QByteArray, QByteArray> q = queryOf(r.query());

    // This route is served before the clientId query check because it carries its client id in the
    // JSON body. A body that is not a JSON object gives an empty object and fails that check.
    if (r.method == "POST" && path == "/intern-awb") {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value("clientId").toString() != m_clientId || !body.value("shipments").isArray())
            return json(400, "Bad Request", {{"status", "fail"}, {"message", "clientId invalid"}});
        const QString awb = QStringLiteral("2%1").arg(m_nextAwb++, 9, 10, QChar(u'0'));
        m_awbs.insert(awb);
        return json(200, "OK",
                    {{"response", QJsonArray{QJsonObject{{"errors", QJsonValue()}, {"awbNumber", awb}}}}});
    }
    // Every later route needs the account's client id in the query string, and 403 otherwise.
    if (q.value("clientId") != m_clientId.toUtf8())
        return json(403, "Forbidden", {{"status", "fail"}, {"message", "clientId invalid"}});

    if (r.method == "GET" && path == "/awb/label") {
        const QString awb = QString::fromUtf8(q.value("awbs[]"));
        // The AWB must be known and language must be "ro". Then pdf=1 gives PDF bytes, pdf=0 gives
        // the HTML page, and any other value gives 400.
        if (!m_awbs.contains(awb) || q.value("language") != "ro")
            return reply(404, "Not Found", "application/json", "{\"status\":\"fail\",\"message\":\"AWB inexistent\"}");
        if (q.value("pdf") == "1")
            return reply(200, "OK", "application/pdf", pdfFor(awb));
        if (q.value("pdf") == "0")
            return reply(200, "OK", "text/html; charset=utf-8", htmlFor(awb));
        return reply(400, "Bad Request", "text/plain", "pdf");
    }
    if (r.method == "GET" && path == "/reports/awb/tracking") {
        const QString awb = QString::fromUtf8(q.value("awb[]"));
        QJsonObject o{{"status", "success"},
                      {"data", QJsonArray{QJsonObject{
                                   {"info", QJsonObject{{"awbNumber", awb}}},
                                   {"events", QJsonArray{QJsonObject{{"id", "C0"}, {"name", "Expeditie in livrare"}}}}}}}};
        // An unknown AWB still answers success, but with an empty data array rather than an error
        // status.
        if (!m_awbs.contains(awb))
            o = {{"status", "success"}, {"data", QJsonArray{}}};
        return json(200, "OK", o);
    }
    if (r.method == "DELETE" && path == "/awb") {
        const QString awb = QString::fromUtf8(q.value("awb"));
        // Both outcomes answer 200 and differ only in the status field of the JSON body.
        if (!m_awbs.remove(awb))
            return reply(200, "OK", "application/json", "{\"status\":\"fail\",\"message\":\"AWB-ul nu poate fi sters\"}");
        return reply(200, "OK", "application/json", "{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\"}");
    }
    return reply(404, "Not Found", "text/plain", "no such path");
}

} // namespace fantest
