/*
 * Talks to the WMS over HTTP. Each operation gets a token from "Login" and builds a JSON body,
 * either from a stored procedure's output or from jsonObjectText, then posts it through send,
 * which sorts the reply into accepted, refused or unclear. loadConfig fills the shared members
 * (base URL, credentials, 3PL client code) from config_crosspoint, and send builds its URL from
 * m_baseUrl, so a read of the configuration must come first; getToken does that read on every
 * call. Orders go through sendOrder, which marks them as creating. For them, send turns a reply
 * that may hide an acceptance into an unknown outcome or a status error instead of a plain
 * refusal.
 */
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "database/OutsideWork.h"
#include "database/u_dmCon.h"
#include "settings/AppConfig.h"

#include "platform/net/Http.h"
#include "platform/net/NetError.h"
#include "platform/ui/Messages.h"

#include <QJsonDocument>
#include <QJsonValue>

TfmxProcWmsCrosspoint *fmxProcWmsCrosspoint = nullptr;

namespace {

// Prefixes of the error texts: getToken's own, and the form's. statusText and mesajText append the
// operation to the form's prefix, e.g. statusText("getStock") gives "Err:
// fmxProcWmsCrosspoint.getStock , StatusCode=".
const QString kGetToken = QStringLiteral("Err: fProcWmsCrosspoint.getToken , ");
const QString kForm = QStringLiteral("Err: fmxProcWmsCrosspoint.");

// The "StatusCode=" and "mesaj=" texts of an operation of this form.
QString statusText(const QString &op) { return kForm + op + QStringLiteral(" , StatusCode="); }
QString mesajText(const QString &op) { return kForm + op + QStringLiteral(" , mesaj="); }

// The reply's "mesaj"; an accepted reply without one is still accepted.
QString replyMessage(const QJsonObject &r) { return r.value(QStringLiteral("mesaj")).toVariant().toString(); }

// Decodes the body as UTF-8 and trims it for error texts; more than 500 characters keeps the first
// 500 plus "...", e.g. an 800-character reply shows 500 and "...", while exactly 500 stays whole.
QString shortText(const QByteArray &body)
{
    const QString t = QString::fromUtf8(body).trimmed();
    return t.size() > 500 ? t.left(500) + QStringLiteral("...") : t;
}

} // namespace

// The query and the five stored procedures share one connection, or none when dmCon is null. They
// are parented to this form, so they go with it.
TfmxProcWmsCrosspoint::TfmxProcWmsCrosspoint(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcWmsCrosspoint"));
    data::Connection *con = dmCon ? dmCon->conQiv : nullptr;

    dsCofigCross = new data::Query(con, this);
    dsCofigCross->setObjectName(QStringLiteral("dsCofigCross"));
    dsCofigCross->setSQL(QStringLiteral("select * from config_crosspoint"));

    // Creates a procedure named as the database procedure, with its parameter names; it is used
    // only inside the constructor, so capturing by reference is bounded by it.
    auto proc = [&](const char *name, const QStringList &params) {
        auto *p = new data::StoredProc(con, QString::fromLatin1(name), params, this);
        p->setObjectName(QString::fromLatin1(name));
        return p;
    };
    o_wms_crosspoint_post_livrare = proc("o_wms_crosspoint_post_livrare", {"pdatadoc", "ptipdoc", "pnrdoc"});
    o_wms_crosspoint_post_articol = proc("o_wms_crosspoint_post_articol", {"particol"});
    o_wms_crosspoint_post_um_coresp = proc("o_wms_crosspoint_post_um_coresp", {"particol"});
    o_wms_crosspoint_post_partener = proc("o_wms_crosspoint_post_partener", {"ppartener", "pestefurnizor"});
    o_wms_crosspoint_post_partener_pl = proc("o_wms_crosspoint_post_partener_pl", {"ppartener", "ppartenerpl"});
}

QByteArray TfmxProcWmsCrosspoint::jsonObjectText(const QList<QPair<QString, QString>> &pairs)
{
    auto quoted = [](const QString &s) {
        QByteArray out = "\"";
        for (const QChar ch : s) {
            const ushort c = ch.unicode();
            if (c == '"')
                out += "\\\"";
            else if (c == '\\')
                out += "\\\\";
            else if (c < 0x20 || c >= 0x7f)
                out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
            else
                out += char(c);
        }
        return out + '"';
    };
    QByteArray out = "{";
    for (const auto &p : pairs) {
        // Only once a pair follows "{" does a comma go before the next one.
        if (out.size() > 1)
            out += ',';
        out += quoted(p.first) + ':' + quoted(p.second);
    }
    return out + '}';
}

CrosspointConfig readCrosspointConfig(data::Query *dsCofigCross, const QString &message)
{
    if (dsCofigCross->active())
        dsCofigCross->refresh();
    else
        dsCofigCross->open();
    if (dsCofigCross->recordCount() != 1) {
        dsCofigCross->close();
        throw ui::UserError(message);
    }
    dsCofigCross->first();
    CrosspointConfig c;
    c.baseUrl = dsCofigCross->fieldByName(QStringLiteral("base_url")).asString().trimmed();
    while (c.baseUrl.endsWith(QLatin1Char('/')))
        c.baseUrl.chop(1);
    c.username = dsCofigCross->fieldByName(QStringLiteral("username_wms")).asString();
    c.password = dsCofigCross->fieldByName(QStringLiteral("pass_wms")).asString();
    c.codClient3PL = dsCofigCross->fieldByName(QStringLiteral("cod_client_3pl")).asString();
    dsCofigCross->close();
    return c;
}

// Copies the configuration into the members send and the document and pickup operations use.
void TfmxProcWmsCrosspoint::loadConfig(const QString &message)
{
    const CrosspointConfig c = readCrosspointConfig(dsCofigCross, message);
    m_baseUrl = c.baseUrl;
    m_username = c.username;
    m_password = c.password;
    m_codClient3PL = c.codClient3PL;
}

// Posts body to base URL + "/" + resource and returns the reply's JSON object when "succes" is
// true. The Messages texts decide how failures surface. An empty sendFailed text lets transport
// and server errors pass as the network layer's own errors. creates marks an order, whose unclear
// outcomes must not read as refusals.
QJsonObject TfmxProcWmsCrosspoint::send(const QString &resource, const QByteArray &body,
                                        const QString &token, const Messages &m, QByteArray *replyText)
{
    // The optional hook runs before anything else, even before the token is checked.
    if (beforeRequest)
        beforeRequest();
    net::HttpHeaders headers{{"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
                             {"Accept-Charset", "utf-8, *;q=0.8"}};
    // A null token sends no ApiToken header (Login); an empty but non-null one would send the
    // header empty.
    if (!token.isNull()) {
        // sent as received; a line break would smuggle further headers into the request
        for (const QChar ch : token)
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
                throw ui::UserError(QStringLiteral("Token WMS invalid (contine caractere de control)"));
        headers.append({"ApiToken", token.toUtf8()});
    }
    // Besides the client's own 10 s without data, the installation's bounds on connecting and on
    // the whole exchange.
    net::HttpOptions options = AppConfig::bounded(net::HttpOptions(), AppConfig::Service::Warehouse,
                                                  QStringLiteral("WMS Crosspoint"));
    // The connect bound is the smaller of the installation's and timeoutMs.
    options.connectTimeoutMs = qMin(options.connectTimeoutMs, timeoutMs);
    options.idleTimeoutMs = timeoutMs;
    options.minTls12 = true;

    const QString url = m_baseUrl + QLatin1Char('/') + resource;
    net::HttpReply reply;
    try {
        // A JSON content type is set only when there is a body, so getStock's empty POST goes
        // without one.
        reply = net::Http::post(url, headers, body, body.isEmpty() ? QByteArray() : QByteArray("application/json"),
                                options);
    } catch (const net::NetError &e) {
        // Without a sendFailed text the transport error passes unchanged; with one, the message is
        // prefixed but the detail, curl code and nothing-sent flag are kept.
        if (m.sendFailed.isEmpty())
            throw;
        // the transport's own text says what happened (time-out, refused, hang-up); still a
        // transport error, since the warehouse may have taken what it did not answer
        throw net::NetError(m.sendFailed + e.message(), e.detail(), e.curlCode()).markNothingSent(e.nothingSent());
    }
    // An order's status that is neither a success nor a client error (a redirect not followed,
    // an interim one left as final) says as little of what was done as a server error.
    const bool unclearForAnOrder = m.creates && reply.status / 100 != 2 && reply.status / 100 != 4;
    // For an order a 302 counts as unclear and lands here like a 503. For any other operation a
    // 302 falls through to the status check below and is refused with its status code.
    if (reply.status >= 500 || unclearForAnOrder) {
        // Without a sendFailed text the error reads e.g. "POST getStock: HTTP 503 Service
        // Unavailable <body>", trimmed.
        if (m.sendFailed.isEmpty())
            throw net::HttpStatusError(reply.status, reply.statusText, reply.body,
                                       QStringLiteral("POST %1: HTTP %2 %3 %4")
                                           .arg(resource)
                                           .arg(reply.status)
                                           .arg(QString::fromUtf8(reply.statusText), shortText(reply.body))
                                           .trimmed());
        // An order's server error goes to the ledger as the status it is, which tells one that may
        // come after the order was passed on (500, a gateway's) from a refusal (501, 503).
        if (m.creates)
            throw net::HttpStatusError(reply.status, reply.statusText, reply.body,
                                       ui::quoteServer(m.sendFailed, reply.body).text);
        // Any other operation with a sendFailed text reports the server error as a user error
        // quoting the body.
        throw ui::UserError(ui::quoteServer(m.sendFailed, reply.body));
    }
    // an order's accepted status is read from any 2xx reply
    const bool answered = m.creates ? reply.status >= 200 && reply.status < 300 : reply.status == 200;
    if (!answered)
        throw ui::UserError(m.statusCode + QString::number(reply.status));
    // The raw body is handed out before the JSON checks, so a caller's variable holds it even when
    // those checks throw.
    if (replyText)
        *replyText = reply.body;

    // An order's reply that cannot be read may still be the warehouse's yes.
    const auto throwUnreadable = [&](const QString &text) {
        if (m.creates)
            throw outside::OutcomeUnknown(text);
        throw ui::UserError(text);
    };
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &err);
    // Plain text, an array or broken JSON all count as unreadable.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throwUnreadable(QStringLiteral("Raspunsul WMS la %1 nu este un obiect JSON: %2").arg(resource, shortText(reply.body)));
    const QJsonObject obj = doc.object();
    auto missing = [&](const QString &key) {
        return QStringLiteral("Raspunsul WMS la %1 nu are campul \"%2\": %3").arg(resource, key, shortText(reply.body));
    };
    if (!obj.contains(QStringLiteral("succes")))
        throwUnreadable(missing(QStringLiteral("succes")));
    const QJsonValue succes = obj.value(QStringLiteral("succes"));
    // A string "succes" is compared in lowercase, so "True" is accepted. For an order, a value
    // neither boolean nor "true"/"false" (a number, "da") is an unknown outcome. For other
    // operations such a value counts as false and goes the refusal way.
    const QString said = succes.isString() ? succes.toString().toLower() : QString();
    if (m.creates && !succes.isBool() && said != QLatin1String("true") && said != QLatin1String("false"))
        throwUnreadable(QStringLiteral("Raspunsul WMS la %1 nu spune daca a fost acceptata: %2").arg(resource, shortText(reply.body)));
    const bool ok = succes.isBool() ? succes.toBool() : said == QLatin1String("true");
    if (!ok) {
        // A refusal quotes the warehouse's "mesaj" when present, whatever its JSON type.
        if (obj.contains(QStringLiteral("mesaj")))
            throw ui::UserError(ui::quoteServer(m.mesaj, obj.value(QStringLiteral("mesaj")).toVariant().toString()));
        // a refusal stays a refusal, with or without its reason
        if (m.creates)
            throw ui::UserError(m.mesaj + QStringLiteral("(refuzat, fara motiv in raspuns)"));
        throw ui::UserError(missing(QStringLiteral("mesaj")));
    }
    return obj;
}

// Rereads the configuration, then posts username and password to "Login" without a token and
// without a sendFailed text. Transport and server errors of the login therefore surface as the
// network layer's own. The token is read through QVariant, so a numeric token arrives as its text.
QString TfmxProcWmsCrosspoint::getToken()
{
    loadConfig(QStringLiteral("config_crosspoint nu are articole"));
    const QByteArray body = jsonObjectText({{QStringLiteral("username"), m_username},
                                            {QStringLiteral("password"), m_password}});
    const QJsonObject reply = send(QStringLiteral("Login"), body, QString(),
                                   {QString(), kGetToken + QStringLiteral("StatusCode="),
                                    kGetToken + QStringLiteral("mesaj=")});
    if (!reply.contains(QStringLiteral("token")))
        throw ui::UserError(QStringLiteral("Raspunsul WMS la Login nu are campul \"token\""));
    return reply.value(QStringLiteral("token")).toVariant().toString();
}

// The message is cleared first, so any throw leaves it empty. The login happens before the
// procedure runs, and the procedure's pjsonpartener output is posted as is.
void TfmxProcWmsCrosspoint::PostPartener(const QString &pPartener, bool pEsteFurnizor, QString &pMesajPartener)
{
    pMesajPartener.clear();
    const QString token = getToken();
    o_wms_crosspoint_post_partener->setParam(QStringLiteral("ppartener"), pPartener);
    o_wms_crosspoint_post_partener->setParam(QStringLiteral("pestefurnizor"), pEsteFurnizor);
    o_wms_crosspoint_post_partener->execute();
    const QString body = o_wms_crosspoint_post_partener->outputByName(QStringLiteral("pjsonpartener")).toString();
    if (body.isEmpty())
        throw ui::UserError(QStringLiteral("???PostPartener vJsonPartener gol la partenerul=") + pPartener);
    const QJsonObject r = send(QStringLiteral("PostPartener"), body.toUtf8(), token,
                               {QStringLiteral("???PostPartener Message="), statusText(QStringLiteral("PostPartener")),
                                mesajText(QStringLiteral("PostPartener"))});
    pMesajPartener = replyMessage(r);
}

// Posts to the same "PostPartener" resource as PostPartener, with its own error texts and the
// procedure's pjsonpartenerpl output as body.
void TfmxProcWmsCrosspoint::PostPartenerPL(const QString &pPartener, const QString &pPartenerPL,
                                           QString &pMesajPartenerPL)
{
    pMesajPartenerPL.clear();
    const QString token = getToken();
    o_wms_crosspoint_post_partener_pl->setParam(QStringLiteral("ppartener"), pPartener);
    o_wms_crosspoint_post_partener_pl->setParam(QStringLiteral("ppartenerpl"), pPartenerPL);
    o_wms_crosspoint_post_partener_pl->execute();
    const QString body =
        o_wms_crosspoint_post_partener_pl->outputByName(QStringLiteral("pjsonpartenerpl")).toString();
    if (body.isEmpty())
        throw ui::UserError(QStringLiteral("???PostPartenerPL_1 Message=") + pPartener + QStringLiteral(", ")
                            + pPartenerPL);
    const QJsonObject r = send(QStringLiteral("PostPartener"), body.toUtf8(), token,
                               {QStringLiteral("???PostPartenerPL Message="),
                                statusText(QStringLiteral("PostPartenerPL")), mesajText(QStringLiteral("PostPartenerPL"))});
    pMesajPartenerPL = replyMessage(r);
}

// Posts the product, then its alternative unit through PostUmCoresp, which logs in a second time.
// The unit's reply message is dropped. Any of its errors, network ones included, becomes a user
// error with the text and details of the original.
void TfmxProcWmsCrosspoint::PostArticol(const QString &pArticol, QString &pMesajArticol)
{
    pMesajArticol.clear();
    const QString token = getToken();
    o_wms_crosspoint_post_articol->setParam(QStringLiteral("particol"), pArticol);
    o_wms_crosspoint_post_articol->execute();
    const QString body = o_wms_crosspoint_post_articol->outputByName(QStringLiteral("pjsonarticol")).toString();
    if (body.isEmpty())
        throw ui::UserError(QStringLiteral("???vJsonAricol este gol la articol=") + pArticol);
    const QJsonObject r = send(QStringLiteral("PostProdus"), body.toUtf8(), token,
                               {QStringLiteral("???Post Articol Message="), statusText(QStringLiteral("PostArticol")),
                                mesajText(QStringLiteral("PostArticol"))});
    pMesajArticol = replyMessage(r);

    // the product stays accepted when its alternative unit is refused
    QString mesajUm;
    try {
        PostUmCoresp(pArticol, mesajUm);
    } catch (const std::exception &e) {
        throw ui::UserError(QStringLiteral("Eroare transmitere articol um coresp = ") + ui::errorText(e), ui::errorDetails(e));
    }
}

// When the procedure's psetransmite output is false, nothing is sent and the message stays empty,
// though the login has already happened.
void TfmxProcWmsCrosspoint::PostUmCoresp(const QString &pArticol, QString &pMesajArticol)
{
    pMesajArticol.clear();
    const QString token = getToken();
    o_wms_crosspoint_post_um_coresp->setParam(QStringLiteral("particol"), pArticol);
    o_wms_crosspoint_post_um_coresp->execute();
    if (!o_wms_crosspoint_post_um_coresp->outputByName(QStringLiteral("psetransmite")).toBool())
        return;
    const QString body =
        o_wms_crosspoint_post_um_coresp->outputByName(QStringLiteral("pjsonarticolumcoresp")).toString();
    if (body.isEmpty())
        throw ui::UserError(QStringLiteral("???vJsonAricolUmCoresp este gol la articol=") + pArticol);
    const QJsonObject r = send(QStringLiteral("PostUnitateAlternativa"), body.toUtf8(), token,
                               {QStringLiteral("???PostArticolUmCoresp Message="),
                                statusText(QStringLiteral("PostUmCoresp")), mesajText(QStringLiteral("PostUmCoresp"))});
    pMesajArticol = replyMessage(r);
}

// One procedure call gives both bodies: pjsonliv for the delivery order and pjsonret for the
// return order; an empty text means that order has nothing to send.
TfmxProcWmsCrosspoint::OrderBodies TfmxProcWmsCrosspoint::orderBodies(const QDate &pDataDoc, const QString &pTipDoc,
                                                                      const QString &pNrDoc)
{
    o_wms_crosspoint_post_livrare->setParam(QStringLiteral("pdatadoc"), pDataDoc);
    o_wms_crosspoint_post_livrare->setParam(QStringLiteral("ptipdoc"), pTipDoc);
    o_wms_crosspoint_post_livrare->setParam(QStringLiteral("pnrdoc"), pNrDoc);
    o_wms_crosspoint_post_livrare->execute();
    return {o_wms_crosspoint_post_livrare->outputByName(QStringLiteral("pjsonliv")).toString(),
            o_wms_crosspoint_post_livrare->outputByName(QStringLiteral("pjsonret")).toString()};
}

// receipt selects the PostReceptie resource, otherwise PostLivrare, each with the error texts
// shown. Setting creates makes send treat unclear replies as unknown outcomes or status errors.
// The raw reply body is returned for the caller to keep.
QString TfmxProcWmsCrosspoint::sendOrder(bool receipt, const QString &body, const QString &token, QString &mesaj)
{
    Messages m = receipt ? Messages{QStringLiteral("???PostReceptie Message="), statusText(QStringLiteral("PostLivrare")),
                                    mesajText(QStringLiteral("PostLivrare"))}
                         : Messages{QStringLiteral("???PostLivrare Message="),
                                    statusText(QStringLiteral("PostLivrareRetur")),
                                    mesajText(QStringLiteral("PostLivrareRetur"))};
    m.creates = true;
    QByteArray text;
    const QJsonObject r = send(receipt ? QStringLiteral("PostReceptie") : QStringLiteral("PostLivrare"), body.toUtf8(),
                               token, m, &text);
    // accepted is accepted: a missing message is only noted
    mesaj = r.contains(QStringLiteral("mesaj")) ? r.value(QStringLiteral("mesaj")).toVariant().toString()
                                                : QStringLiteral("(acceptata, raspuns fara mesaj)");
    return QString::fromUtf8(text);
}

// Any failure of the login, network or server errors included, is rethrown as a user error before
// the order is posted, so it can never be taken for an order of unknown outcome.
QString TfmxProcWmsCrosspoint::PostComanda(bool pReceptie, const QString &pBody, QString &pMesaj)
{
    pMesaj.clear();
    QString token;
    try {
        token = getToken();
    } catch (const std::exception &e) {
        // the order has not left: a refusal, whatever the login met
        throw ui::UserError(ui::errorText(e), ui::errorDetails(e));
    }
    return sendOrder(pReceptie, pBody, token, pMesaj);
}

// One token serves both orders. The delivery goes first, and a throw there means the return is not
// attempted. The result is true when at least one body was non-empty, false when the document gave
// nothing to send.
bool TfmxProcWmsCrosspoint::PostLivrareRetur(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                             QString &pMesajLiv, QString &pMesajRet)
{
    pMesajLiv.clear();
    pMesajRet.clear();
    const QString token = getToken();
    const OrderBodies b = orderBodies(pDataDoc, pTipDoc, pNrDoc);
    if (!b.delivery.isEmpty())
        sendOrder(false, b.delivery, token, pMesajLiv);
    if (!b.receipt.isEmpty())
        sendOrder(true, b.receipt, token, pMesajRet);
    return !b.delivery.isEmpty() || !b.receipt.isEmpty();
}

// getToken already reads the configuration; the second read here supplies m_codClient3PL for the
// body. The base64 document travels as an escaped JSON string. With no sendFailed text, transport
// and server errors surface as the network layer's own, and the reply is not returned.
void TfmxProcWmsCrosspoint::PostDocument(const QString &pIdDocERP, const QString &pMetodaAsociata,
                                         const QString &pDocB64, const QString &pExtensie, const QString &pTipDoc,
                                         const QString &pNrDoc)
{
    const QString token = getToken();
    loadConfig(QStringLiteral("config_crosspoint nu are articole"));
    const QByteArray body = jsonObjectText({{QStringLiteral("CodClient3PL"), m_codClient3PL},
                                            {QStringLiteral("IdDocumentAsociat"), pIdDocERP},
                                            {QStringLiteral("MetodaAsociata"), pMetodaAsociata},
                                            {QStringLiteral("Document"), pDocB64},
                                            {QStringLiteral("Extensie"), pExtensie},
                                            {QStringLiteral("TipDocument"), pTipDoc},
                                            {QStringLiteral("NumarDocument"), pNrDoc}});
    send(QStringLiteral("PostDocument"), body, token,
         {QString(), statusText(QStringLiteral("PostDocument")), mesajText(QStringLiteral("PostDocument"))});
}

// Same as PostDocument, to the same resource, with the document's link under "Link" instead of its
// content.
void TfmxProcWmsCrosspoint::PostDocumentURL(const QString &pIdDocERP, const QString &pMetodaAsociata,
                                            const QString &pUrlDoc, const QString &pExtensie,
                                            const QString &pTipDoc, const QString &pNrDoc)
{
    const QString token = getToken();
    loadConfig(QStringLiteral("config_crosspoint nu are articole"));
    const QByteArray body = jsonObjectText({{QStringLiteral("CodClient3PL"), m_codClient3PL},
                                            {QStringLiteral("IdDocumentAsociat"), pIdDocERP},
                                            {QStringLiteral("MetodaAsociata"), pMetodaAsociata},
                                            {QStringLiteral("Link"), pUrlDoc},
                                            {QStringLiteral("Extensie"), pExtensie},
                                            {QStringLiteral("TipDocument"), pTipDoc},
                                            {QStringLiteral("NumarDocument"), pNrDoc}});
    send(QStringLiteral("PostDocument"), body, token,
         {QString(), statusText(QStringLiteral("PostDocumentURL")), mesajText(QStringLiteral("PostDocumentURL"))});
}

// Shows the request body before sending and the raw reply afterwards. The configuration is read
// here for the client code and again by getToken, whose own missing-row message then applies.
void TfmxProcWmsCrosspoint::PreluareReceptii()
{
    loadConfig(QStringLiteral("config_crosspoint nu are articole"));
    const QByteArray body = jsonObjectText({{QStringLiteral("CodClient3PL"), m_codClient3PL}});
    ui::showMessage(QString::fromUtf8(body));
    const QString token = getToken();
    QByteArray text;
    send(QStringLiteral("PreluareReceptiiStartERP"), body, token,
         {QStringLiteral("???PreluareReceptii Message="), statusText(QStringLiteral("PreluareReceptii")),
          mesajText(QStringLiteral("PreluareReceptii"))},
         &text);
    ui::showMessage(ui::quoteServer(QString(), text));
}

// The "tabela … nu este completata" message applies only to this first read; getToken's read uses
// its own text.
void TfmxProcWmsCrosspoint::PreluareLivrari()
{
    loadConfig(QStringLiteral("tabela config_crosspoint nu este completata"));
    const QByteArray body = jsonObjectText({{QStringLiteral("CodClient3PL"), m_codClient3PL}});
    ui::showMessage(QString::fromUtf8(body));
    const QString token = getToken();
    QByteArray text;
    send(QStringLiteral("PreluareLivrariStartERP"), body, token,
         {QStringLiteral("???PreluareLivrari Message="), statusText(QStringLiteral("PreluareLivrari")),
          mesajText(QStringLiteral("PreluareLivrari"))},
         &text);
    ui::showMessage(ui::quoteServer(QString(), text));
}

// Posts with an empty body; the reply must still be a JSON object with "succes" true. Its raw text
// is shown and returned.
QString TfmxProcWmsCrosspoint::getStock()
{
    const QString token = getToken();
    QByteArray text;
    send(QStringLiteral("getStock"), QByteArray(), token,
         {QStringLiteral("???getStock Message="), statusText(QStringLiteral("getStock")),
          mesajText(QStringLiteral("getStock"))},
         &text);
    ui::showMessage(ui::quoteServer(QString(), text));
    return QString::fromUtf8(text);
}
