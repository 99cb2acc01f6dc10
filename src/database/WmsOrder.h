#pragma once

#include "database/OutsideWork.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// A document's order to the outside warehouse, recorded in doc_stoc_extern once sent. Both the
// client-documents dispatch and the stock-documents browser send one, through outside::Ledger.
//
// A document may need two orders: the delivery (lines leaving) and the return (lines coming
// back). Each is claimed and recorded on its own, the delivery first; a delivery recorded while
// its return is still to be sent leaves doc_stoc_extern.retur_netransmis set, so that the next
// press sends only the return. Every order is recorded with the lines it sent
// (doc_stoc_extern_comanda): a document changed afterwards sends only the lines the warehouse
// does not have, under an order of its own, and tells what differs from what it has.
namespace wmsOrder {

enum class Part { Whole, Delivery, Return };

// The document's doc_stoc_extern row, read now.
struct Recorded
{
    bool exists = false;
    bool returnDue = false; // the delivery is recorded, the return not yet
    bool linesKnown = false; // its orders were recorded with their lines
    QString firma;
    QDateTime sentAt;
    QString state;
};
Recorded recorded(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

// Refuses, naming the order already recorded, when nothing of `part` is left to send; what it
// read otherwise.
Recorded requireNotSent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                    Part part = Part::Whole);

// What the document needs the warehouse to get now (o_wms_crosspoint_de_trimis).
struct Plan
{
    Recorded recorded;
    bool linesKnown = true;   // false: recorded before the lines of orders were kept
    QString delivery, receipt; // the bodies to send; empty: none
    QString newDelivery, newReceipt; // for a recorded document: the lines that go now, one a line
    QString changed;          // lines the warehouse has that differ now or are gone, one a line

    // The return a recorded delivery left, with nothing else changed since.
    bool returnOnly() const;
    // Something goes beyond what the first press planned (the document changed since).
    bool beyondRecorded() const;
    // Anything to send at all.
    bool hasWork() const;
    // A recorded return flag whose document has no return left to send.
    bool returnNoLongerNeeded() const;
    // "(L2)" for the second delivery order, empty for a document's first of a half.
    static QString suffixOf(const QString &body);
};
Plan plan(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

// Clears retur_netransmis when it is still set: the document has no return left to send.
void clearReturnDue(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

// "Document deja trimis catre ...": nothing of the document is left to send.
QString alreadySentText(const Recorded &r, const QString &tipDoc, const QString &nrDoc);

// The order as it is claimed and recorded (outside::Ledger, domain WMS): the document, which of
// its orders (`part`; a document with a single order may name it Whole), and the request
// "PostLivrare|PostReceptie <tip> nr. <nr>". `returnFollows`: a delivery whose document also has
// a return to send. `body`: the order as sent, whose lines are recorded with it; `addition`: an
// order for a document already recorded (the lines it lacked), named by its suffix ("(L2)").
outside::Work work(const QString &service, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                   Part part = Part::Whole, bool returnFollows = false, const QString &body = {},
                   bool addition = false);
// The order an open claim of the warehouse is about, as it was sent: what a Yes to sending it
// again sends, under the same name. Nothing for a claim that did not keep its order's body.
struct KeptOrder
{
    Part part = Part::Whole;
    bool returnFollows = false;
    bool addition = false;
    QString body;
    QString name; // "de retur CmdWmsR nr. X (R2)"
};
std::optional<KeptOrder> keptOrder(const outside::Pending &p);
QString orderName(const QString &tipDoc, const QString &nrDoc);
QString orderName(const QString &tipDoc, const QString &nrDoc, Part part);
// What the status line says when a kept order was recorded instead of sent.
QString recordedText(const QString &order, const QString &service);

// Registers the recording of the orders of `service`: `ins` (parameters :pDataDoc, :pTipDoc,
// :pNrDoc, :pFirmaWMS) inserts the doc_stoc_extern row. The newest statement registered that
// still lives is used. Also registers the ledger's check that a claimed order is not recorded
// already.
void setRecorder(const QString &service, data::Sql *ins);

} // namespace wmsOrder
