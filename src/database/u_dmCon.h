#pragma once

#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QObject>

// Connections, shared queries and the session of the logged-in user.
class TdmCon : public QObject
{
    Q_OBJECT
public:
    explicit TdmCon(QObject *parent = nullptr);

    // Reads the database role's password (AppConfig::databasePassword) into the three
    // connections; throws with what to do when there is none to be had.
    void applyDatabasePassword();

    // connections
    data::Connection *conQiv;    // company database (pointed at by the login)
    data::Connection *conQivMob; // central company directory "qiv_mob"
    data::Connection *conQivGen; // shared reference data "qiv_gen"

    // queries and calls on conQiv
    data::Query *dsEmitent;
    data::Query *dsAplicatieMob;
    data::Query *dsAplicatieMobEmitent;
    data::Query *dsEu;
    data::Query *dsMoneda;
    data::Query *dsDataPostgreSQL;
    data::Query *dsConfigQiv;
    data::Query *dsSuperLoginLogApl;
    data::StoredProc *o_cl_doc_verif_list;

    // A read-only query on the company connection, owned by parent and named as its member
    // (the lists of the screens).
    data::Query *newQuery(QObject *parent, const char *name, const QString &sql) const;

    // session
    QString glNumeFirma;
    QString glUser;
    QString glUserPass;
    QString glUserRol;
    QString glEuPL;
    QString glJasIP;
    QString glJasProtocol;
    bool glEuDaNuModifDataListare = false;
    bool glDaNuEmisCalculator = false;

    // picker results
    QString SelPartener;
    QString SelPartenerPL;
    QString SelPartenerMonedaDefault;
    QString SelMagazie;
    QString SelComInt;

    void DataModuleCreate();

    // One row of the log-in audit ("in", "out") for glUser and this application's title.
    void writeAuditRow(const QString &action);
};

extern TdmCon *dmCon;
