#pragma once

#include "platform/data/Connection.h"

#include <QDate>
#include <QString>

// A document's order to the outside warehouse, recorded in doc_stoc_extern once sent. Both the
// client-documents dispatch and the stock-documents browser send one.
namespace wmsOrder {

enum class Claim { Claimed, Busy, AlreadySent };

// Inside a transaction on `con`: holds the document's order for that transaction, so that two
// sessions sending it at once do not both send it, and reads afresh whether it was recorded as
// sent meanwhile. Busy when another session holds it (nothing waits).
Claim claim(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

// Whether the document's order is recorded as sent, read now.
bool sent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

} // namespace wmsOrder
