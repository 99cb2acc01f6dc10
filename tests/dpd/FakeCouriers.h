#pragma once

// The DPD, Sameday and Nemo Express services as far as the client uses them, over plain HTTP on
// loopback:
//   DPD      GET  /shipment?username=&password=&service_id=..   creates a shipment:
//                 {"id":..,"parcels":[{"id":..,"seqNo":1},..],"price":{..}}; a refusal is status 200
//                 with {"error":{"message":..}}
//            GET  /print?..            the label (PDF bytes followed by the parcels asked for)
//            GET  /shipment/cancel?..  {"id":..} or {"error":..}
//   Sameday  POST /api/authenticate    headers X-AUTH-USERNAME/PASSWORD -> {"token":..}
//            POST /api/awb             multipart form of a shipment -> 201 {"awbNumber":..,"parcels":[..]},
//                                      400 with the fields it refused
//            GET  /api/awb/download/{awb}/A4/{pdf|html}/inline, GET /api/client/awb/{awb}/status,
//            DELETE /api/awb/{awb}
//   Nemo     GET  /nemo/change_status|print|get_status?api_key=&awbno=
// Credentials are checked, each Sameday login issues a fresh token, and only known AWBs exist.

#include "../net/FakeHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace dpdtest {

inline const QString kDpdUser = QStringLiteral("dpd user");
inline const QString kDpdPass = QStringLiteral("p&ss#1 +x");
inline const QString kSdUser = QStringLiteral("sd-user");
inline const QString kSdPass = QStringLiteral("sd pass&\"x\"");
inline const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n\x01\x02\xff label\n%%EOF");

// What a route answers instead of its normal reply.
enum class Fault { None, Status, NotJson, HangUp, Body };

class FakeCouriers
{
public:
    FakeCouriers();

    QString base() const;
    int port() const;
    QList<nettest::FakeRequest> requests() const;
    // "METHOD /path" of every request, query left out.
    QStringList paths() const;
    // Requests that reached the shipment-creating resources (DPD GET /shipment, Sameday POST /api/awb),
    // refused or not.
    int shipmentRequests() const;

    void addAwb(const QString &awb, const QString &status = QStringLiteral("In tranzit"));
    bool hasAwb(const QString &awb) const;
    QStringList tokens() const;
    // Every reply waits that long before it is sent (a slow service); 0: at once.
    void delayReplies(int ms) { replyDelayMs = ms; }
    // While held, a shipment-creating request waits before it is answered, until release() (or
    // 20 s, so that a test that never releases fails instead of hanging); heldShipments() says
    // how many are waiting, so that a test can change the documents during the call.
    void holdShipments();
    int heldShipments() const;
    void release();
    // The next requests whose path starts with `prefix` get this answer.
    void fail(const QByteArray &prefix, Fault f, int status = 0, const QByteArray &body = {});
    // Called (on the server's thread) with each request's "METHOD /path" before it is answered:
    // what happens while a call is out.
    std::function<void(const QByteArray &request)> onRequest;

private:
    QByteArray handle(const nettest::FakeRequest &r);
    QByteArray createDpdShipment(const std::function<QString(const char *)> &arg);
    QByteArray createSamedayAwb(const nettest::FakeRequest &r);

    mutable std::mutex m;
    std::map<QString, QString> awbs;
    QStringList issued;
    int created = 0;
    std::atomic<int> replyDelayMs = 0;
    mutable std::mutex holdMutex;
    std::condition_variable holdChanged;
    bool holding = false;
    int held = 0;
    int shipmentCalls = 0;
    Fault fault = Fault::None;
    QByteArray faultPrefix;
    int faultStatus = 0;
    QByteArray faultBody;
    std::unique_ptr<nettest::FakeHttpServer> server; // last: stops before the state above goes
};

} // namespace dpdtest
