/*
 * A fake HTTP backend for the DPD, Nemo Express and Sameday courier APIs, so tests can create,
 * print, query and cancel AWBs without a network. Every request reaches handle, which runs the
 * optional onRequest hook and delay, holds shipment creation while the hold gate is closed, then
 * picks a route by method and path under m. The AWB map, issued Sameday tokens, creation counters
 * and the configured fault are shared between the routes and the test-side accessors, all under m.
 * The hold gate has its own mutex and condition variable, so held requests do not block the other
 * routes or the accessors. A test that wants requests held calls holdShipments before they arrive,
 * waits on heldShipments, then calls release.
 */
#include "FakeCouriers.h"
#include "HttpRequestParser.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <thread>

using nettest::FakeRequest;
using nettest::httpResponse;

namespace dpdtest {

namespace {

// Builds a complete HTTP response whose body is o as compact JSON.
QByteArray json(int status, const QByteArray &reason, const QJsonObject &o)
{
    return httpResponse(status, reason, "application/json", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QByteArray pathOf(const QByteArray &target)
{
    // Drops the query string: "/print?parcels=1" gives "/print", and a target with no '?' comes
    // back whole.
    return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
}

QJsonObject dpdError(const QString &message)
{
    // DPD's error shape, {"error":{"message":...}}; the DPD routes send it with status 200, so
    // clients must look in the body to see a failure.
    return {{"error", QJsonObject{{"message", message}}}};
}

// A decimal number as DPD and Sameday read it: digits with an optional point, nothing else.
bool isPlainNumber(const QString &s, double *value = nullptr)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (value)
        *value = v;
    return ok && !s.contains(u'e', Qt::CaseInsensitive);
}

} // namespace

// The server sends every request to handle through this lambda; the server is a member, so it is
// destroyed together with this object.
FakeCouriers::FakeCouriers()
    : server(std::make_unique<nettest::FakeHttpServer>([this](const FakeRequest &r) { return handle(r); }))
{
}

QString FakeCouriers::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server->port()); }
int FakeCouriers::port() const { return server->port(); }
QList<FakeRequest> FakeCouriers::requests() const { return server->requests(); }

// One "METHOD /path" entry per recorded request, in the order the server returns them, without
// query strings, so tests can compare routes without credentials or arguments.
QStringList FakeCouriers::paths() const
{
    QStringList out;
    for (const FakeRequest &r : server->requests())
        out << QString::fromUtf8(r.method + ' ' + pathOf(r.target));
    return out;
}

// Counts every shipment-creation request, including those later refused for credentials,
// validation or an injected fault, because the count is taken before any of these checks.
int FakeCouriers::shipmentRequests() const
{
    std::lock_guard l(m);
    return shipmentCalls;
}

// Seeds or overwrites the stored status of an AWB, which the status and cancel routes then read.
void FakeCouriers::addAwb(const QString &awb, const QString &status)
{
    std::lock_guard l(m);
    awbs[awb] = status;
}

bool FakeCouriers::hasAwb(const QString &awb) const
{
    std::lock_guard l(m);
    return awbs.count(awb) > 0;
}

QStringList FakeCouriers::tokens() const
{
    std::lock_guard l(m);
    return issued;
}

// Only one fault is active at a time, and each call replaces the previous one; Fault::None turns
// injection off. An empty prefix matches every path.
void FakeCouriers::fail(const QByteArray &prefix, Fault f, int status, const QByteArray &body)
{
    std::lock_guard l(m);
    faultPrefix = prefix;
    fault = f;
    faultStatus = status;
    faultBody = body;
}

void FakeCouriers::holdShipments()
{
    std::lock_guard l(holdMutex);
    holding = true;
}

// Tests can poll this until the expected number of creation requests are waiting at the gate.
int FakeCouriers::heldShipments() const
{
    std::lock_guard l(holdMutex);
    return held;
}

// holding is cleared under the lock, so a waiter's predicate sees it, and notify_all then wakes
// every held request at once.
void FakeCouriers::release()
{
    {
        std::lock_guard l(holdMutex);
        holding = false;
    }
    holdChanged.notify_all();
}

QByteArray FakeCouriers::handle(const FakeRequest &r)
{
    // The hook runs before the delay, the gate and m, so it sees each request as soon as it
    // arrives, even one that will be held.
    if (onRequest)
        onRequest(r.method + ' ' + pathOf(r.target));
    if (replyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs.load()));
    // The gate applies only to shipment creation, DPD GET /shipment and Sameday POST /api/awb. A
    // held request waits at most 20 seconds and then goes on even if release was never called.
    if (const QByteArray p = pathOf(r.target); (r.method == "GET" && p == "/shipment") ||
                                               (r.method == "POST" && p == "/api/awb")) {
        std::unique_lock l(holdMutex);
        if (holding) {
            ++held;
            holdChanged.wait_for(l, std::chrono::seconds(20), [this] { return !holding; });
            --held;
        }
    }
    // From here on m stays held until handle returns, so routes that read or change the AWB map
    // run one at a time.
    std::lock_guard l(m);
    const QByteArray path = pathOf(r.target);
    if ((r.method == "GET" && path == "/shipment") || (r.method == "POST" && path == "/api/awb"))
        ++shipmentCalls;
    // The fault is checked before credentials and routing. HangUp returns no bytes at all, and
    // Body uses status 200 when faultStatus is 0.
    if (fault != Fault::None && path.startsWith(faultPrefix)) {
        switch (fault) {
        case Fault::HangUp: return {};
        case Fault::NotJson: return httpResponse(200, "OK", "text/html", "<html>maintenance</html>");
        case Fault::Status: return httpResponse(faultStatus, "Failed Here", "text/plain", faultBody);
        case Fault::Body: return httpResponse(faultStatus ? faultStatus : 200, "OK", "application/json", faultBody);
        case Fault::None: break;
        }
    }
    // With no '?' in the target, indexOf gives -1 and mid(0) parses the whole target as the query.
    const QUrlQuery q(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
    // Values are taken still encoded, '+' becomes a space, and only then is the value
    // percent-decoded, so "a+b%2B" reads as "a b+".
    auto arg = [&](const char *k) {
        return QUrl::fromPercentEncoding(
            q.queryItemValue(QLatin1String(k), QUrl::FullyEncoded).replace(u'+', u' ').toUtf8());
    };
    // --- DPD
    if (r.method == "GET" && (path == "/print" || path == "/shipment/cancel" || path == "/shipment")) {
        // DPD credentials travel in the query. A mismatch is still an HTTP 200, carrying the error
        // object.
        if (arg("username") != kDpdUser || arg("password") != kDpdPass)
            return json(200, "OK", dpdError("Invalid username or password"));
        if (path == "/shipment")
            return createDpdShipment(arg);
        // The PDF body ends with the requested parcels value, so tests can see which parcels were
        // asked for.
        if (path == "/print")
            return httpResponse(200, "OK", "application/pdf", kPdf + arg("parcels").toUtf8());
        const QString awb = arg("shipmentId");
        // erase returns 0 for an unknown AWB, so cancelling the same AWB a second time gets
        // "Shipment not found".
        if (!awbs.erase(awb))
            return json(200, "OK", dpdError("Shipment not found"));
        return json(200, "OK", {{"id", awb}});
    }
    // --- Nemo Express
    if (r.method == "GET" && (path == "/nemo/change_status" || path == "/nemo/print" || path == "/nemo/get_status")) {
        // The '&' and space in the key survive only if the client percent-encodes the value.
        if (arg("api_key") != QStringLiteral("nemo key&1"))
            return json(401, "Unauthorized", {{"message", "bad key"}});
        const QString awb = arg("awbno");
        if (!awbs.count(awb))
            return json(404, "Not Found", {{"message", "no awb"}});
        if (path == "/nemo/change_status") {
            // Only the status "anulat" removes the AWB; any other status is a 400 and leaves it in
            // place.
            if (arg("status") != QStringLiteral("anulat"))
                return json(400, "Bad Request", {{"message", "bad status"}});
            awbs.erase(awb);
            return json(200, "OK", {{"status", "ok"}});
        }
        if (path == "/nemo/print")
            return arg("pdf") == QStringLiteral("true") ? httpResponse(200, "OK", "application/pdf", kPdf)
                                                        : httpResponse(200, "OK", "text/html", "<html>nemo</html>");
        // Returns the stored status with a fixed Unix timestamp.
        return json(200, "OK", {{"data", QJsonObject{{"status", awbs[awb]}, {"date", 1762353000}}}});
    }
    // --- Sameday
    if (path == "/api/authenticate") {
        if (r.method != "POST")
            return httpResponse(405, "Method Not Allowed", "text/plain", "");
        if (r.header("X-AUTH-USERNAME") != kSdUser.toUtf8() || r.header("X-AUTH-PASSWORD") != kSdPass.toUtf8())
            return json(401, "Unauthorized", {{"code", 401}, {"message", "Bad credentials"}});
        // Tokens are numbered from the count issued so far: the first is "tok-1", the next
        // "tok-2".
        issued << QStringLiteral("tok-%1").arg(issued.size() + 1);
        return json(200, "OK", {{"token", issued.last()}, {"expire_at", "2026-12-31 10:00"}});
    }
    if (!path.startsWith("/api/"))
        return httpResponse(404, "Not Found", "text/plain", "no route");
    // Only the most recently issued token is accepted, so authenticating again makes every earlier
    // token invalid.
    if (issued.isEmpty() || r.header("X-AUTH-TOKEN") != issued.last().toUtf8())
        return json(401, "Unauthorized", {{"code", 401}, {"message", "Invalid token"}});
    if (r.method == "POST" && path == "/api/awb")
        return createSamedayAwb(r);
    const QList<QByteArray> seg = path.split('/');
    // "/api/awb/1SDA100001" splits into "", "api", "awb", "1SDA100001", so the AWB is seg[3]. For
    // "/api/client/awb/1SDA100001/status" and "/api/awb/download/..." paths it is seg[4],
    // percent-decoded.
    const QString awb = seg.size() > 3 ? QUrl::fromPercentEncoding(seg.size() > 4 && seg[2] == "client"
                                                                        ? seg[4]
                                                                        : (seg[3] == "download" ? seg[4] : seg[3]))
                                       : QString();
    if (!awbs.count(awb))
        return json(404, "Not Found", {{"code", 404}, {"message", "AWB not found"}});
    // The download route needs exactly eight segments, and seg[6] picks PDF or HTML. The body ends
    // with the AWB so tests can tell the labels apart.
    if (r.method == "GET" && seg.size() == 8 && seg[3] == "download")
        return httpResponse(200, "OK", seg[6] == "pdf" ? "application/pdf" : "text/html",
                            (seg[6] == "pdf" ? kPdf : QByteArray("<html>label</html>")) + ' ' + seg[4]);
    if (r.method == "GET" && seg.size() == 6 && seg[5] == "status")
        return json(200, "OK",
                    {{"expeditionStatus",
                      QJsonObject{{"status", awbs[awb]}, {"statusDate", "2026-11-05T14:30:00+02:00"}}},
                     {"summary", QJsonObject{}}});
    // "/api/awb/<awb>" with DELETE removes the AWB and answers 204 with no body.
    if (r.method == "DELETE" && seg.size() == 4) {
        awbs.erase(awb);
        return httpResponse(204, "No Content", {}, {});
    }
    return httpResponse(404, "Not Found", "text/plain", "no route");
}

// DPD reads every value from the query; what it cannot use comes back as an error object.
QByteArray FakeCouriers::createDpdShipment(const std::function<QString(const char *)> &arg)
{
    // The checks run in a fixed order, and only the first failure is reported.
    static const QSet<QString> services = {"2505", "2002", "2005", "2113"};
    static const QSet<QString> payers = {"SENDER", "RECIPIENT", "THIRD_PARTY"};
    bool countOk = false;
    const int parcels = arg("parcelsCount").toInt(&countOk);
    double weight = 0;
    QString problem;
    if (!services.contains(arg("service_id")))
        problem = QStringLiteral("Invalid service");
    else if (!payers.contains(arg("courierServicePayer")))
        problem = QStringLiteral("Invalid courierServicePayer");
    else if (!isPlainNumber(arg("cod_amount")))
        problem = QStringLiteral("Invalid cod_amount");
    else if (arg("recipient_name").trimmed().isEmpty())
        problem = QStringLiteral("Recipient name is required");
    else if (arg("recipientAddressSiteId").toLongLong() <= 0 || arg("recipient_address_country_id").isEmpty())
        problem = QStringLiteral("Invalid recipient site");
    else if (!countOk || parcels < 1)
        problem = QStringLiteral("Invalid parcelsCount");
    else if (!isPlainNumber(arg("totalWeight"), &weight) || weight <= 0)
        problem = QStringLiteral("Invalid totalWeight");
    else if (arg("recipient_phone").isEmpty())
        problem = QStringLiteral("Recipient phone is required");
    else if (QDate::fromString(arg("pickup_date"), Qt::ISODate).isNull())
        problem = QStringLiteral("Invalid pickup_date");
    if (!problem.isEmpty())
        return json(200, "OK", dpdError(problem));

    // created is shared with the Sameday route. The first shipment gets id "81000000001", and its
    // parcels are the id plus a three-digit sequence, such as "81000000001001".
    const QString id = QStringLiteral("8%1").arg(1000000000 + ++created);
    QJsonArray parcelList;
    for (int k = 1; k <= parcels; ++k)
        parcelList.append(QJsonObject{{"id", id + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))}, {"seqNo", k}});
    // Stores the new AWB as "Creat", so the print and cancel routes find it.
    awbs[id] = QStringLiteral("Creat");
    // The price is fixed, and pickupDate echoes the date that was sent.
    return json(200, "OK", {{"id", id}, {"parcels", parcelList},
                            {"price", QJsonObject{{"amount", 21.5}, {"currency", "RON"}}},
                            {"pickupDate", arg("pickup_date")}});
}

// Sameday reads the form; a field it needs and cannot use is named in a 400 reply.
QByteArray FakeCouriers::createSamedayAwb(const FakeRequest &r)
{
    // Form parts with the same name overwrite each other in the map, so the last one wins.
    const QList<wqivtest::FormPart> parts = wqivtest::parseMultipart(r.header("Content-Type"), r.body);
    std::map<QByteArray, QString> f;
    for (const wqivtest::FormPart &p : parts)
        f[p.name] = QString::fromUtf8(p.data);
    auto has = [&](const char *k) { return f.count(k) && !f[k].isEmpty(); };
    QJsonObject errors;
    // Unlike DPD, every failing field is collected, keyed by its form name, so one 400 reply can
    // name several fields.
    for (const char *k : {"pickupPoint", "contactPerson", "packageType", "packageNumber", "packageWeight", "service",
                          "awbPayment", "awbRecipient[personType]", "awbRecipient[name]",
                          "awbRecipient[phoneNumber]", "awbRecipient[county]", "awbRecipient[city]",
                          "awbRecipient[address]"})
        if (!has(k))
            errors.insert(QString::fromLatin1(k), QStringLiteral("This value should not be blank."));
    bool ok = false;
    // A missing packageNumber reads as an empty string, so ok is false and no per-parcel weights
    // are checked.
    const int n = f["packageNumber"].toInt(&ok);
    if (has("packageNumber") && (!ok || n < 1))
        errors.insert("packageNumber", QStringLiteral("Invalid number."));
    // Parcel weights are indexed from 0, "parcels[0][weight]" to "parcels[n-1][weight]", while the
    // reply numbers parcels from 1.
    for (int k = 0; ok && k < n; ++k) {
        const QByteArray key = "parcels[" + QByteArray::number(k) + "][weight]";
        if (!f.count(key) || !isPlainNumber(f[key]))
            errors.insert(QString::fromLatin1(key), QStringLiteral("Invalid weight."));
    }
    // Person type "1" also requires companyName.
    if (f["awbRecipient[personType]"] == QStringLiteral("1") && !has("awbRecipient[companyName]"))
        errors.insert("awbRecipient[companyName]", QStringLiteral("This value should not be blank."));
    if (!errors.isEmpty())
        return json(400, "Bad Request", {{"code", 400}, {"message", "Validation Failed"}, {"errors", errors}});

    // The first AWB from a fresh fake is "1SDA100001", and its parcels are "1SDA100001001" and so
    // on.
    const QString awb = QStringLiteral("1SDA%1").arg(100000 + ++created);
    QJsonArray parcelList;
    for (int k = 1; k <= n; ++k)
        parcelList.append(
            QJsonObject{{"position", k}, {"awbNumber", awb + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'))}});
    awbs[awb] = QStringLiteral("Creat");
    // pdfLink is built from base(), so it points back at this fake server.
    return json(201, "Created", {{"awbNumber", awb}, {"awbCost", 14.2}, {"parcels", parcelList},
                                 {"pdfLink", QStringLiteral("%1/api/awb/download/%2").arg(base(), awb)}});
}

} // namespace dpdtest
