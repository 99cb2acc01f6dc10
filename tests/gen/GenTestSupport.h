/*
 * Shared helpers for the generation, copy and invoicing tests: wrappers that run SQL on the
 * company database or read one value from it, the reference rows the dialogs need, an environment
 * that creates those rows and the shared instances, and builders for documents and their lines.
 */
#pragma once

// The generation, copy and invoicing dialogs on the test company database: one QApplication
// (offscreen), TdmCon, TdmQiv_cl and one instance of each dialog per test process. Rows are
// named "G-..." so they meet no other rows.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wAvizeNefacturate.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"
#include "screens/documents/u_wCopiereDocRosuNegru.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wGenereazaDocDinDocClient.h"
#include "screens/documents/u_wNirDinAvzC.h"

#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "QtPrinters.h"

#include <QDate>

namespace gentest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

// Reference rows the G- documents point at: three partners, warehouse GM1, which doc() writes as
// source, two stockable articles, the gen-user issuer, and one price policy with a price for G-A1
// only. Only the issuer insert tolerates an existing row of the same key.
inline void createReference()
{
    sql(R"sql(
        insert into partener (partener, moneda_default) values ('G-Client', 'Lei'), ('G-Altul', 'Lei'),
            ('G-Fara avize', 'Lei');
        insert into magazie (magazie, den_magazie) values ('GM1', 'Gen depozit');
        insert into articol (articol, da_nu_stocabil, um, proc_tva) values
            ('G-A1', true, 'buc', 19), ('G-A2', true, 'buc', 19);
        insert into emitent (emitent, operator_parola) values ('gen-user', 'x') on conflict do nothing;
        insert into politica_pret (politica_pret, prioritate, data_sfarsit) values ('G-General', 10, null);
        insert into politica_pret_articol (politica_pret, articol, pret_vanz_fara_tva_lei) values ('G-General', 'G-A1', 10);
    )sql");
}

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    // The user name passed here is the issuer that createReference inserts and doc() writes as
    // issuer and operator.
    Environment() : SharedInstancesEnvironment("test_gen", QStringLiteral("gen-user")) {}

protected:
    void createReference() override { gentest::createReference(); }
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(wGenereazaDocDinDocClient);
        instances.make(wCopiereDocRosuNegru);
        instances.make(wAvizeNefacturate);
        instances.make(wAvzCNefactUnPartener);
        instances.make(wDocVerificaPret);
        instances.make(wNirDinAvzC);
    }
};

// The client-side counterpart of current_date - 3, which doc() and line() write on the server, so
// tests can compare dialog values with it.
inline QDate docDate() { return QDate::currentDate().addDays(-3); }

// A document dated three days back; extra columns and their SQL literals.
inline void doc(const QString &kind, const QString &nr, const QString &partner, const QString &extraCols = {},
                const QString &extraVals = {})
{
    // With extra columns tip_doc_fel and values 'Urmeaza factura', each gets a leading comma and
    // follows moneda and 'Lei'; when empty, both placeholders become empty so the two lists still
    // line up. Extra values must already be SQL literals, quotes included.
    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, emitent, operator, moneda%1) "
                       "values (current_date - 3, '%2', '%3', '%4', 'GM1', 'gen-user', 'gen-user', 'Lei'%5)")
            .arg(extraCols.isEmpty() ? QString() : u',' + extraCols, kind, nr, partner,
                 extraVals.isEmpty() ? QString() : u',' + extraVals));
}

inline void line(const QString &kind, const QString &nr, int scv, const QString &articol, double cant, double pret)
{
    // The line must name a document built by doc(), matching its date, type and number; quantity
    // and price go in unquoted through QString::number, so 4 and 12 are written as 4 and 12.
    sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um) values "
                       "(current_date - 3, '%1', '%2', %3, '%4', %5, %6, 'buc')")
            .arg(kind, nr, QString::number(scv), articol, QString::number(cant), QString::number(pret)));
}

// Temporary tables of that name in any session of the company database.
inline int tempTables()
{
    // In pg_class, relpersistence 't' marks a temporary relation, and the count covers every
    // session; the tests expect 1 while the single-partner dialog is open and 0 otherwise.
    return value(QStringLiteral("select count(*) from pg_class where relname = 'temp_avize_nefacturate' "
                                "and relpersistence = 't'"))
        .toInt();
}

} // namespace gentest
