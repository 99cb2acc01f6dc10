#include "database/WmsOrder.h"

#include "platform/data/Query.h"

#include <QPointer>

namespace wmsOrder {

namespace {

void setKey(data::Sql &sql, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    sql.setParam(QStringLiteral("pDataDoc"), dataDoc);
    sql.setParam(QStringLiteral("pTipDoc"), tipDoc);
    sql.setParam(QStringLiteral("pNrDoc"), nrDoc);
}

} // namespace

bool sent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("select exists(select 1 from doc_stoc_extern where data_doc = :pDataDoc"
                               " and tip_doc = :pTipDoc and nr_doc = :pNrDoc) as trimis"));
    setKey(q, dataDoc, tipDoc, nrDoc);
    q.execute();
    return q.outputByName(QStringLiteral("trimis")).toBool();
}

QString orderName(const QString &tipDoc, const QString &nrDoc) { return tipDoc + QStringLiteral(" nr. ") + nrDoc; }

QString recordedText(const QString &order, const QString &service)
{
    return QStringLiteral("Comanda %1, acceptata de %2, a fost inregistrata; nu s-a trimis nimic.").arg(order, service);
}

outside::Work work(const QString &service, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    return {outside::kWms, service, {{dataDoc, tipDoc, nrDoc}},
            QJsonObject{{QStringLiteral("dataDoc"), dataDoc.toString(Qt::ISODate)},
                        {QStringLiteral("tipDoc"), tipDoc},
                        {QStringLiteral("nrDoc"), nrDoc}},
            QStringLiteral("PostLivrare ") + orderName(tipDoc, nrDoc)};
}

void setRecorder(const QString &service, data::Sql *ins)
{
    // every module's statement is kept; the newest one still alive records
    static QList<QPointer<data::Sql>> statements;
    statements.removeAll(nullptr);
    statements.prepend(ins);
    outside::setRecorder(service, [service](const QJsonObject &c, const QString &, const QString &) {
        statements.removeAll(nullptr);
        if (statements.isEmpty())
            throw data::DataError(QStringLiteral("Comenzile WMS nu se pot inregistra acum."));
        data::Sql *stmt = statements.first();
        stmt->setParam(QStringLiteral("pDataDoc"),
                       QDate::fromString(c.value(QStringLiteral("dataDoc")).toString(), Qt::ISODate));
        stmt->setParam(QStringLiteral("pTipDoc"), c.value(QStringLiteral("tipDoc")).toString());
        stmt->setParam(QStringLiteral("pNrDoc"), c.value(QStringLiteral("nrDoc")).toString());
        stmt->setParam(QStringLiteral("pFirmaWMS"), service);
        stmt->execute();
    });
}

} // namespace wmsOrder
