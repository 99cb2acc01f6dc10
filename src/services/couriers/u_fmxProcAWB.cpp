/*
 * Handles FAN Courier shipments one at a time: login, AWB creation, label download, tracking and
 * deletion, through both the token API and the courier's older form-based pages. Each API
 * operation first calls GetTokenFanCourierApi, which stores the token in vTokenFanCourier, and
 * bearer() then reads that field, so the login must come before the request on the same object.
 * The JSON body of an AWB is produced by the stored procedure o_awb_fan_v2_genereaza, whose
 * parameters fanAwbParamNames and setFanAwbParams must name alike. Labels reach disk through
 * writeLabel, and a deletion the courier confirms also removes the AWB from the local records
 * through dmAWB. fanCsvImportAwb sorts the legacy CSV import's answer into an AWB, a refusal or an
 * unknown outcome.
 */
#include "services/couriers/u_fmxProcAWB.h"

#include "database/OutsideWork.h"
#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "settings/AppConfig.h"

#include "platform/net/Base64.h"
#include "platform/net/Multipart.h"
#include "platform/net/UrlEncode.h"
#include "platform/ui/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

// Starts null; the constructor does not assign it.
TfmxProcAWB *fmxProcAWB = nullptr;

namespace {

// The API deletion's reply must equal this text exactly to count as confirmed. Any extra white
// space, a reordered member or a different message makes fncFanCourierStergeAWBApi treat the
// deletion as refused.
const QString kDeleted = QStringLiteral("{\"status\":\"success\",\"data\":\"AWB-ul a fost sters cu succes\"}");

// A non-empty environment variable wins. Otherwise the key is read from the INI settings file, and
// a missing key gives an empty string, so callers supply their own default. A variable set to an
// empty value counts as unset.
QString setting(const char *env, const QString &key)
{
    const QByteArray fromEnv = qgetenv(env);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    // The settings file is opened anew on each call, so an edited value applies to the next
    // request without a restart.
    QSettings s(AppConfig::settingsFile(), QSettings::IniFormat);
    return s.value(key).toString();
}

// Fails on any status of 400 or more with the server's status text.
net::HttpReply checked(const net::HttpReply &reply)
{
    net::Http::throwIfStatusAtLeast(reply, 400);
    // The reply comes back unchanged so a request can be wrapped inline, as in
    // checked(net::Http::post(...)).text().
    return reply;
}

// Writes data to dir/fileName (by default the common folder of the FAN Courier labels),
// replacing an older file only once the whole content is on disk.
QString writeLabel(const QString &fileName, const QByteArray &data, const QString &dir = {})
{
    // An empty dir selects the shared label folder, which commonAppDataDir creates. A non-empty
    // dir is used as given and is not created here.
    const QString path = QDir(dir.isEmpty() ? TfmxProcAWB::commonAppDataDir() : dir).filePath(fileName);
    QSaveFile f(path);
    // The checks short-circuit in order: a failed open skips the write, and a short write skips
    // commit. In both cases the temporary file is discarded when f goes out of scope.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw ui::UserError(QStringLiteral("Nu pot scrie fisierul %1: %2").arg(QDir::toNativeSeparators(path),
                                                                              f.errorString()));
    // Callers get the path in native form, the same form the error message shows.
    return QDir::toNativeSeparators(path);
}

// Only the first five bytes are tested for the PDF signature. An empty body gets its own message
// because there is nothing to quote.
void requirePdf(const net::HttpReply &reply)
{
    // A label that is not a PDF (an error page, a JSON message) would replace the last good one.
    if (!reply.body.startsWith("%PDF-"))
        throw ui::UserError(reply.body.isEmpty()
                                ? ui::MessageText{QStringLiteral("FanCourier nu a trimis eticheta PDF: (raspuns gol)"), {}}
                                : ui::quoteServer(QStringLiteral("FanCourier nu a trimis eticheta PDF: "), reply.body));
}

} // namespace

// Only prepares the three database objects on dmCon's company connection; nothing is run here. If
// dmCon is null they receive a null connection. All three are children of this object, so Qt
// deletes them with it.
TfmxProcAWB::TfmxProcAWB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcAWB"));
    data::Connection *con = dmCon ? dmCon->conQiv : nullptr;

    dsFirmaServiciiWeb = new data::Query(con, this);
    dsFirmaServiciiWeb->setObjectName(QStringLiteral("dsFirmaServiciiWeb"));
    // Because of limit 1, only one row per company is read even if several exist, in whatever
    // order the database returns them.
    dsFirmaServiciiWeb->setSQL(QStringLiteral("select * from firma_servicii_web where firma = :pFirma limit 1"));

    dsAwbColeteAgg = new data::Query(con, this);
    dsAwbColeteAgg->setObjectName(QStringLiteral("dsAwbColeteAgg"));
    // The parcel numbers are cast to text, sorted ascending and joined with "|", e.g. parcels 3,
    // 1, 2 give "1|2|3". Without group by, an AWB with no parcels still yields one row, with a
    // null agg_colete.
    dsAwbColeteAgg->setSQL(QStringLiteral(
        "select string_agg(nr_colet::text, '|' order by nr_colet) as agg_colete from awb_colete"
        " where awb = :pAwb"));

    // The procedure's parameter list is pclientid followed by fanAwbParamNames(), so adding a
    // field means changing that list and setFanAwbParams together.
    o_awb_fan_v2_genereaza = new data::StoredProc(
        con, QStringLiteral("o_awb_fan_v2_genereaza"),
        QStringList{QStringLiteral("pclientid")} + fanAwbParamNames(),
        this);
    o_awb_fan_v2_genereaza->setObjectName(QStringLiteral("o_awb_fan_v2_genereaza"));
}

QString TfmxProcAWB::fanCourierApiHost()
{
    const QString host = setting("WQIV_FAN_API_HOST", QStringLiteral("fancourier/apiHost"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

QString TfmxProcAWB::fanCourierLegacyHost()
{
    const QString host = setting("WQIV_FAN_LEGACY_HOST", QStringLiteral("fancourier/legacyHost"));
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

QString TfmxProcAWB::commonAppDataDir()
{
    // mkpath also succeeds when the folder already exists. A folder that cannot be made shows up
    // later as writeLabel's open error.
    QString dir = setting("WQIV_COMMON_DATA_DIR", QStringLiteral("paths/commonData"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wqiv");
    QDir().mkpath(dir);
    return dir;
}

net::HttpOptions TfmxProcAWB::fanOptions() const
{
    return AppConfig::bounded(httpOptions, AppConfig::Service::Couriers, QStringLiteral("FAN Courier"));
}

// One options member serves DPD, Sameday and Nemo Express, so the courier name comes from the
// caller for use in messages.
net::HttpOptions TfmxProcAWB::courierOptions(const QString &courier) const
{
    return AppConfig::bounded(httpOptionsCouriers, AppConfig::Service::Couriers, courier);
}

net::HttpHeaders TfmxProcAWB::bearer() const
{
    // vTokenFanCourier is read at call time, so a successful login must come first. With an empty
    // token the header value is "Bearer " alone.
    return {{"Authorization", "Bearer " + vTokenFanCourier.toUtf8()}};
}

// Posts the credentials as multipart form fields to the configured API host, not to the account's
// pURL, and takes the token from data.token of the JSON reply. The result is always an empty
// string. On any failure, including the status check, the previous vTokenFanCourier stays in
// place.
QString TfmxProcAWB::GetTokenFanCourierApi(const QString &pUserName, const QString &pUserPass)
{
    net::Multipart form;
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("password"), pUserPass);
    const net::HttpReply reply = checked(net::Http::post(
        QStringLiteral("https://") + fanCourierApiHost() + QStringLiteral("/login"), {}, form, fanOptions()));

    // A body that is not JSON, or lacks either member, yields an undefined value rather than an
    // error, so it ends in the same check below.
    const QJsonValue token = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data"))
                                 .toObject().value(QStringLiteral("token"));
    const QString t = token.toString();
    // An empty token, or one that would break the header line, is as good as none.
    bool usable = token.isString() && !t.isEmpty();
    // For example, a token that ends in a carriage return or line feed (0x0d, 0x0a) is rejected,
    // while characters at 0x80 and above pass.
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            usable = false;
    if (!usable)
        throw ui::UserError(QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token."));
    vTokenFanCourier = t;
    return {};
}

// Logs in, builds the JSON body through the stored procedure, then posts it to pURL +
// "/intern-awb" and returns the reply text unparsed. A status of 400 or more is raised.
// pLocalitatea never enters f: the locality travels to fanAwbBody on its own, and f.fax and
// f.localitate stay empty.
QString TfmxProcAWB::fncFanCourierScrieAWBApi(
    const QString &pClientID, const QString &pUserName, const QString &pUserPass, const QString &pURL,
    const QString &pTipServiciu, const QString &pBanca, const QString &pIBAN, const QString &pPlataExpeditie,
    const QString &pPlataRambursLa, const QString &pObservatii, const QString &pContinut,
    const QString &pNumeDestinatar, const QString &pPersoanaContact, const QString &pTelefon, const QString &pEmail,
    const QString &pJudet, const QString &pLocalitatea, const QString &pStrada, const QString &pNr,
    const QString &pCodPostal, const QString &pRestituire, const QString &pCentruCost, const QString &pOptiuni,
    int pNrPlicuri, int pNrColete, double pGreutate, double pCod, double pValoareDeclarata, double pInaltimePachet,
    double pLatimePachet, double pLungimePachet, const std::function<void()> &creating)
{
    // The login's return value is ignored. A failed login throws, so reaching the next line means
    // vTokenFanCourier holds a fresh token.
    GetTokenFanCourierApi(pUserName, pUserPass);

    // The courier knows the capital's sectors only as the one locality "Bucuresti".
    const QString localitate =
        pJudet.toUpper() == QStringLiteral("BUCURESTI") ? QStringLiteral("Bucuresti") : pLocalitatea;

    FanAwbFields f;
    f.tipServiciu = pTipServiciu;
    f.banca = pBanca;
    f.iban = pIBAN;
    f.plataExpeditie = pPlataExpeditie;
    f.plataRambursLa = pPlataRambursLa;
    f.observatii = pObservatii;
    f.continut = pContinut;
    f.numeDestinatar = pNumeDestinatar;
    f.persoanaContact = pPersoanaContact;
    f.telefon = pTelefon;
    f.email = pEmail;
    f.judet = pJudet;
    f.strada = pStrada;
    f.nr = pNr;
    f.codPostal = pCodPostal;
    f.restituire = pRestituire;
    f.centruCost = pCentruCost;
    f.optiuni = pOptiuni;
    f.nrPlicuri = pNrPlicuri;
    f.nrColete = pNrColete;
    f.greutate = pGreutate;
    f.ramburs = pCod;
    f.valoareDeclarata = pValoareDeclarata;
    f.inaltime = pInaltimePachet;
    f.latime = pLatimePachet;
    f.lungime = pLungimePachet;
    // The procedure runs on the database before any request to the courier, so a database error
    // also stops the write with nothing sent.
    const QByteArray body = fanAwbBody(pClientID, f, localitate);

    // The body is built before this point as well, so a failure inside fanAwbBody also comes
    // before the callback.
    if (creating)
        creating();
    const net::HttpReply reply = checked(net::Http::post(pURL + QStringLiteral("/intern-awb"), bearer(), body,
                                                         "application/json", fanOptions()));
    return reply.text();
}

// setFanAwbParams sets these by name, so both must list the same 27 names; together with pclientid
// the procedure takes 28.
QStringList fanAwbParamNames()
{
    return {QStringLiteral("pservice"), QStringLiteral("pbank"), QStringLiteral("pbankaccount"),
            QStringLiteral("pparcel"), QStringLiteral("penvelopes"), QStringLiteral("pweight"), QStringLiteral("pcod"),
            QStringLiteral("pdeclaredvalue"), QStringLiteral("ppayment"), QStringLiteral("prefund"),
            QStringLiteral("preturnpayment"), QStringLiteral("pobservation"), QStringLiteral("pcontent"),
            QStringLiteral("plength"), QStringLiteral("pheight"), QStringLiteral("pwidth"), QStringLiteral("pcostcenter"),
            QStringLiteral("poptions"), QStringLiteral("pname"), QStringLiteral("pcontactperson"), QStringLiteral("pphone"),
            QStringLiteral("pemail"), QStringLiteral("pcounty"), QStringLiteral("plocality"), QStringLiteral("pstreet"),
            QStringLiteral("pstreetno"), QStringLiteral("pzipcode")};
}

// Note the pairings: prefund takes restituire, preturnpayment takes plataRambursLa, pcod takes
// ramburs, and pparcel and penvelopes take nrColete and nrPlicuri. fax and f.localitate are not
// passed; plocality comes from the argument.
void setFanAwbParams(data::StoredProc *p, const FanAwbFields &f, const QString &localitate)
{
    p->setParam(QStringLiteral("pservice"), f.tipServiciu);
    p->setParam(QStringLiteral("pbank"), f.banca);
    p->setParam(QStringLiteral("pbankaccount"), f.iban);
    p->setParam(QStringLiteral("pparcel"), f.nrColete);
    p->setParam(QStringLiteral("penvelopes"), f.nrPlicuri);
    p->setParam(QStringLiteral("pweight"), f.greutate);
    p->setParam(QStringLiteral("pcod"), f.ramburs);
    p->setParam(QStringLiteral("pdeclaredvalue"), f.valoareDeclarata);
    p->setParam(QStringLiteral("ppayment"), f.plataExpeditie);
    p->setParam(QStringLiteral("prefund"), f.restituire);
    p->setParam(QStringLiteral("preturnpayment"), f.plataRambursLa);
    p->setParam(QStringLiteral("pobservation"), f.observatii);
    p->setParam(QStringLiteral("pcontent"), f.continut);
    p->setParam(QStringLiteral("plength"), f.lungime);
    p->setParam(QStringLiteral("pheight"), f.inaltime);
    p->setParam(QStringLiteral("pwidth"), f.latime);
    p->setParam(QStringLiteral("pcostcenter"), f.centruCost);
    p->setParam(QStringLiteral("poptions"), f.optiuni);
    p->setParam(QStringLiteral("pname"), f.numeDestinatar);
    p->setParam(QStringLiteral("pcontactperson"), f.persoanaContact);
    p->setParam(QStringLiteral("pphone"), f.telefon);
    p->setParam(QStringLiteral("pemail"), f.email);
    p->setParam(QStringLiteral("pcounty"), f.judet);
    p->setParam(QStringLiteral("plocality"), localitate);
    p->setParam(QStringLiteral("pstreet"), f.strada);
    p->setParam(QStringLiteral("pstreetno"), f.nr);
    p->setParam(QStringLiteral("pzipcode"), f.codPostal);
}

// The one shared procedure object is reused, so each call overwrites the parameters of the
// previous one and two writes must not interleave on it. A null pjson output gives an empty body.
QByteArray TfmxProcAWB::fanAwbBody(const QString &pClientID, const FanAwbFields &f, const QString &localitate)
{
    data::StoredProc *p = o_awb_fan_v2_genereaza;
    p->setParam(QStringLiteral("pclientid"), pClientID);
    setFanAwbParams(p, f, localitate);
    p->execute();
    return p->outputByName(QStringLiteral("pjson")).toString().toUtf8();
}

// The common path of the HTML and PDF API labels: login, then a GET of /awb/label for one AWB with
// the client id and AWB number percent-encoded. The two differ only in pdf=1 or pdf=0; both ask
// for language=ro. A status of 400 or more is raised.
net::HttpReply TfmxProcAWB::fetchLabel(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                       const QString &pURL, const QString &pNrAWB, bool pdf)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    net::HttpHeaders headers = bearer();
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // For example, client 123 and AWB 456 give
    // <pURL>/awb/label?clientId=123&awbs[]=456&pdf=1&language=ro, with the brackets of awbs[] sent
    // as written.
    const QString url = pURL + QStringLiteral("/awb/label?clientId=") + net::urlEncode(pClientID) +
                        QStringLiteral("&awbs[]=") + net::urlEncode(pNrAWB) + (pdf ? QStringLiteral("&pdf=1&language=ro") : QStringLiteral("&pdf=0&language=ro"));
    return checked(net::Http::get(url, headers, fanOptions()));
}

QString TfmxProcAWB::fncFanCourierPrintAWB_htmlApi(const QString &pClientID, const QString &pUserName,
                                                   const QString &pUserPass, const QString &pURL,
                                                   const QString &pNrAWB)
{
    // Unlike the PDF variant, the content is not checked: whatever body a status below 400 brings
    // is saved as awb.html in the shared folder.
    const net::HttpReply reply = fetchLabel(pClientID, pUserName, pUserPass, pURL, pNrAWB, false);
    // The page is kept in the bytes it came in, so that its own charset declaration still holds.
    return writeLabel(QStringLiteral("awb.html"), reply.body + '\n');
}

QString TfmxProcAWB::fncFanCourierPrintAWBApi(const QString &pClientID, const QString &pUserName,
                                              const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    const net::HttpReply reply = fetchLabel(pClientID, pUserName, pUserPass, pURL, pNrAWB, true);
    requirePdf(reply);
    // Each call replaces awb.pdf in the shared folder, whichever AWB it belonged to, and returns
    // its full native path.
    return writeLabel(QStringLiteral("awb.pdf"), reply.body);
}

// Sends the same label request as fetchLabel with pdf=1, minus the Content-Type header, but
// handles errors differently. Network failures and statuses of 500 or more get the prefixed
// message. Any other status except exactly 200 is raised with its number alone. The PDF bytes are
// not checked, and the result is net::base64Lines of them as Latin-1 text.
QString TfmxProcAWB::fncFanCourierPrintAWBb64Api(const QString &pClientID, const QString &pUserName,
                                                 const QString &pUserPass, const QString &pURL,
                                                 const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    const QString url = pURL + QStringLiteral("/awb/label?clientId=") + net::urlEncode(pClientID) +
                        QStringLiteral("&awbs[]=") + net::urlEncode(pNrAWB) + QStringLiteral("&pdf=1&language=ro");
    net::HttpReply reply;
    try {
        reply = net::Http::get(url, bearer(), fanOptions());
        net::Http::throwIfStatusAtLeast(reply, 500);
    } catch (const net::NetError &e) {
        throw ui::UserError(QStringLiteral("err. la preluare AWB de la FanCourier=") + e.message(), e.detail());
    }
    // For example, a 404 reaches this point and raises the message with "StatusCode=404" and no
    // body.
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Err: fncFanCourierPrintAWBb64Api , StatusCode=") +
                            QString::number(reply.status));
    return QString::fromLatin1(net::base64Lines(reply.body));
}

// Returns the tracking reply for one AWB unparsed; a status of 400 or more is raised. The query
// key here is awb[], not the awbs[] of the label request.
QString TfmxProcAWB::fncFanCourierGetStatusAWBApi(const QString &pClientID, const QString &pUserName,
                                                  const QString &pUserPass, const QString &pURL,
                                                  const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    net::HttpHeaders headers = bearer();
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QString url = pURL + QStringLiteral("/reports/awb/tracking?clientId=") + net::urlEncode(pClientID) +
                        QStringLiteral("&awb[]=") + net::urlEncode(pNrAWB) + QStringLiteral("&language=ro");
    return checked(net::Http::get(url, headers, fanOptions())).text();
}

// Sends a DELETE to /awb with the client and AWB in the query. A status of 400 or more is raised
// before any comparison; only a reply below 400 is compared with kDeleted.
QString TfmxProcAWB::fncFanCourierStergeAWBApi(const QString &pClientID, const QString &pUserName,
                                               const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    GetTokenFanCourierApi(pUserName, pUserPass);
    const QString url = pURL + QStringLiteral("/awb?clientId=") + net::urlEncode(pClientID) + QStringLiteral("&awb=") +
                        net::urlEncode(pNrAWB);
    const QString text = checked(net::Http::del(url, bearer(), fanOptions())).text();
    // Only the courier's exact confirmation counts; anything else leaves the AWB stored.
    return fanDeleted(text == kDeleted, text, pNrAWB);
}

// Shared by both deletions. On confirmation the AWB is removed from the local records under "Fan
// Courier" and "OK" is returned. Otherwise the courier's text is shown to the user, and an error
// text naming the AWB is returned rather than raised, so the caller must check the result.
QString TfmxProcAWB::fanDeleted(bool confirmed, const QString &reply, const QString &pNrAWB)
{
    if (confirmed) {
        dmAWB->stergeAwbStersLaCurier(pNrAWB, QStringLiteral("Fan Courier"));
        return QStringLiteral("OK");
    }
    ui::showMessage(ui::quoteServer(QStringLiteral("Mesaj de la FanCourier la stergerea AWB="), reply));
    return QStringLiteral("Eroare la stergere AWB = ") + pNrAWB;
}

// For example, ab"c becomes "ab""c", and an empty string becomes two quotes.
QString TfmxProcAWB::fncQIVsirCSV(const QString &pSir)
{
    QString s = pSir;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// ---------------------------------------------------------------- FAN Courier, older interfaces

namespace {

QString legacyUrl(const QString &resource)
{
    return QStringLiteral("https://") + TfmxProcAWB::fanCourierLegacyHost() + u'/' + resource;
}

// "a=1&b=2" with every value encoded.
QString query(const QList<QPair<QString, QString>> &params)
{
    // Only values are encoded; keys are used as written, so they must already be URL-safe. An
    // empty list gives an empty string.
    QStringList parts;
    for (const auto &p : params)
        parts << p.first + u'=' + net::urlEncode(p.second);
    return parts.join(u'&');
}

// The legacy label page refers to its images, style sheets and bar codes by relative paths of
// the courier's site: they are made absolute there so that the saved file still shows them.
QByteArray absoluteLinks(const QByteArray &page)
{
    static const QRegularExpression link(
        QStringLiteral(R"re(((?:src|href)\s*=\s*["'])(?!(?:[a-zA-Z][a-zA-Z0-9+.-]*:|//|#))\.?/?)re"),
        QRegularExpression::CaseInsensitiveOption);
    QString html = QString::fromUtf8(page);
    html.replace(link, QStringLiteral("\\1https://") + TfmxProcAWB::fanCourierLegacyHost() + u'/');
    return html.toUtf8();
}

} // namespace

// Builds a two-line CSV, saves a copy, and uploads it together with the credentials to pURL +
// "/import_awb_integrat.php". The reply text comes back as it came, for fanCsvImportAwb to read.
QString TfmxProcAWB::fncFanCourierScrieAWB(const QString &pClientID, const QString &pUserName,
                                           const QString &pUserPass, const QString &pURL, const FanAwbFields &f)
{
    // Unlike the API writers, the county must equal "Bucuresti" exactly, case included;
    // "BUCURESTI" keeps f.localitate.
    const QString localitate = f.judet == QStringLiteral("Bucuresti") ? QStringLiteral("Bucuresti") : f.localitate;
    // The 35 values follow the import's column order; the empty strings fill the columns this
    // program leaves blank. QString::number writes doubles with six significant digits and a dot,
    // e.g. 2.5 as 2.5 and 1234567 as 1.23457e+06.
    const QStringList fields = {
        f.tipServiciu, f.banca, f.iban, QString::number(f.nrPlicuri), QString::number(f.nrColete),
        QString::number(f.greutate), f.plataExpeditie, QString::number(f.ramburs), f.plataRambursLa,
        QString::number(f.valoareDeclarata), QString(), f.observatii, f.continut, f.numeDestinatar,
        f.persoanaContact, f.telefon, f.fax, f.email, f.judet, localitate, f.strada, f.nr, f.codPostal,
        QString(), QString(), QString(), QString(), // block, staircase, floor, flat
        QString::number(f.inaltime), QString::number(f.latime), QString::number(f.lungime), f.restituire,
        f.centruCost, f.optiuni, QString(), QString()}; // packing, personal data
    QStringList quoted;
    for (const QString &v : fields)
        quoted << fncQIVsirCSV(v);
    // The first line holds 29 commas only, i.e. 30 empty cells, and precedes the quoted data line;
    // both end in CRLF.
    const QByteArray csv = (QString(29, u',') + QStringLiteral("\r\n") + quoted.join(u',') + QStringLiteral("\r\n")).toUtf8();

    // A copy of what was sent stays in the user's folder, as the courier's import expects a file.
    const QString fileName =
        QStringLiteral("zarvo") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral("awb.csv");
    // The copy goes to AppConfig::dataDir(), not the shared label folder, and is written before
    // the upload, so a failed write stops the upload. The name carries the time to the
    // millisecond, so each upload leaves its own file.
    writeLabel(fileName, csv, AppConfig::dataDir());

    net::Multipart form;
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("client_id"), pClientID);
    form.addField(QStringLiteral("user_pass"), pUserPass);
    // The uploaded file has the saved copy's name and exactly the bytes written to disk.
    form.addFile(QStringLiteral("fisier"), fileName, csv, "text/csv");
    const net::HttpReply reply =
        net::Http::post(pURL + QStringLiteral("/import_awb_integrat.php"), {}, form, fanOptions());
    // a redirect not followed says nothing of what was done, whatever its page reads as: the
    // ledger's one list of statuses tells it unknown; only a success is the import's answer
    net::Http::throwUnlessSuccessOrClientError(reply);
    // checked then raises any remaining status of 400 or more, so text is returned only for
    // statuses below 400 that the first check let through.
    return checked(reply).text();
}

namespace {

// One line of a CSV answer as its fields: a field may be quoted (a comma inside it stays), spaces
// around a field are not part of it, "" inside quotes is one quote.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and skips its partner; a
            // single quote closes the quoting.
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u',') {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (ch == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (!(wasQuoted && ch.isSpace())) {
            field += ch;
        }
    }
    fields << (wasQuoted ? field : field.trimmed());
    return fields;
}

} // namespace

FanCsvAwb fanCsvImportAwb(const QString &reply)
{
    // Builds the unknown-outcome error: the reason followed by the whole reply quoted, or
    // "(nimic)" when the reply is blank.
    const auto unknown = [&reply](const QString &why) {
        return outside::OutcomeUnknown(ui::quoteServer(why, reply.trimmed().isEmpty() ? QStringLiteral("(nimic)") : reply));
    };
    // This is checked first and against the whole trimmed reply, so only a reply of exactly this
    // line is a refusal; inside a longer reply the line counts as unreadable.
    if (reply.trimmed() == QLatin1String("Autentificare esuata")) // the account was refused: nothing read
        throw ui::UserError(reply.trimmed());
    QStringList made, tarife, refused;
    bool unreadable = false;
    // a line ends at LF, CRLF or a lone CR alike (the blank piece between CR and LF is skipped)
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    for (const QString &line : reply.split(lineEnd)) {
        if (line.trimmed().isEmpty())
            continue;
        // A line must start with a whole integer for toInt to set numbered, so a header or a line
        // of an HTML page fails the test.
        const QStringList f = csvFields(line.trimmed());
        bool numbered = false;
        f.value(0).trimmed().toInt(&numbered);
        const QString status = f.value(1).trimmed();
        // A made line needs status 1 and a non-empty AWB, e.g. 1,1,2345678,12.50 adds AWB 2345678
        // with tariff 12.50. A repeated AWB counts once and keeps the tariff of its first line.
        if (numbered && status == QLatin1String("1") && !f.value(2).trimmed().isEmpty()) {
            if (!made.contains(f.value(2).trimmed())) {
                made << f.value(2).trimmed();
                tarife << f.value(3).trimmed();
            }
        } else if (numbered && status == QLatin1String("0")) {
            // the message as written: one field (quoted, it may hold commas), or the rest of the line
            refused << (f.size() == 3 ? f[2] : line.trimmed().section(u',', 2).trimmed());
        } else {
            unreadable = true; // a line read and made without its number, or no line of the import
        }
    }
    if (made.size() == 1)
        return {made[0], tarife[0]};
    if (made.size() > 1)
        throw unknown(QStringLiteral("FAN Courier a raspuns cu mai multe AWB-uri (%1) pentru o singura expeditie: ")
                          .arg(made.join(QStringLiteral(", "))));
    // An empty or blank reply leaves refused empty too, so it is an unknown outcome rather than a
    // refusal.
    if (unreadable || refused.isEmpty())
        throw unknown(QStringLiteral("FAN Courier a raspuns fara numarul AWB, intr-o forma care nu poate fi citita: "));
    throw ui::UserError(ui::quoteServer(QStringLiteral("Mesaj FanCourier (scriereAWB): "), refused.join(QStringLiteral("; "))));
}

// The older login posts to pURL + "/login" rather than to the configured API host. Any status
// other than exactly 200 is raised quoting the body. It returns an empty string, and on failure
// vTokenFanCourier keeps its previous value.
QString TfmxProcAWB::GetToken(const QString &pURL, const QString &pUserName, const QString &pUserPass)
{
    net::Multipart form;
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("password"), pUserPass);
    const net::HttpReply reply = net::Http::post(pURL + QStringLiteral("/login"), {}, form, fanOptions());
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Eroare GetToken. StatusCode = ") +
                                                QString::number(reply.status) + QStringLiteral(". Err. "),
                                            reply.body));
    const QJsonValue token = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("data"))
                                 .toObject().value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        throw ui::UserError(QStringLiteral("Eroare parsare GetToken."));
    vTokenFanCourier = token.toString();
    return {};
}

// There is no login here: bearer() uses whatever vTokenFanCourier holds, so GetToken or
// GetTokenFanCourierApi must run first. The locality rule ignores case, as in the live API write.
QString TfmxProcAWB::fncFanCourierScrieAWB_V2(const QString &pClientID, const QString &pURL, const FanAwbFields &f)
{
    const QString localitate =
        f.judet.toUpper() == QStringLiteral("BUCURESTI") ? QStringLiteral("Bucuresti") : f.localitate;
    const net::HttpReply reply = net::Http::post(pURL + QStringLiteral("/intern-awb"), bearer(),
                                                 fanAwbBody(pClientID, f, localitate), "application/json",
                                                 fanOptions());
    // the ledger's one list of statuses tells an unknown outcome (a redirect not followed, a
    // gateway's) from a refusal; only a client error is refused here
    net::Http::throwUnlessSuccessOrClientError(reply);
    // Any status that passed the previous check but is not a success is raised with its number and
    // the server's body.
    if (!reply.isSuccess())
        throw ui::UserError(ui::quoteServer(QStringLiteral("StatusCode = ") + QString::number(reply.status) +
                                                QStringLiteral(", content = "),
                                            reply.body));
    return reply.text();
}

// Posts the AWB number and credentials as a form, rewrites the page's relative links, and saves
// awb.html in AppConfig::dataDir(). The links point to fanCourierLegacyHost(), whatever pURL was.
QString TfmxProcAWB::fncFanCourierPrintAWB_html(const QString &pClientID, const QString &pUserName,
                                                const QString &pUserPass, const QString &pURL,
                                                const QString &pNrAWB)
{
    net::Multipart form;
    form.addField(QStringLiteral("nr"), pNrAWB);
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("user_pass"), pUserPass);
    form.addField(QStringLiteral("client_id"), pClientID);
    const net::HttpReply reply = checked(net::Http::post(pURL + QStringLiteral("/view_awb_integrat.php"), {},
                                                         form, fanOptions()));
    return writeLabel(QStringLiteral("awb.html"), absoluteLinks(reply.body), AppConfig::dataDir());
}

// Sends the same form as the HTML variant, to the PDF page. The body must start with %PDF- before
// awb.pdf in the data folder is replaced.
QString TfmxProcAWB::fncFanCourierPrintAWB(const QString &pClientID, const QString &pUserName,
                                           const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    net::Multipart form;
    form.addField(QStringLiteral("nr"), pNrAWB);
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("user_pass"), pUserPass);
    form.addField(QStringLiteral("client_id"), pClientID);
    const net::HttpReply reply = checked(net::Http::post(pURL + QStringLiteral("/view_awb_integrat_pdf.php"), {},
                                                         form, fanOptions()));
    requirePdf(reply);
    return writeLabel(QStringLiteral("awb.pdf"), reply.body, AppConfig::dataDir());
}

// Sends the credentials and AWB number in the query string of a GET to the legacy host; no pURL is
// taken. The status handling and the Base64 result match fncFanCourierPrintAWBb64Api.
QString TfmxProcAWB::fncFanCourierPrintAWBb64(const QString &pClientID, const QString &pUserName,
                                              const QString &pUserPass, const QString &pNrAWB)
{
    const QString url = legacyUrl(QStringLiteral("view_awb_integrat_pdf.php?")) +
                        query({{QStringLiteral("username"), pUserName},
                               {QStringLiteral("user_pass"), pUserPass},
                               {QStringLiteral("client_id"), pClientID},
                               {QStringLiteral("nr"), pNrAWB}});
    net::HttpReply reply;
    try {
        reply = net::Http::get(url, {}, fanOptions());
        net::Http::throwIfStatusAtLeast(reply, 500);
    } catch (const net::NetError &e) {
        throw ui::UserError(QStringLiteral("err. la preluare AWB de la FanCourier=") + e.message(), e.detail());
    }
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Err: fncFanCourierPrintAWBb64 , StatusCode=") +
                            QString::number(reply.status));
    return QString::fromLatin1(net::base64Lines(reply.body));
}

// Sends a GET to awb_tracking_integrat.php with display_mode=3. A status of 500 or more is raised
// as throwIfStatusAtLeast raises it, and any other status except 200 is raised with the message
// here.
QString TfmxProcAWB::fncFanCourierGetStatusAWB(const QString &pClientID, const QString &pUserName,
                                               const QString &pUserPass, const QString &pNrAWB)
{
    const QString url = legacyUrl(QStringLiteral("awb_tracking_integrat.php?")) +
                        query({{QStringLiteral("username"), pUserName},
                               {QStringLiteral("user_pass"), pUserPass},
                               {QStringLiteral("client_id"), pClientID},
                               {QStringLiteral("AWB"), pNrAWB},
                               {QStringLiteral("display_mode"), QStringLiteral("3")}});
    const net::HttpReply reply = net::Http::get(url, {}, fanOptions());
    net::Http::throwIfStatusAtLeast(reply, 500);
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Err: fncFanCourierGetStatusAWB , StatusCode=") +
                            QString::number(reply.status));
    return reply.text();
}

QString TfmxProcAWB::fncFanCourierStergeAWB(const QString &pClientID, const QString &pUserName,
                                            const QString &pUserPass, const QString &pURL, const QString &pNrAWB)
{
    net::Multipart form;
    form.addField(QStringLiteral("username"), pUserName);
    form.addField(QStringLiteral("client_id"), pClientID);
    form.addField(QStringLiteral("user_pass"), pUserPass);
    form.addField(QStringLiteral("AWB"), pNrAWB);
    const QString text =
        checked(net::Http::post(pURL + QStringLiteral("/delete_awb_integrat.php"), {}, form, fanOptions())).text();
    // Confirmation is the trimmed reply equal to the AWB number followed by " DELETED". For AWB
    // 456, "456 DELETED\n" confirms, while "456 deleted" and "AWB 456 DELETED" do not.
    return fanDeleted(text.trimmed() == pNrAWB + QStringLiteral(" DELETED"), text, pNrAWB);
}
