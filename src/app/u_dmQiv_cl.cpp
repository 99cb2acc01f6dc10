/*
 * Creates the client-documents data module, whose queries run on dmCon's company connection.
 */
#include "u_dmQiv_cl.h"

#include "u_dmCon.h"

TdmQiv_cl *dmQiv_cl = nullptr;

TdmQiv_cl::TdmQiv_cl(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmQiv_cl"));

    dsLogCron = newQuery("dsLogCron", QStringLiteral("select * from log_cron where data_log >= :pDataLog"));
}

data::Query *TdmQiv_cl::newQuery(const char *name, const QString &sql)
{
    // If dmCon is null, the query gets no connection.
    auto *q = new data::Query(dmCon ? dmCon->conQiv : nullptr, this);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    return q;
}
