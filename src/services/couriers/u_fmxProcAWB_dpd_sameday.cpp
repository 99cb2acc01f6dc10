// DPD, Sameday and Nemo Express operations of the courier service client.

#include "database/u_dmAWB.h"
#include "services/couriers/DpdReply.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "settings/AppConfig.h"

#include "platform/net/UrlEncode.h"
#include "platform/ui/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

namespace {

const QString kSameDay = QStringLiteral("SameDay");
// The couriers as messages name them.
const QString kDpd = QStringLiteral("DPD");
const QString kSamedayName = QStringLiteral("Sameday");
const QString kNemo = QStringLiteral("Nemo Express");

// Label files go to the user's own data folder. The name comes partly from the AWB number, so
// a number that would lead out of the folder is refused rather than written elsewhere.
QString writeUserFile(const QString &fileName, const QByteArray &data)
{
    if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.startsWith(u'.'))
        throw ui::UserError(QStringLiteral("Nume de fisier invalid: ") + fileName);
    const QString path = QDir(AppConfig::dataDir()).filePath(fileName);
    // Replaced only once the whole content is on disk, so a failed write keeps the older label.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw ui::UserError(QStringLiteral("Nu pot scrie fisierul %1: %2").arg(QDir::toNativeSeparators(path),
                                                                              f.errorString()));
    return QDir::toNativeSeparators(path);
}

// A path segment: the AWB number cannot change which resource is addressed.
QString segment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The REST client fails by itself on 500 or more, with the server's status text.
net::HttpReply rest(const QByteArray &method, const QString &url, const net::HttpHeaders &headers,
                    const net::HttpOptions &options)
{
    const net::HttpReply reply = net::Http::request(method, url, headers, {}, {}, options);
    net::Http::throwIfStatusAtLeast(reply, 500);
    return reply;
}

QJsonObject jsonObject(const QByteArray &body, bool *ok)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    *ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// A header value may not carry line breaks or other control characters.
bool usableHeaderValue(const QString &v)
{
    for (const QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// Only that courier's AWB: another courier's number may be the same. An empty courier leaves the
// choice to the database, which refuses a number that more than one courier has.
void deleteStoredAwb(const QString &awb, const QString &firma)
{
    dmAWB->stergeAwbStersLaCurier(awb, firma);
}

void writeStatus(const QVariant &status, const QVariant &date, const QString &awb, const QString &firma)
{
    data::Sql *s = dmAWB->PgSQLScrieStatusAwb;
    s->setParam(QStringLiteral("pStatus"), status);
    s->setParam(QStringLiteral("pDataStatus"), date);
    s->setParam(QStringLiteral("pAwb"), awb);
    s->setParam(QStringLiteral("pFirmaCurier"), firma);
    s->execute();
}

// The status time Nemo sends as seconds since 1970 (a JSON number or a text of digits), in local
// time; invalid when it is no count of seconds of a date between the years 1 and 9999. The range
// is checked before any conversion: a number beyond it has no integer or date to become.
QDateTime nemoStatusTime(const QJsonValue &date)
{
    // 0001-01-02 and 9999-12-30 23:59:59 UTC: a day inside the four-digit years, so that the
    // local time stays inside them too
    constexpr qint64 first = -62135510400LL;
    constexpr qint64 last = 253402214399LL;
    qint64 secs = 0;
    if (date.isDouble()) {
        const double d = date.toDouble();
        if (!(d >= double(first) && d <= double(last)))
            return {};
        secs = qint64(d);
    } else {
        bool ok = false;
        secs = date.toString().trimmed().toLongLong(&ok);
        if (!ok || secs < first || secs > last)
            return {};
    }
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toLocalTime();
}

// Ends the message of a status refused.
const QString kStatusKept = QStringLiteral("; statusul inregistrat a ramas neschimbat.");

// What a message shows of a server's value: its JSON text, at most 80 characters.
QString shownJson(const QJsonValue &v)
{
    QString text;
    if (v.isObject())
        text = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    else if (v.isArray())
        text = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (v.isDouble())
        text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    else
        text = v.toString();
    constexpr qsizetype shown = 80;
    return text.size() > shown ? text.left(shown) + QStringLiteral("...") : text;
}

// The status as Nemo names it: text, and something the AWB's status column can hold. A number,
// a Boolean, an object or a list is no status (written as text it would replace the stored one
// with "true", "1e+300" or nothing); the stored status stays.
QString nemoStatusText(const QJsonValue &status, const QString &awb)
{
    constexpr qsizetype maxLength = 500; // awb.status
    if (!status.isString())
        throw ui::UserError(QStringLiteral("Nemo Express: statusul primit pentru AWB-ul %1 nu este text (%2)")
                                .arg(awb, shownJson(status)) +
                            kStatusKept);
    const QString text = status.toString();
    if (text.trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Nemo Express: statusul primit pentru AWB-ul %1 este gol").arg(awb) + kStatusKept);
    if (text.size() > maxLength)
        throw ui::UserError(QStringLiteral("Nemo Express: statusul primit pentru AWB-ul %1 are peste %2 de caractere (%3)")
                                .arg(awb)
                                .arg(maxLength)
                                .arg(shownJson(status)) +
                            kStatusKept);
    return text;
}

QString nemoUrl(const QString &pURL, const QString &resource, const QString &key, const QString &awb)
{
    return pURL + u'/' + resource + QStringLiteral("?api_key=") + net::urlEncode(key) + QStringLiteral("&awbno=") +
           net::urlEncode(awb);
}

} // namespace

// --- DPD

QString TfmxProcAWB::fncDPDPrintAWB(const QString &, const QString &pUserName, const QString &pUserPass,
                                    const QString &pURL, const QString &pNrAWB)
{
    dsAwbColeteAgg->close();
    dsAwbColeteAgg->setParam(QStringLiteral("pAwb"), pNrAWB);
    dsAwbColeteAgg->open();
    const QString colete = dsAwbColeteAgg->fieldByName(QStringLiteral("agg_colete")).asString();
    dsAwbColeteAgg->close();

    // Values are encoded: a password with "&" or "#" would otherwise cut the query short.
    const QString url = pURL + QStringLiteral("username=") + net::urlEncode(pUserName) + QStringLiteral("&password=") +
                        net::urlEncode(pUserPass) + QStringLiteral("&format=pdf") + QStringLiteral("&paperSize=A6") +
                        QStringLiteral("&parcels=") + net::urlEncode(colete);
    const net::HttpReply reply = net::Http::get(url, {}, courierOptions(kDpd));
    // An error page or an error object is not a label: say so and keep the previous file.
    if (reply.status >= 400)
        throw ui::UserError(QStringLiteral("StatusCode=") + QString::number(reply.status));
    if (reply.body.trimmed().startsWith('{'))
        throw ui::UserError(ui::quoteServer(QStringLiteral("Eroare de la DPD= "), reply.body));
    return writeUserFile(QStringLiteral("awb.pdf"), reply.body);
}

QString TfmxProcAWB::fncDPDStergeAWB(const QString &, const QString &pUserName, const QString &pUserPass,
                                     const QString &pURL, const QString &pNrAWB)
{
    const QString url = pURL + QStringLiteral("username=") + net::urlEncode(pUserName) + QStringLiteral("&password=") +
                        net::urlEncode(pUserPass) + QStringLiteral("&shipmentId=") + net::urlEncode(pNrAWB) +
                        QStringLiteral("&comment=CancelAwb");
    const net::HttpReply reply = rest("GET", url, {}, courierOptions(kDpd));
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("StatusCode=") + QString::number(reply.status));
    // A refusal read as success would remove locally an AWB that still exists at DPD.
    if (dpd::isRefusal(reply.body))
        throw ui::UserError(ui::quoteServer(QStringLiteral("Eroare de la DPD= "), reply.body));
    deleteStoredAwb(pNrAWB, QStringLiteral("DPD"));
    return {};
}

// --- Sameday

void TfmxProcAWB::GetTokenSameDay()
{
    dsFirmaServiciiWeb->setParam(QStringLiteral("pFirma"), kSameDay);
    if (dsFirmaServiciiWeb->active())
        dsFirmaServiciiWeb->refresh();
    else
        dsFirmaServiciiWeb->open();
    if (dsFirmaServiciiWeb->isEmpty()) {
        dsFirmaServiciiWeb->close();
        throw ui::UserError(QStringLiteral("Nu aveti setate credentiale pentru firma de curier SameDay."));
    }
    dsFirmaServiciiWeb->first();
    vBaseUrlSameDay = dsFirmaServiciiWeb->fieldByName(QStringLiteral("protocol_transmisie")).asString() +
                      QStringLiteral("://") + dsFirmaServiciiWeb->fieldByName(QStringLiteral("adresa_ip")).asString();
    const QString user = dsFirmaServiciiWeb->fieldByName(QStringLiteral("user_name")).asString();
    const QString pass = dsFirmaServiciiWeb->fieldByName(QStringLiteral("user_pass")).asString();
    if (!usableHeaderValue(user) || !usableHeaderValue(pass))
        throw ui::UserError(QStringLiteral("Eroare token, credentiale SameDay invalide."));

    const net::HttpHeaders headers = {{"X-AUTH-USERNAME", user.toUtf8()}, {"X-AUTH-PASSWORD", pass.toUtf8()}};
    const net::HttpReply reply =
        net::Http::post(vBaseUrlSameDay + QStringLiteral("/api/authenticate"), headers, {}, {},
                        courierOptions(kSamedayName));
    net::Http::throwIfStatusAtLeast(reply, 500);
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Eroare token, StatusCode = ") + QString::number(reply.status));

    bool ok = false;
    const QJsonValue token = jsonObject(reply.body, &ok).value(QStringLiteral("token"));
    // A token that is not a usable header value is as good as none.
    if (!ok || !token.isString() || token.toString().isEmpty() || !usableHeaderValue(token.toString()))
        throw ui::UserError(QStringLiteral("Error Message"));
    vTokenSameDay = token.toString();
}

QString TfmxProcAWB::fncSameDayPrintAwb(const QString &pTipContinut, const QString &pNrAWB)
{
    GetTokenSameDay();
    const QString url = vBaseUrlSameDay + QStringLiteral("/api/awb/download/") + segment(pNrAWB) +
                        QStringLiteral("/A4/") + segment(pTipContinut) + QStringLiteral("/inline");
    const net::HttpReply reply =
        rest("GET", url, {{"X-AUTH-TOKEN", vTokenSameDay.toUtf8()}}, courierOptions(kSamedayName));
    if (reply.status != 200)
        throw ui::UserError(QStringLiteral("Error Message, StatusCode = ") + QString::number(reply.status));
    return writeUserFile(QStringLiteral("Awb_") + pNrAWB + u'.' + pTipContinut, reply.body);
}

void TfmxProcAWB::GetStatusAWBSameDay(const QString &pNrAWB)
{
    GetTokenSameDay();
    const QString url = vBaseUrlSameDay + QStringLiteral("/api/client/awb/") + segment(pNrAWB) +
                        QStringLiteral("/status");
    const net::HttpReply reply =
        rest("GET", url, {{"X-AUTH-TOKEN", vTokenSameDay.toUtf8()}}, courierOptions(kSamedayName));
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));

    bool ok = false;
    const QJsonValue exp = jsonObject(reply.body, &ok).value(QStringLiteral("expeditionStatus"));
    if (!ok || !exp.isObject())
        throw ui::UserError(QStringLiteral("Eroare la preluare status SameDay(expeditionStatus)."));
    const QJsonObject o = exp.toObject();
    const QJsonValue status = o.value(QStringLiteral("status"));
    const QJsonValue date = o.value(QStringLiteral("statusDate"));
    if (!status.isString() || !date.isString() || date.toString().isEmpty())
        throw ui::UserError(QStringLiteral("Eroare la preluare status SameDay(status, statusDate)."));
    // The database turns the text into its timestamp.
    writeStatus(status.toString(), date.toString(), pNrAWB, kSameDay);
}

QString TfmxProcAWB::fncSameDayStergeAWB(const QString &pNrAWB)
{
    GetTokenSameDay();
    const QString url = vBaseUrlSameDay + QStringLiteral("/api/awb/") + segment(pNrAWB);
    const net::HttpReply reply =
        rest("DELETE", url, {{"X-AUTH-TOKEN", vTokenSameDay.toUtf8()}}, courierOptions(kSamedayName));
    if (reply.status != 204)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));
    deleteStoredAwb(pNrAWB, kSameDay);
    return {};
}

// --- Nemo Express

QString TfmxProcAWB::fncNemoStergeAWB(const QString &pURL, const QString &pUserPass, const QString &pNrAWB)
{
    const net::HttpReply reply = rest(
        "GET", nemoUrl(pURL, QStringLiteral("change_status"), pUserPass, pNrAWB) + QStringLiteral("&status=anulat"),
        {}, courierOptions(kNemo));
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));
    deleteStoredAwb(pNrAWB, QStringLiteral("NemoExpres"));
    return {};
}

QString TfmxProcAWB::fncNemoPrintAWB_html(const QString &pURL, const QString &pUserPass, const QString &pNrAWB)
{
    const net::HttpReply reply =
        rest("GET", nemoUrl(pURL, QStringLiteral("print"), pUserPass, pNrAWB), {}, courierOptions(kNemo));
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));
    return writeUserFile(QStringLiteral("Awb_") + pNrAWB + QStringLiteral(".html"), reply.body);
}

QString TfmxProcAWB::fncNemoPrintAWB(const QString &pURL, const QString &pUserPass, const QString &pNrAWB)
{
    // The courier's certificate is trusted for this call only.
    net::HttpOptions options = courierOptions(kNemo);
    options.verifyPeer = false;
    const net::HttpReply reply = net::Http::get(
        nemoUrl(pURL, QStringLiteral("print"), pUserPass, pNrAWB) + QStringLiteral("&pdf=true"), {}, options);
    net::Http::throwIfStatusAtLeast(reply, 400);
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));
    return writeUserFile(QStringLiteral("Awb_") + pNrAWB + QStringLiteral(".pdf"), reply.body);
}

QString TfmxProcAWB::fncGetStatusAWBNemo(const QString &pURL, const QString &pUserPass, const QString &pNrAWB)
{
    const net::HttpReply reply =
        rest("GET", nemoUrl(pURL, QStringLiteral("get_status"), pUserPass, pNrAWB), {}, courierOptions(kNemo));
    if (reply.status != 200)
        throw ui::UserError(ui::quoteServer(QStringLiteral("Error Message = "), reply.body));
    bool ok = false;
    const QJsonValue d = jsonObject(reply.body, &ok).value(QStringLiteral("data"));
    if (!ok || !d.isObject())
        throw ui::UserError(ui::quoteServer(QString(), reply.body));
    const QJsonValue status = d.toObject().value(QStringLiteral("status"));
    const QJsonValue date = d.toObject().value(QStringLiteral("date"));
    if (status.isUndefined() || status.isNull())
        throw ui::UserError(QStringLiteral("Nemo Express: raspunsul pentru AWB-ul %1 nu are status (status)").arg(pNrAWB) +
                            kStatusKept);
    const QString statusText = nemoStatusText(status, pNrAWB);
    if (!(date.isDouble() || date.isString()))
        throw ui::UserError(
            QStringLiteral("Nemo Express: raspunsul pentru AWB-ul %1 nu are data statusului (date)").arg(pNrAWB) + kStatusKept);
    const QDateTime when = nemoStatusTime(date);
    if (!when.isValid())
        throw ui::UserError(QStringLiteral("Nemo Express: data statusului AWB-ului %1, %2, nu este o data valida")
                                .arg(pNrAWB, shownJson(date)) +
                            kStatusKept);
    writeStatus(statusText, when, pNrAWB, QStringLiteral("NemoExpres"));
    return {};
}
