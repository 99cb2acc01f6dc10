#pragma once

#include "database/WmsOrder.h"

#include "platform/data/Connection.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// One press of "WMS - livreaza" / "WMS - transmite": the document's order goes to the warehouse
// once, whichever browser, window or machine presses.
namespace wmsOrder {

// The document has no line for the warehouse: nothing was claimed or sent.
class NothingToSend : public std::runtime_error
{
public:
    NothingToSend() : std::runtime_error("nimic de transmis") {}
};

struct Press
{
    bool sent = false;       // false: an order the warehouse had accepted was only recorded
    bool returnOnly = false; // only the return went: an earlier press recorded the delivery
    QString replies;         // the warehouse's messages of what was sent, delivery then return
    QString recorded;        // when nothing was sent: what was recorded
    QString sentName;        // the order sent, for a document recorded before ("Comanda de livrare ... (L2)")
    QString note;            // what differs from what the warehouse has, not sent
};

using Confirm = outside::Confirm;

// Records an order the warehouse accepted for the document but that is not recorded yet; what
// the status line says then, nothing when there is none. Nothing is sent.
std::optional<QString> recordKept(data::Connection &con, const QDate &dataDoc, const QString &tipDoc,
                                  const QString &nrDoc, const Confirm &confirm);

// Sends what the document still needs: its delivery order, then its return order, each claimed,
// checked and recorded on its own (outside::Ledger), so that a delivery accepted is kept whatever
// becomes of the return, and the next press sends only the return. A document changed since its
// orders were recorded sends, after the user's yes, only the lines the warehouse does not have
// (an order of its own, "(L2)"), and says what the warehouse has otherwise; a return it no longer
// has is no longer due. An order whose outcome is unknown comes first and alone: the question
// names it, a Yes gives it up and sends it again as it was sent (its lines wait for its answer and
// are never planned as new), and only then what the document needs besides. `prepare` sends what the
// orders need first (partner, articles): it runs once, after the first claim, and its failure is
// a refusal (no order went out). Throws NothingToSend when there is nothing for the warehouse.
Press send(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
           const QString &nrDoc, const std::function<void()> &prepare, const Confirm &confirm);

// The status line after a press: "<sentWhat> transmisa catre <service>, raspuns=..." when the
// whole order went ("Comanda de retur" when only the return did), else what was recorded.
QString statusText(const Press &press, const QString &service, const QString &sentWhat);

} // namespace wmsOrder
