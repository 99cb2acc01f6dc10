#pragma once

#include "database/OutsideWork.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QString>

// A document's order to the outside warehouse, recorded in doc_stoc_extern once sent. Both the
// client-documents dispatch and the stock-documents browser send one, through outside::Ledger.
namespace wmsOrder {

// Whether the document's order is recorded as sent, read now.
bool sent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);

// The order as it is claimed and recorded (outside::Ledger, domain WMS): the document, and the
// order named "<tip> nr. <nr>" in messages.
outside::Work work(const QString &service, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);
QString orderName(const QString &tipDoc, const QString &nrDoc);
// What the status line says when a kept order was recorded instead of sent.
QString recordedText(const QString &order, const QString &service);

// Registers the recording of the orders of `service`: `ins` (parameters :pDataDoc, :pTipDoc,
// :pNrDoc, :pFirmaWMS) inserts the doc_stoc_extern row. The newest statement registered that
// still lives is used.
void setRecorder(const QString &service, data::Sql *ins);

} // namespace wmsOrder
