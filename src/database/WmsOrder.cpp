#include "database/WmsOrder.h"

#include "platform/data/Query.h"

namespace wmsOrder {

namespace {

void setKey(data::Sql &sql, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    sql.setParam(QStringLiteral("pDataDoc"), dataDoc);
    sql.setParam(QStringLiteral("pTipDoc"), tipDoc);
    sql.setParam(QStringLiteral("pNrDoc"), nrDoc);
}

} // namespace

Claim claim(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    Q_ASSERT(con->inTransaction());
    data::Sql lock(con);
    // a lock of the transaction, keyed by the document; released by its commit or rollback
    lock.setSQL(QStringLiteral("select pg_try_advisory_xact_lock(hashtext('doc_stoc_extern'), "
                               "hashtext(cast(:pDataDoc as date) || '|' || :pTipDoc || '|' || :pNrDoc)) as liber"));
    setKey(lock, dataDoc, tipDoc, nrDoc);
    lock.execute();
    if (!lock.outputByName(QStringLiteral("liber")).toBool())
        return Claim::Busy;
    // a statement of its own, so that it sees what a session that held the lock before committed
    return sent(con, dataDoc, tipDoc, nrDoc) ? Claim::AlreadySent : Claim::Claimed;
}

bool sent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("select exists(select 1 from doc_stoc_extern where data_doc = :pDataDoc"
                               " and tip_doc = :pTipDoc and nr_doc = :pNrDoc) as trimis"));
    setKey(q, dataDoc, tipDoc, nrDoc);
    q.execute();
    return q.outputByName(QStringLiteral("trimis")).toBool();
}

} // namespace wmsOrder
