#include "database/WmsOrder.h"

#include "platform/data/Query.h"
#include "platform/ui/Messages.h"

#include <QPointer>

namespace wmsOrder {

namespace {

const QString kPart = QStringLiteral("parte");
const QString kReturnFollows = QStringLiteral("returDeTransmis");

void setKey(data::Sql &sql, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    sql.setParam(QStringLiteral("pDataDoc"), dataDoc);
    sql.setParam(QStringLiteral("pTipDoc"), tipDoc);
    sql.setParam(QStringLiteral("pNrDoc"), nrDoc);
}

QString partKey(Part part)
{
    switch (part) {
    case Part::Delivery:
        return QStringLiteral("livrare");
    case Part::Return:
        return QStringLiteral("retur");
    case Part::Whole:
        break;
    }
    return {};
}

// every module's statement is kept; the newest one still alive records and checks
QList<QPointer<data::Sql>> &statements()
{
    static QList<QPointer<data::Sql>> list;
    return list;
}

data::Sql *newestStatement()
{
    statements().removeAll(nullptr);
    if (statements().isEmpty())
        throw data::DataError(QStringLiteral("Comenzile WMS nu se pot inregistra acum."));
    return statements().first();
}

struct Key
{
    QDate dataDoc;
    QString tipDoc, nrDoc;
};

Key keyOf(const QJsonObject &c)
{
    return {QDate::fromString(c.value(QStringLiteral("dataDoc")).toString(), Qt::ISODate),
            c.value(QStringLiteral("tipDoc")).toString(), c.value(QStringLiteral("nrDoc")).toString()};
}

void setReturnDue(data::Connection *con, const Key &k, bool due)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("update doc_stoc_extern set retur_netransmis = :pDue"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));
    q.setParam(QStringLiteral("pDue"), due);
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.execute();
}

// A recorded return closes the row a recorded delivery left open; alone, it is recorded as any order.
bool closeReturn(data::Connection *con, const Key &k)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("update doc_stoc_extern set retur_netransmis = false"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"
                            " and retur_netransmis returning 1 as inchis"));
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.execute();
    return q.outputRowCount() > 0;
}

QString alreadySent(const Recorded &r, const QString &tipDoc, const QString &nrDoc)
{
    QString text = QStringLiteral("Document deja trimis catre %1: comanda %2 a fost inregistrata la %3")
                       .arg(r.firma, orderName(tipDoc, nrDoc, r.returnDue ? Part::Delivery : Part::Whole),
                            r.sentAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!r.state.isEmpty())
        text += QStringLiteral(" (stare: %1)").arg(r.state);
    if (r.returnDue)
        text += QStringLiteral("; comanda de retur nu a fost inca trimisa");
    return text + QStringLiteral(". Nu s-a trimis nimic.");
}

} // namespace

Recorded recorded(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("select coalesce(firma_externalizare_stoc, '') as firma, data_comanda_livrare,"
                            " coalesce(stare_cmd_wms, '') as stare, retur_netransmis from doc_stoc_extern"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));
    setKey(q, dataDoc, tipDoc, nrDoc);
    q.execute();
    Recorded r;
    if (q.outputRowCount() == 0)
        return r;
    r.exists = true;
    r.firma = q.outputByName(QStringLiteral("firma")).toString();
    r.sentAt = q.outputByName(QStringLiteral("data_comanda_livrare")).toDateTime();
    r.state = q.outputByName(QStringLiteral("stare")).toString();
    r.returnDue = q.outputByName(QStringLiteral("retur_netransmis")).toBool();
    return r;
}

Recorded requireNotSent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                        Part part)
{
    const Recorded r = recorded(con, dataDoc, tipDoc, nrDoc);
    // a recorded delivery still lets its return go, and only that
    if (r.exists && !(r.returnDue && part != Part::Delivery))
        throw ui::UserError(alreadySent(r, tipDoc, nrDoc));
    return r;
}

QString orderName(const QString &tipDoc, const QString &nrDoc) { return tipDoc + QStringLiteral(" nr. ") + nrDoc; }

QString orderName(const QString &tipDoc, const QString &nrDoc, Part part)
{
    switch (part) {
    case Part::Delivery:
        return QStringLiteral("de livrare ") + orderName(tipDoc, nrDoc);
    case Part::Return:
        return QStringLiteral("de retur ") + orderName(tipDoc, nrDoc);
    case Part::Whole:
        break;
    }
    return orderName(tipDoc, nrDoc);
}

QString recordedText(const QString &order, const QString &service)
{
    return QStringLiteral("Comanda %1, acceptata de %2, a fost inregistrata; nu s-a trimis nimic.").arg(order, service);
}

outside::Work work(const QString &service, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                   Part part, bool returnFollows)
{
    QJsonObject context{{QStringLiteral("dataDoc"), dataDoc.toString(Qt::ISODate)},
                        {QStringLiteral("tipDoc"), tipDoc},
                        {QStringLiteral("nrDoc"), nrDoc}};
    if (part != Part::Whole)
        context.insert(kPart, partKey(part));
    if (part == Part::Delivery && returnFollows)
        context.insert(kReturnFollows, true);
    const QString resource = part == Part::Return ? QStringLiteral("PostReceptie ") : QStringLiteral("PostLivrare ");
    return {outside::kWms, service, {{dataDoc, tipDoc, nrDoc}}, context, resource + orderName(tipDoc, nrDoc)};
}

void setRecorder(const QString &service, data::Sql *ins)
{
    statements().removeAll(nullptr);
    statements().prepend(ins);
    outside::setRecorder(service, [service](const QJsonObject &c, const QString &, const QString &) {
        data::Sql *stmt = newestStatement();
        const Key k = keyOf(c);
        const QString part = c.value(kPart).toString();
        if (part == partKey(Part::Return) && closeReturn(stmt->connection(), k))
            return;
        setKey(*stmt, k.dataDoc, k.tipDoc, k.nrDoc);
        stmt->setParam(QStringLiteral("pFirmaWMS"), service);
        stmt->execute();
        if (c.value(kReturnFollows).toBool())
            setReturnDue(stmt->connection(), k, true);
    });
    // Claimed: an order another window recorded meanwhile is not sent again.
    outside::setCheck(outside::kWms, [](const outside::Work &w) {
        const QString part = w.context.value(kPart).toString();
        const Part p = part == partKey(Part::Delivery) ? Part::Delivery
                       : part == partKey(Part::Return) ? Part::Return
                                                       : Part::Whole;
        data::Connection *con = newestStatement()->connection();
        for (const outside::DocKey &k : w.documents)
            requireNotSent(con, k.dataDoc, k.tipDoc, k.nrDoc, p);
    });
}

} // namespace wmsOrder
