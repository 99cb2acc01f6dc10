/*
 * Builds the three database connections of the session and the queries and one server-function
 * call shared on the company connection. The two directory connections get their host, port and
 * database here; conQiv is left for the login to point at its database, and applyDatabasePassword
 * puts the stored password into all three once it can be read. writeAuditRow appends single rows
 * to the login log through a query that reads none, and newQuery gives the screens read-only
 * queries on conQiv that they own.
 */
#include "database/u_dmCon.h"

#include "settings/AppConfig.h"

TdmCon *dmCon = nullptr;

namespace {

// A connection owned by parent and findable by its object name, with the configured role, the
// environment's password override and the idle-in-transaction timeout; server, port and database
// are left to the caller.
data::Connection *makeConnection(QObject *parent, const char *name)
{
    auto *c = new data::Connection(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setUsername(AppConfig::databaseUser());
    // The stored password is read by the login (applyDatabasePassword); an override in the
    // environment holds from the start.
    c->setPassword(AppConfig::databasePasswordFromEnvironment());
    c->setIdleInTransactionTimeout(AppConfig::databaseIdleInTransactionMs());
    return c;
}

// Owned by the module and bound to conQiv; unlike TdmCon::newQuery it does not call setReadOnly.
data::Query *makeQuery(TdmCon *dm, const char *name, const char *sql)
{
    auto *q = new data::Query(dm->conQiv, dm);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(QString::fromUtf8(sql));
    return q;
}

} // namespace

void TdmCon::applyDatabasePassword()
{
    const QString password = AppConfig::databasePassword();
    // The same password goes to every connection, read at the time of the call rather than at
    // construction.
    for (data::Connection *c : {conQiv, conQivMob, conQivGen})
        c->setPassword(password);
}

TdmCon::TdmCon(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmCon"));

    // the company connection is pointed at its database by the login
    conQiv = makeConnection(this, "conQiv");
    // Both directory connections use the same host and port and differ only in the database they
    // name.
    conQivMob = makeConnection(this, "conQivMob");
    conQivMob->setServer(AppConfig::directoryHost());
    conQivMob->setPort(AppConfig::directoryPort());
    conQivMob->setDatabase(QStringLiteral("qiv_mob"));
    conQivGen = makeConnection(this, "conQivGen");
    conQivGen->setServer(AppConfig::directoryHost());
    conQivGen->setPort(AppConfig::directoryPort());
    conQivGen->setDatabase(QStringLiteral("qiv_gen"));

    dsEmitent = makeQuery(this, "dsEmitent",
                          "select * from emitent where emitent = :pEmitent and operator_parola = :pP and not discontinued");
    dsAplicatieMob = makeQuery(this, "dsAplicatieMob",
                               "select * from aplicatie_mob where lower(aplicatie_mob) = lower(:pAplicatieMob) and activ");
    dsAplicatieMobEmitent = makeQuery(this, "dsAplicatieMobEmitent",
                                      "select * from aplicatie_mob_emitent where lower(aplicatie_mob) = "
                                      "lower(:pAplicatieMob) and emitent = :pEmitent");
    dsEu = makeQuery(this, "dsEu", "select * from eu");
    dsMoneda = makeQuery(this, "dsMoneda", "select moneda from moneda where not discontinued order by moneda");
    dsDataPostgreSQL = makeQuery(this, "dsDataPostgreSQL",
                                 "select current_timestamp as data_postgresql, localtimestamp as data_postgresql_lt, "
                                 "to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt");
    dsConfigQiv = makeQuery(this, "dsConfigQiv", "select * from config_qiv");
    // Only appended to: it reads none of the rows before (the table grows with every login).
    dsSuperLoginLogApl =
        makeQuery(this, "dsSuperLoginLogApl", "select utiliz, aplic, actiune from super_login_log_apl where false");
    // Names the table the appended rows are written to, since the query itself selects from it
    // with a condition that matches nothing.
    dsSuperLoginLogApl->setUpdatingTable(QStringLiteral("super_login_log_apl"));

    o_cl_doc_verif_list = new data::StoredProc(conQiv, QStringLiteral("o_cl_doc_verif_list"),
                                               {QStringLiteral("p_data_doc"), QStringLiteral("p_tip_doc"),
                                                QStringLiteral("p_nr_doc")},
                                               this);
    // a scalar function: call it as such, so its value is the single output column
    o_cl_doc_verif_list->setSQL(QStringLiteral("SELECT o_cl_doc_verif_list(:p_data_doc, :p_tip_doc, :p_nr_doc)"));

    // Runs last, so the session's user fields are set once the constructor returns.
    DataModuleCreate();
}

void TdmCon::DataModuleCreate()
{
    glUser = QStringLiteral("B2B");
    glUserPass = QStringLiteral("k7m905");
}

void TdmCon::writeAuditRow(const QString &action)
{
    // Opening fetches nothing (the condition is false), so only the appended row is held.
    dsSuperLoginLogApl->open();
    try {
        dsSuperLoginLogApl->append();
        dsSuperLoginLogApl->fieldByName(QStringLiteral("utiliz")).setValue(glUser);
        dsSuperLoginLogApl->fieldByName(QStringLiteral("aplic")).setValue(AppConfig::applicationTitle());
        dsSuperLoginLogApl->fieldByName(QStringLiteral("actiune")).setValue(action);
        dsSuperLoginLogApl->post();
    } catch (...) {
        // On any failure an unposted row is dropped and the query closed before the error goes on,
        // so the next call finds it closed as usual.
        if (dsSuperLoginLogApl->isEditing())
            dsSuperLoginLogApl->cancel();
        dsSuperLoginLogApl->close();
        throw;
    }
    dsSuperLoginLogApl->close();
}

data::Query *TdmCon::newQuery(QObject *parent, const char *name, const QString &sql) const
{
    // Bound to conQiv but owned by the caller, so it lives and dies with the screen that asked for
    // it.
    auto *q = new data::Query(conQiv, parent);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    q->setReadOnly(true);
    return q;
}
