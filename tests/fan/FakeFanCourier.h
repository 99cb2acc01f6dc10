#pragma once

// A stand-in for the FAN Courier bearer-token API on a loopback port, over TLS with a self-signed
// certificate (the login is always made over https). It answers as the real service does:
//   POST   /login                multipart/form-data "username", "password" ->
//                                {"status":"success","data":{"token":..,"expiresAt":..}}, else 401
//   POST   /intern-awb           JSON body of one shipment -> {"response":[{"awbNumber":..}]}
//   GET    /awb/label?clientId=&awbs[]=&pdf=0|1&language=ro   HTML page or PDF bytes; 404 unknown AWB
//   GET    /reports/awb/tracking?clientId=&awb[]=&language=ro   tracking JSON
//   DELETE /awb?clientId=&awb=   {"status":"success","data":"AWB-ul a fost sters cu succes"}
// The older web interface (account fields username, user_pass, client_id in every request, no
// token; a wrong account gets the text "Autentificare esuata"):
//   POST   /import_awb_integrat.php   multipart with the CSV file "fisier" -> "1,1,<awb>,<tariff>",
//                                     "1,0,<message>" for a line it refuses
//   POST   /view_awb_integrat.php, /view_awb_integrat_pdf.php   "nr" -> HTML with relative links / PDF
//   GET    /view_awb_integrat_pdf.php?..&nr=   PDF
//   GET    /awb_tracking_integrat.php?..&AWB=&display_mode=3   tracking text
//   POST   /delete_awb_integrat.php   "AWB" -> "<awb> DELETED"
// Every other resource but /login wants "Authorization: Bearer <a token it issued>" (401 otherwise) and
// the account's client id. Tokens hold "+", "/", "=" so that any re-encoding shows.
// Faults per path: fail(path, Fault) for the next requests to that path.

#include "HttpRequestParser.h"
#include "LoopbackListener.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace fantest {

struct Request : wqivtest::HttpRequestParts
{
    QByteArray header(const QByteArray &name) const; // "<absent>" when missing
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    QByteArray query() const { return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1); }
};

using wqivtest::FormPart;
using wqivtest::parseMultipart;

enum class Fault { None, Status400, Status401, Status404, Status500, Status502, Status503, Status504, NotJson, NoToken,
                   HangUp, Custom, Status };

class FakeFanCourier
{
public:
    FakeFanCourier(QString user, QString password, QString clientId);
    ~FakeFanCourier();

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString baseUrl() const { return QStringLiteral("https://") + host(); }

    // The next requests to `path` get the fault; Custom answers 200 with `body`, Status answers the
    // status written in `body` ("520") with no reason phrase, as a gateway may.
    void fail(const QByteArray &path, Fault fault, const QByteArray &body = {});
    void addAwb(const QString &awb); // an AWB the courier knows (label, tracking, delete)
    QSet<QString> awbs() const;

    QList<Request> requests() const;
    QStringList paths() const; // "POST /login", "GET /awb/label", ...
    QStringList issuedTokens() const;
    int count(const QString &methodAndPath) const;      // requests made to "POST /intern-awb" ...
    QList<QStringList> csvLines() const;                 // the AWB lines of the CSV uploads

    static QByteArray pdfFor(const QString &awb);
    static QByteArray htmlFor(const QString &awb);

private:
    void handle(int fd);
    QByteArray answer(const Request &r, bool &hangUp);

    QString m_user, m_password, m_clientId;
    QByteArray m_cert, m_key;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
    QMap<QByteArray, QPair<Fault, QByteArray>> m_faults;
    QStringList m_tokens;
    QList<QStringList> m_csvLines;
    QSet<QString> m_awbs;
    int m_nextAwb = 1;
    std::unique_ptr<wqivtest::LoopbackListener> m_listener; // last: stops first
};

} // namespace fantest
