/*
 * Implements a loopback server that answers like the WMS interface. The constructor starts a
 * nettest::FakeHttpServer whose handler is handle(), which runs on the server's thread. Tests
 * meanwhile read requests, set faults and read tokens from their own thread, so m_faults, m_tokens
 * and m_next are touched only under m_mutex. handle() checks the method and path, applies any
 * fault set for the resource, then serves getStock, Login and the posting resources. Every
 * resource but Login needs a token Login issued. Posting resources also need a JSON body, the
 * configured client code and their required keys. Replies are JSON objects with "succes" and
 * "mesaj".
 */
#include "FakeWms.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace wmstest {

namespace {

// The "token" key is added only for a non-null token. A refused login passes QString(""), which is
// empty but not null, so it still carries "token":"".
QByteArray reply(bool succes, const QString &mesaj, const QString &token = QString())
{
    QJsonObject o{{"succes", succes}, {"mesaj", mesaj}};
    if (!token.isNull())
        o.insert("token", token);
    return nettest::httpResponse(200, "OK", "application/json; charset=utf-8",
                                 QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

FakeWms::FakeWms(QString username, QString password, QString codClient3PL)
    : m_username(std::move(username)), m_password(std::move(password)), m_cod(std::move(codClient3PL))
{
    // The handler captures this. m_server is declared last, so it is destroyed before the members
    // the handler reads.
    m_server = std::make_unique<nettest::FakeHttpServer>([this](const nettest::FakeRequest &r) { return handle(r); });
}

QString FakeWms::baseUrl() const
{
    // Built from port(), so it has meaning only while this object lives. It lacks the trailing
    // slash that kPath has.
    return QStringLiteral("http://127.0.0.1:%1/CrosspointInterfaceREST/Interface.svc").arg(port());
}

void FakeWms::fail(const QString &resource, Fault fault)
{
    std::lock_guard lock(m_mutex);
    // A fault holds for every later request to that resource until it is replaced, for example by
    // Fault::None.
    m_faults[resource] = fault;
}

QStringList FakeWms::resources() const
{
    QStringList out;
    for (const auto &r : requests()) {
        QString t = QString::fromUtf8(r.target);
        // Targets under kPath are reduced to the resource name. Any other target is kept whole.
        out << (t.startsWith(kPath) ? t.mid(int(strlen(kPath))) : t);
    }
    return out;
}

QJsonObject FakeWms::json(int n) const
{
    // An out-of-range n, or a body that is not a JSON object, gives an empty object.
    return QJsonDocument::fromJson(requests().value(n).body).object();
}

QSet<QString> FakeWms::issuedTokens() const
{
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

QByteArray FakeWms::handle(const nettest::FakeRequest &r)
{
    const QString target = QString::fromUtf8(r.target);
    // Anything but a POST under kPath is refused with a 404 before onRequest runs.
    if (r.method != "POST" || !target.startsWith(kPath))
        return nettest::httpResponse(404, "Not Found", "text/html", "<html><body>Endpoint not found.</body></html>");
    const QString resource = target.mid(int(strlen(kPath)));
    // The hook runs outside the lock and before the fault lookup, so a test can set a fault from
    // it for this very request.
    if (onRequest)
        onRequest(resource);

    Fault fault;
    {
        std::lock_guard lock(m_mutex);
        fault = m_faults.value(resource, Fault::None);
    }
    switch (fault) {
    case Fault::None:
    // Refuse answers nothing here. It acts only after the token check below, so Login and getStock
    // never see it.
    case Fault::Refuse:
        break;
    case Fault::Status404:
        return nettest::httpResponse(404, "Not Found", "text/html", "<html><body>Endpoint not found.</body></html>");
    case Fault::Status503:
        return nettest::httpResponse(503, "Service Unavailable", "text/plain", "WMS in mentenanta");
    case Fault::NotJson:
        return nettest::httpResponse(200, "OK", "text/html", "<html><body>Eroare interna</body></html>");
    case Fault::HangUp:
        return {};
    case Fault::Slow:
        // kSlowMs is 11500 ms, longer than the client's wait, so this success reply comes too late
        // to be read.
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
        return reply(true, "prea tarziu");
    case Fault::NoSuccesKey:
        return nettest::httpResponse(200, "OK", "application/json", "{\"mesaj\":\"ok\"}");
    case Fault::Status500:
        return nettest::httpResponse(500, "Internal Server Error", "text/plain", "eroare interna");
    case Fault::Status502:
        return nettest::httpResponse(502, "Bad Gateway", "text/html", "<html><body>502 Bad Gateway</body></html>");
    case Fault::Status504:
        return nettest::httpResponse(504, "Gateway Timeout", "text/html", "");
    case Fault::Status520:
    case Fault::Status524:
    case Fault::Status598:
    case Fault::Status599: {
        const int status = fault == Fault::Status520   ? 520
                           : fault == Fault::Status524 ? 524
                           : fault == Fault::Status598 ? 598
                                                       : 599;
        return nettest::httpResponse(status, "", "text/html", "<html><body>" + QByteArray::number(status) + "</body></html>");
    }
    case Fault::Status303:
        return nettest::httpResponse(303, "See Other", "text/html", "");
    case Fault::Status501:
        return nettest::httpResponse(501, "Not Implemented", "text/plain", "metoda neimplementata");
    case Fault::SuccesUnclear:
        return nettest::httpResponse(200, "OK", "application/json", "{\"succes\":\"partial\",\"mesaj\":\"vezi\"}");
    case Fault::AcceptedWithoutMesaj:
        return nettest::httpResponse(200, "OK", "application/json", "{\"succes\":true}");
    case Fault::RefusedWithoutMesaj:
        return nettest::httpResponse(200, "OK", "application/json", "{\"succes\":false}");
    case Fault::Huge503:
        // kHugeBytes is 4 * 1024 * 1024, so the body is 4194304 'x' characters.
        return nettest::httpResponse(503, "Service Unavailable", "text/plain", QByteArray(kHugeBytes, 'x'));
    case Fault::HugeReply:
        return nettest::httpResponse(200, "OK", "application/json",
                                     "{\"succes\":true,\"mesaj\":\"" + QByteArray(kHugeBytes, 'x') + "\"}");
    }

    // getStock is handled before the Content-Type and JSON checks because it must come with an
    // empty body. A non-empty body or an unknown token gets succes false, not a 401.
    if (resource == QLatin1String("getStock")) {
        std::lock_guard lock(m_mutex);
        if (!m_tokens.contains(QString::fromUtf8(r.header("ApiToken"))) || !r.body.isEmpty())
            return reply(false, QStringLiteral("Cerere invalida"));
        return nettest::httpResponse(200, "OK", "application/json",
                                     "{\"succes\":true,\"mesaj\":\"\",\"stoc\":[{\"CodProdus\":\"A1\",\"Cantitate\":5}]}");
    }
    // Login and the posting resources need a JSON Content-Type (otherwise 415) and a body that
    // parses to an object (otherwise 400).
    if (!r.header("Content-Type").startsWith("application/json"))
        return nettest::httpResponse(415, "Unsupported Media Type", "text/plain", "");
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return nettest::httpResponse(400, "Bad Request", "text/plain", "Request body is not valid JSON");
    const QJsonObject in = doc.object();

    if (resource == QLatin1String("Login")) {
        if (in.value("username").toString() != m_username || in.value("password").toString() != m_password)
            return reply(false, QStringLiteral("Utilizator sau parola incorecta"), QString(""));
        std::lock_guard lock(m_mutex);
        // m_next counts accepted logins, so the first token is "tk+1/a=b%2F" and the second
        // "tk+2/a=b%2F".
        const QString token = QStringLiteral("tk+%1/a=b%2F").arg(++m_next);
        m_tokens.insert(token);
        return reply(true, QStringLiteral("Autentificare reusita"), token);
    }

    {
        std::lock_guard lock(m_mutex);
        // An unknown token gets a 401 with a JSON body. This runs after the Login branch, so Login
        // needs no token.
        if (!m_tokens.contains(QString::fromUtf8(r.header("ApiToken"))))
            return nettest::httpResponse(401, "Unauthorized", "application/json",
                                         "{\"succes\":false,\"mesaj\":\"Token invalid\"}");
    }
    if (fault == Fault::Refuse)
        return reply(false, QStringLiteral("Refuzat de WMS: %1").arg(resource));
    // The client code is checked for every posting resource, the start-of-pull ones included.
    if (in.value("CodClient3PL").toString() != m_cod)
        return reply(false, QStringLiteral("CodClient3PL necunoscut"));

    // Returns the first missing key in the order given. A partner body lacking both
    // CodPunctLivrare and Denumire reports only CodPunctLivrare. An empty result means all keys
    // are present.
    auto need = [&](std::initializer_list<const char *> keys) -> QString {
        for (const char *k : keys)
            if (!in.contains(QLatin1String(k)))
                return QStringLiteral("Lipseste campul %1").arg(QLatin1String(k));
        return {};
    };
    QString missing;
    QString ok;
    if (resource == QLatin1String("PostPartener")) {
        missing = need({"CodPartener", "CodPunctLivrare", "Denumire"});
        ok = QStringLiteral("Partener %1 salvat").arg(in.value("CodPartener").toString());
        // A non-empty delivery-point code changes the reply, so one resource serves both partner
        // and delivery-point posts.
        if (!in.value("CodPunctLivrare").toString().isEmpty())
            ok = QStringLiteral("Punct livrare %1 salvat").arg(in.value("CodPunctLivrare").toString());
    } else if (resource == QLatin1String("PostProdus")) {
        missing = need({"CodProdus", "UM"});
        ok = QStringLiteral("Produs %1 salvat").arg(in.value("CodProdus").toString());
    } else if (resource == QLatin1String("PostUnitateAlternativa")) {
        missing = need({"CodProdus", "UnitateAlternativa", "Coeficient"});
        if (missing.isEmpty() && in.value("Coeficient").toDouble() <= 0)
            missing = QStringLiteral("Coeficient invalid");
        ok = QStringLiteral("Unitate %1 salvata").arg(in.value("UnitateAlternativa").toString());
    } else if (resource == QLatin1String("PostLivrare") || resource == QLatin1String("PostReceptie")) {
        missing = need({"IdDocumentERP", "Linii", "CodDepozit"});
        if (missing.isEmpty() && in.value("Linii").toArray().isEmpty())
            missing = QStringLiteral("Comanda fara linii");
        ok = QStringLiteral("%1 %2 inregistrata;")
                 .arg(resource == QLatin1String("PostLivrare") ? "Livrarea" : "Receptia",
                      in.value("IdDocumentERP").toString());
    } else if (resource == QLatin1String("PostDocument")) {
        missing = need({"IdDocumentAsociat", "MetodaAsociata", "Extensie", "TipDocument", "NumarDocument"});
        // Exactly one of Document and Link must be present; both, or neither, is refused.
        if (missing.isEmpty() && in.contains("Document") == in.contains("Link"))
            missing = QStringLiteral("Document sau Link");
        ok = QStringLiteral("Document %1 atasat").arg(in.value("NumarDocument").toString());
    } else if (resource == QLatin1String("PreluareReceptiiStartERP")
               || resource == QLatin1String("PreluareLivrariStartERP")) {
        ok = QStringLiteral("Preluare pornita");
    } else {
        // An unknown resource gets the same 404 as an unknown path, but only after the token and
        // client-code checks pass.
        return nettest::httpResponse(404, "Not Found", "text/html", "<html><body>Endpoint not found.</body></html>");
    }
    // A missing key wins over the success text already built, which may hold empty values read
    // from absent keys.
    if (!missing.isEmpty())
        return reply(false, missing);
    return reply(true, ok);
}

} // namespace wmstest
