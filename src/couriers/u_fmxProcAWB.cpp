/*
 * Talks to the FAN Courier web API for air waybills. It logs in for a bearer token, creates an AWB
 * from JSON built by the database procedure o_awb_fan_v2_genereaza, fetches labels as HTML, PDF or
 * base64 text, reads tracking, and deletes an AWB. Each public API call first runs
 * GetTokenFanCourierApi, which stores the token in vTokenFanCourier for bearer() to send. The
 * login host comes from an environment variable or the settings file, while the other requests go
 * to the caller's pURL. Labels are written under commonAppDataDir(), and a confirmed deletion also
 * runs dmAWB->o_awb_sterge.
 */
#include "u_fmxProcAWB.h"

#include "AppConfig.h"
#include "u_dmAWB.h"
#include "u_dmCon.h"

#include "net/Base64.h"
#include "net/Multipart.h"
#include "ui/Messages.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

TfmxProcAWB *fmxProcAWB = nullptr;

namespace {

// This is the reply text that fncFanCourierStergeAWBApi takes as a confirmed deletion. A reply
// that differs even in spacing does not match.
const QString kDeleted = QStringLiteral("{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\"}");

// A non-empty environment variable wins. Otherwise the key is read from the INI settings file,
// giving an empty string when the key is absent. The value is read again on each call, not cached.
QString setting(const char *env, const QString &key)
{
    const QByteArray fromEnv = qgetenv(env);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QSettings s(AppConfig::settingsFile(), QSettings::IniFormat);
    return s.value(key).toString();
}

// Fails on any status of 400 or more with the server's status text.
net::HttpReply checked(const net::HttpReply &reply)
{
    net::Http::throwIfStatusAtLeast(reply, 400);
    return reply;
}

// Writes data to dir/fileName, replacing an older file only once the whole content is on disk.
QString writeLabel(const QString &fileName, const QByteArray &data)
{
    // commonAppDataDir() is called on every write, which also creates the directory if needed.
    const QString path = QDir(TfmxProcAWB::commonAppDataDir()).filePath(fileName);
    QSaveFile f(path);
    // A short write counts as a failure just like a failed open or commit. The error names the
    // path with native separators.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw ui::UserError(QStringLiteral("Nu pot scrie fisierul %1: %2").arg(QDir::toNativeSeparators(path),
                                                                              f.errorString()));
    return QDir::toNativeSeparators(path);
}

} // namespace

TfmxProcAWB::TfmxProcAWB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcAWB"));
    // dmCon may be null at construction, in which case the queries and the procedure are given a
    // null connection.
    data::Connection *con = dmCon ? dmCon->conQiv : nullptr;

    dsFirmaServiciiWeb = new data::Query(con, this);
    dsFirmaServiciiWeb->setObjectName(QStringLiteral("dsFirmaServiciiWeb"));
    dsFirmaServiciiWeb->setSQL(QStringLiteral("select * from firma_servicii_web where firma = :pFirma limit 1"));

    dsAwbColeteAgg = new data::Query(con, this);
    dsAwbColeteAgg->setObjectName(QStringLiteral("dsAwbColeteAgg"));
    // string_agg joins one AWB's parcel numbers in ascending order with '|', so parcels 3, 1 and 2
    // give '1|2|3'. With no parcels it yields a single null.
    dsAwbColeteAgg->setSQL(QStringLiteral(
        "select string_agg(nr_colet::text, '|' order by nr_colet) as agg_colete from awb_colete"
        " where awb = :pAwb"));

    // These names must match the parameters set one by one in fncFanCourierScrieAWBApi. The
    // generated JSON is read back from the output pjson.
    o_awb_fan_v2_genereaza = new data::StoredProc(
        con, QStringLiteral("o_awb_fan_v2_genereaza"),
        {QStringLiteral("pclientid"), QStringLiteral("pservice"), QStringLiteral("pbank"),
         QStringLiteral("pbankaccount"), QStringLiteral("pparcel"), QStringLiteral("penvelopes"),
         QStringLiteral("pweight"), QStringLiteral("pcod"), QStringLiteral("pdeclaredvalue"),
         QStringLiteral("ppayment"), QStringLiteral("prefund"), QStringLiteral("preturnpayment"),
         QStringLiteral("pobservation"), QStringLiteral("pcontent"), QStringLiteral("plength"),
         QStringLiteral("pheight"), QStringLiteral("pwidth"), QStringLiteral("pcostcenter"),
         QStringLiteral("poptions"), QStringLiteral("pname"), QStringLiteral("pcontactperson"),
         QStringLiteral("pphone"), QStringLiteral("pemail"), QStringLiteral("pcounty"), QStringLiteral("plocality"),
         QStringLiteral("pstreet"), QStringLiteral("pstreetno"), QStringLiteral("pzipcode")},
        this);
    o_awb_fan_v2_genereaza->setObjectName(QStringLiteral("o_awb_fan_v2_genereaza"));
}

QString TfmxProcAWB::fanCourierApiHost()
{
    const QString host = setting("WQIV_FAN_API_HOST", QStringLiteral("fancourier/apiHost"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

QString TfmxProcAWB::commonAppDataDir()
{
    QString dir = setting("WQIV_COMMON_DATA_DIR", QStringLiteral("paths/commonData"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wqiv");
    QDir().mkpath(dir);
    return dir;
}

net::HttpOptions TfmxProcAWB::fanOptions() const
{
    // Both option helpers pass their stored options through AppConfig::bounded for the Couriers
    // service. This one fixes the courier name to 'FAN Courier'.
    return AppConfig::bounded(httpOptions, AppConfig::Service::Couriers, QStringLiteral("FAN Courier"));
}

net::HttpOptions TfmxProcAWB::courierOptions(const QString &courier) const
{
    return AppConfig::bounded(httpOptionsCouriers, AppConfig::Service::Couriers, courier);
}

net::HttpHeaders TfmxProcAWB::bearer() const
{
    // vTokenFanCourier is read at call time, so each request made after a login carries that
    // login's token.
    return {{"Authorization", "Bearer " + vTokenFanCourier.toUtf8()}};
}

QString TfmxProcAWB::GetTokenFanCourierApi(const QString &pUserName, const QString &pUserPass)
{
    net::Multipart form;
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("password"), pUserPass);
    const net::HttpReply reply =
        checked(net::Http::post(QStringLiteral("https://") + fanCourierApiHost() + QStringLiteral("/login"), {},
                                form.body(), form.contentType(), fanOptions()));

    // A body that is not JSON, or that lacks data.token, yields an undefined value, which fails
    // the isString test below.
    const QJsonValue token = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data"))
                                 .toObject().value(QStringLiteral("token"));
    const QString t = token.toString();
    // An empty token, or one that would break the header line, is as good as none.
    bool usable = token.isString() && !t.isEmpty();
    // Any code below 0x20 or equal to 0x7f rejects the token; for example, a token ending in a
    // newline is refused.
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            usable = false;
    if (!usable)
        throw ui::UserError(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token."));
    vTokenFanCourier = t;
    // The result lives in vTokenFanCourier, not in the empty return value.
    return {};
}

QString TfmxProcAWB::fncFanCourierScrieAWBApi(
    const QString &pClientID, const QString &pUserName, const QString &pUserPass, const QString &pURL,
    const QString &pTipServiciu, const QString &pBanca, const QString &pIBAN, const QString &pPlataExpeditie,
    const QString &pPlataRambursLa, const QString &pObservatii, const QString &pContinut,
    const QString &pNumeDestinatar, const QString &pPersoanaContact, const QString &pTelefon, const QString &pEmail,
    const QString &pJudet, const QString &pLocalitatea, const QString &pStrada, const QString &pNr,
    const QString &pCodPostal, const QString &pRestituire, const QString &pCentruCost, const QString &pOptiuni,
    int pNrPlicuri, int pNrColete, double pGreutate, double pCod, double pValoareDeclarata, double pInaltimePachet,
    double pLatimePachet, double pLungimePachet)
{
    // A fresh login runs on each call, so every AWB creation uses a token obtained just before it.
    GetTokenFanCourierApi(pUserName, pUserPass);

    // The courier knows the capital's sectors only as the one locality "Bucuresti".
    const QString localitate =
        pJudet.toUpper() == QStringLiteral("BUCURESTI") ? QStringLiteral("Bucuresti") : pLocalitatea;

    data::StoredProc *p = o_awb_fan_v2_genereaza;
    p->setParam(QStringLiteral("pclientid"), pClientID);
    p->setParam(QStringLiteral("pservice"), pTipServiciu);
    p->setParam(QStringLiteral("pbank"), pBanca);
    p->setParam(QStringLiteral("pbankaccount"), pIBAN);
    p->setParam(QStringLiteral("pparcel"), pNrColete);
    p->setParam(QStringLiteral("penvelopes"), pNrPlicuri);
    p->setParam(QStringLiteral("pweight"), pGreutate);
    p->setParam(QStringLiteral("pcod"), pCod);
    p->setParam(QStringLiteral("pdeclaredvalue"), pValoareDeclarata);
    p->setParam(QStringLiteral("ppayment"), pPlataExpeditie);
    p->setParam(QStringLiteral("prefund"), pRestituire);
    p->setParam(QStringLiteral("preturnpayment"), pPlataRambursLa);
    p->setParam(QStringLiteral("pobservation"), pObservatii);
    p->setParam(QStringLiteral("pcontent"), pContinut);
    p->setParam(QStringLiteral("plength"), pLungimePachet);
    p->setParam(QStringLiteral("pheight"), pInaltimePachet);
    p->setParam(QStringLiteral("pwidth"), pLatimePachet);
    p->setParam(QStringLiteral("pcostcenter"), pCentruCost);
    p->setParam(QStringLiteral("poptions"), pOptiuni);
    p->setParam(QStringLiteral("pname"), pNumeDestinatar);
    p->setParam(QStringLiteral("pcontactperson"), pPersoanaContact);
    p->setParam(QStringLiteral("pphone"), pTelefon);
    p->setParam(QStringLiteral("pemail"), pEmail);
    p->setParam(QStringLiteral("pcounty"), pJudet);
    p->setParam(QStringLiteral("plocality"), localitate);
    p->setParam(QStringLiteral("pstreet"), pStrada);
    p->setParam(QStringLiteral("pstreetno"), pNr);
    p->setParam(QStringLiteral("pzipcode"), pCodPostal);
    p->execute();
    // The procedure assembles the request JSON from the parameters above, and its text is sent as
    // UTF-8 without change.
    const QByteArray body = p->outputByName(QStringLiteral("pjson")).toString().toUtf8();

    // The reply is checked for a status of 400 or more, and its raw text goes back for the caller
    // to parse.
    const net::HttpReply reply = checked(net::Http::post(pURL + QStringLiteral("/intern-awb"), bearer(), body,
                                                         "application/json", fanOptions()));
    return reply.text();
}

// Shared by the HTML and PDF label calls, where pdf picks pdf=1 or pdf=0 and the language is fixed
// to ro. Values go into the URL as they are, so client 123 and AWB 456 as PDF give
// /awb/label?clientId=123&awbs[]=456&pdf=1&language=ro.
net::HttpReply TfmxProcAWB::fetchLabel(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                       const QString &pURL, const QString &pNrAWB, bool pdf)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    net::HttpHeaders headers = bearer();
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QString url = pURL + QStringLiteral("/awb/label?clientId=") + pClientID + QStringLiteral("&awbs[]=") +
                        pNrAWB + (pdf ? QStringLiteral("&pdf=1&language=ro") : QStringLiteral("&pdf=0&language=ro"));
    return checked(net::Http::get(url, headers, fanOptions()));
}

QString TfmxProcAWB::fncFanCourierPrintAWB_htmlApi(const QString &pClientID, const QString &pUserName,
                                                   const QString &pUserPass, const QString &pURL,
                                                   const QString &pNrAWB)
{
    // Every call writes the same awb.html, so only the latest label stays there. The native path
    // is returned.
    const net::HttpReply reply = fetchLabel(pClientID, pUserName, pUserPass, pURL, pNrAWB, false);
    // The page is kept in the bytes it came in, so that its own charset declaration still holds.
    return writeLabel(QStringLiteral("awb.html"), reply.body + '\n');
}

QString TfmxProcAWB::fncFanCourierPrintAWBApi(const QString &pClientID, const QString &pUserName,
                                              const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    const net::HttpReply reply = fetchLabel(pClientID, pUserName, pUserPass, pURL, pNrAWB, true);
    // awb.pdf is shared the same way, so a second label replaces the first.
    return writeLabel(QStringLiteral("awb.pdf"), reply.body);
}

QString TfmxProcAWB::fncFanCourierPrintAWBb64Api(const QString &pClientID, const QString &pUserName,
                                                 const QString &pUserPass, const QString &pURL,
                                                 const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    const QString url = pURL + QStringLiteral("/awb/label?clientId=") + pClientID + QStringLiteral("&awbs[]=") +
                        pNrAWB + QStringLiteral("&pdf=1&language=ro");
    net::HttpReply reply;
    // Inside this try, only statuses of 500 or more throw. Those and network errors are turned
    // into a UserError with the courier's message.
    try {
        reply = net::Http::get(url, bearer(), fanOptions());
        net::Http::throwIfStatusAtLeast(reply, 500);
    } catch (const net::NetError &e) {
        throw ui::UserError(QStringLiteral("err. la preluare AWB de la FanCourier=") + e.message());
    }
    // Any other status but 200, such as 204 or 401, is reported here with its code.
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Err: fncFanCourierPrintAWBb64Api , StatusCode=") +
                            QString::number(reply.status));
    // Base64 text is ASCII, so decoding it as Latin-1 leaves it unchanged.
    return QString::fromLatin1(net::base64Lines(reply.body));
}

QString TfmxProcAWB::fncFanCourierGetStatusAWBApi(const QString &pClientID, const QString &pUserName,
                                                  const QString &pUserPass, const QString &pURL,
                                                  const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    net::HttpHeaders headers = bearer();
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // Tracking names its parameter awb[] where the label calls use awbs[]. The JSON reply is
    // returned as text.
    const QString url = pURL + QStringLiteral("/reports/awb/tracking?clientId=") + pClientID +
                        QStringLiteral("&awb[]=") + pNrAWB + QStringLiteral("&language=ro");
    return checked(net::Http::get(url, headers, fanOptions())).text();
}

QString TfmxProcAWB::fncFanCourierStergeAWBApi(const QString &pClientID, const QString &pUserName,
                                               const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    // HTTP DELETE on pURL/awb, with clientId and awb in the query string.
    const QString url = pURL + QStringLiteral("/awb?clientId=") + pClientID + QStringLiteral("&awb=") + pNrAWB;
    const QString text = checked(net::Http::del(url, bearer(), fanOptions())).text();
    // Only the courier's exact confirmation counts; anything else leaves the AWB stored.
    if (text == kDeleted) {
        // The local AWB record is removed only after the courier confirms, under the courier name
        // 'Fan Courier'.
        dmAWB->o_awb_sterge->setParam(QStringLiteral("pawb"), pNrAWB);
        dmAWB->o_awb_sterge->setParam(QStringLiteral("pfirmacurier"), QStringLiteral("Fan Courier"));
        dmAWB->o_awb_sterge->execute();
        return QStringLiteral("OK");
    }
    // Any other reply is shown to the user. The returned text, not an exception, tells the caller
    // that deletion failed.
    ui::showMessage(QStringLiteral("Mesaj de la FanCourier la stergerea AWB=") + text);
    return QStringLiteral("Eroare la stergere AWB = ") + pNrAWB;
}

// Quotes a value for one CSV field by doubling each double quote and wrapping the result in
// quotes. For example, 5"x becomes "5""x".
QString TfmxProcAWB::fncQIVsirCSV(const QString &pSir)
{
    QString s = pSir;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}
