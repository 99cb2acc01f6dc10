#pragma once

#include "platform/data/Query.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

// The single row of config_crosspoint: where the WMS is and how to log in.
struct CrosspointConfig
{
    QString baseUrl; // without a trailing slash
    QString username;
    QString password;
    QString codClient3PL;
};

// Reads the configuration query's single row (opened or refreshed, then closed again); fails
// with `message` when it does not hold exactly one row.
CrosspointConfig readCrosspointConfig(data::Query *dsCofigCross, const QString &message);

// Service form of the outside warehouse's WMS (Crosspoint): JSON over HTTP POST, the token of a
// fresh login in the "ApiToken" header of every request. The partner, article and order bodies
// come from server functions and are sent unchanged. Nothing is kept between operations.
class TfmxProcWmsCrosspoint : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcWmsCrosspoint(QObject *parent = nullptr);

    data::Query *dsCofigCross;
    data::StoredProc *o_wms_crosspoint_post_livrare;
    data::StoredProc *o_wms_crosspoint_post_articol;
    data::StoredProc *o_wms_crosspoint_post_um_coresp;
    data::StoredProc *o_wms_crosspoint_post_partener;
    data::StoredProc *o_wms_crosspoint_post_partener_pl;

    void PostPartener(const QString &pPartener, bool pEsteFurnizor, QString &pMesajPartener);
    void PostPartenerPL(const QString &pPartener, const QString &pPartenerPL, QString &pMesajPartenerPL);
    void PostArticol(const QString &pArticol, QString &pMesajArticol);
    void PostUmCoresp(const QString &pArticol, QString &pMesajArticol);
    // Sends the delivery and the return order the server function builds for the document;
    // false when it built neither, so that nothing was sent. pMesajLiv keeps the delivery's
    // message also when the return order then fails.
    bool PostLivrareRetur(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                          QString &pMesajLiv, QString &pMesajRet);

    // The document's order bodies as the server function builds them; an empty one is not sent.
    struct OrderBodies
    {
        QString delivery; // to "PostLivrare"
        QString receipt;  // to "PostReceptie": the return (or a receiving document's lines)
    };
    OrderBodies orderBodies(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc);
    // Logs in and sends one order body; the reply as received, its "mesaj" in pMesaj (a note when
    // an accepted reply has none). A refusal, or a failure before the order left, throws a
    // ui::UserError or a net::NetError that says nothing was sent; a server error throws the
    // net::HttpStatusError it is (outside::Ledger tells a status that may come after the order was
    // passed on from a refusal); an accepted status whose reply cannot be read throws
    // outside::OutcomeUnknown.
    QString PostComanda(bool pReceptie, const QString &pBody, QString &pMesaj);
    void PostDocument(const QString &pIdDocERP, const QString &pMetodaAsociata, const QString &pDocB64,
                      const QString &pExtensie, const QString &pTipDoc, const QString &pNrDoc);
    void PostDocumentURL(const QString &pIdDocERP, const QString &pMetodaAsociata, const QString &pUrlDoc,
                         const QString &pExtensie, const QString &pTipDoc, const QString &pNrDoc);

    // Start the WMS's own pulls of receipts / deliveries, and read its stock (maintenance use).
    void PreluareReceptii();
    void PreluareLivrari();
    QString getStock();

    // Compact JSON object of string values, pairs in the order given; control characters and
    // everything above code 127 written as \u escapes.
    static QByteArray jsonObjectText(const QList<QPair<QString, QString>> &pairs);

    // Both time-outs of every request (connecting, and waiting for data).
    static constexpr int timeoutMs = 10000;

    // Called before every request when set: an order being sent renews its claim there
    // (outside::Call), so that its sender is never taken for gone between two requests.
    std::function<void()> beforeRequest;

private:
    // Messages of one operation; an empty sendFailed lets transport errors through unchanged.
    struct Messages
    {
        QString sendFailed;
        QString statusCode;
        QString mesaj;
        bool creates = false; // an order: what may hide one the warehouse made is unknown, not refused
    };

    QString getToken();
    // The configuration's single row (the query is closed again); fails with `message` otherwise.
    void loadConfig(const QString &message);
    QJsonObject send(const QString &resource, const QByteArray &body, const QString &token,
                     const Messages &m, QByteArray *replyText = nullptr);
    // One order body sent with a token already had; the reply's text, its "mesaj" in mesaj.
    QString sendOrder(bool receipt, const QString &body, const QString &token, QString &mesaj);

    QString m_baseUrl; // of the last login
    QString m_username;
    QString m_password;
    QString m_codClient3PL;
};

extern TfmxProcWmsCrosspoint *fmxProcWmsCrosspoint;
