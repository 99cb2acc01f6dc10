/*
 * Reference data and helpers shared by the courier tests. Environment plugs into the shared test
 * environment: its createReference override inserts the rows below, and createInstances makes
 * dmAWB. AwbTest then gives each test static helpers that insert doc and doc_poz rows naming those
 * reference rows ('a-tester', 'A-Client SRL', 'AM1', the articles), so the reference has to be in
 * place before a helper runs; after each test it closes dmAWB's queries.
 */
#pragma once

// The courier data module on the test company database: one TdmCon and TdmAWB per test process
// and the reference rows (partners, warehouses, articles with weights, courier accounts) the
// tests' documents use. Names start with "A-" so they never meet the demo's.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"

#include "AppFixture.h"

#include <QDate>

namespace awbtest {

// Thin forwards to the company-database helpers: sql(...) runs statements, and value(...) reads a
// single result as text.
inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

// The weights feed the tests' expected numbers: 'A-Usor' weighs 0.5, so a line of -4 gives 2.0,
// and 'A-Stocabil' weighs 2.5, so 2 pieces give 5.0. 'A-Serviciu' has no weight and is neither
// stockable nor a finished product.
inline void createReference()
{
    sql(R"sql(
        insert into partener (partener, da_nu_persoana_juridica) values ('A-Client SRL', true), ('a-mic client', true);
        insert into magazie (magazie, den_magazie, eu_punct_lucru) values ('AM1', 'Depozit', 'Sediu'),
            ('AM2', 'Magazin', 'Punct 2');
        insert into articol (articol, da_nu_stocabil, da_nu_produs_finit, greutate_bruta, den_scurta, proc_tva) values
            ('A-Stocabil', true, false, 2.5, 'Stoc', 19),
            ('A-Usor', true, false, 0.5, null, 19),
            ('A-Produs finit', false, true, 1, 'Produs', 9),
            ('A-Serviciu', false, false, null, 'Serv', 19);
        insert into emitent (emitent, operator_parola) values ('a-tester', 'x');
        insert into firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie,
                                        adresa_ip, eu_punct_lucru) values
            ('Fan Courier', '7001', 'A-Cont Fan', 'fanuser', 'fanpass', 'https', '127.0.0.1:1', 'Sediu'),
            ('DPD', '8001', 'Vanzari', 'dpduser', 'dpdpass', 'https', '127.0.0.1:2', 'Sediu'),
            ('SameDay', '9001', 'A-Cont Sameday', 'sduser', 'sdpass', 'https', '127.0.0.1:3', 'Sediu');
    )sql");
}

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    // The name matches the emitent row inserted by createReference and the emitent and operator
    // that every doc() row writes.
    Environment() : SharedInstancesEnvironment(nullptr, QStringLiteral("a-tester")) {}

protected:
    void createReference() override { awbtest::createReference(); }
    void createInstances() override { instances.make(dmAWB); }
};

class AwbTest : public ::testing::Test
{
protected:
    void TearDown() override { wqivtest::closeQueries(dmAWB); }

    // A document; extra columns and their SQL literals as "col1,col2" / "v1,v2".
    static void doc(const QString &date, const QString &kind, const QString &nr, const QString &extraCols = {},
                    const QString &extraVals = {})
    {
        // The extras are pasted in raw, so text values need their own quotes. For example,
        // "data_anulare" with "now()" gives ",data_anulare" after magazie_sursa and ",now()" after
        // 'AM1'. When they are empty, nothing is added. Partner and warehouse are always 'A-Client
        // SRL' and 'AM1' unless a test updates them afterwards.
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa%1)"
                           " values ('%2', '%3', '%4', 'a-tester', 'a-tester', 'A-Client SRL', 'AM1'%5)")
                .arg(extraCols.isEmpty() ? QString() : u',' + extraCols, date, kind, nr,
                     extraVals.isEmpty() ? QString() : u',' + extraVals));
    }
    // A line with its own number; awb null unless given.
    static void line(const QString &date, const QString &kind, const QString &nr, int scv, const QString &articol,
                     double cant, double pret, double tva = 19, const QString &awb = {})
    {
        // An empty awb writes null into both awb and firma_curier. A given awb is quoted and
        // paired with 'Fan Courier', so only lines with an AWB carry a courier.
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, awb,"
                           " firma_curier) values ('%1', '%2', '%3', %4, '%5', %6, %7, %8, %9, %10)")
                .arg(date, kind, nr, QString::number(scv), articol, QString::number(cant), QString::number(pret),
                     QString::number(tva), awb.isEmpty() ? QStringLiteral("null") : u'\'' + awb + u'\'',
                     awb.isEmpty() ? QStringLiteral("null") : QStringLiteral("'Fan Courier'")));
    }
    static TdmAWB::DocKey key(const QString &date, const QString &kind, const QString &nr)
    {
        return {QDate::fromString(date, Qt::ISODate), kind, nr};
    }
};

} // namespace awbtest
