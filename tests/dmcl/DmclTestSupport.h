#pragma once

// The client-documents module on the test company database: one TdmCon and TdmQiv_cl per test
// process, conQiv pointed at the fixture's company database with SSL required, and a few
// reference rows (partners, warehouses, articles) the tests' documents use.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"

#include "AppFixture.h"
#include "QtPrinters.h"

#include <QDate>

namespace dmcltest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

// Reference rows shared by every test; names start with "T-" so they never meet the demo's.
inline void createReference()
{
    sql(R"sql(
        insert into partener (partener, da_nu_persoana_juridica, email_adr) values
            ('T-PARTENER SRL', true, 't@example.invalid'), ('T-Persoana Fizica', false, null);
        insert into magazie (magazie, den_magazie) values ('TM1', 'Test depozit'), ('TM2', 'Test magazin');
        insert into wms_serviciu (wms_serviciu) values ('Crosspoint') on conflict do nothing;
        insert into magazie (magazie, den_magazie, wms_serviciu) values ('TMX', 'Test extern', 'Crosspoint');
        insert into articol (articol, da_nu_stocabil, cod_art, cod_bare, um, proc_tva, da_nu_urm_lot) values
            ('T-Stocabil cu produs', true, 'TS1', 'T0001', 'buc', 19, true),
            ('T-Stocabil', true, 'TS2', 'T0002', 'kg', 9, false),
            ('T-Serviciu produs', false, 'TV1', null, 'buc', 19, false),
            ('T-Serviciu', false, 'TV2', null, 'ora', 19, false);
        insert into produs (produs) values ('T-Stocabil cu produs'), ('T-Serviciu produs');
        insert into emitent (emitent, operator_parola) values ('tester', 'x');
    )sql");
}

// Every test of the binary shares the module (no widgets, so no QApplication).
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment(nullptr, QStringLiteral("tester")) {}

protected:
    void createReference() override { dmcltest::createReference(); }
    void createInstances() override { instances.make(dmQiv_cl); }
};

class DmclTest : public ::testing::Test
{
protected:
    // back to closed lists and no filters for the next test
    void TearDown() override { wqivtest::closeQueries(dmQiv_cl); }

    // A document row; nr and other columns as SQL literals.
    static void doc(const QString &date, const QString &kind, const QString &nr, const QString &extraCols = {},
                    const QString &extraVals = {})
    {
        // defaults for what the caller does not give
        QStringList cols{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
        QStringList vals{date, u'\'' + kind + u'\'', u'\'' + nr + u'\''};
        const QStringList given = extraCols.isEmpty() ? QStringList() : extraCols.split(u',');
        const std::pair<const char *, const char *> defaults[] = {
            {"emitent", "'tester'"}, {"operator", "'tester'"}, {"partener", "'T-PARTENER SRL'"}, {"magazie_sursa", "'TM1'"}};
        for (auto [c, v] : defaults) {
            bool has = false;
            for (const QString &g : given)
                has = has || g.trimmed() == QLatin1String(c);
            if (!has) {
                cols << QString::fromLatin1(c);
                vals << QString::fromLatin1(v);
            }
        }
        sql(QStringLiteral("insert into doc (%1%2) values (%3%4)")
                .arg(cols.join(u','), extraCols.isEmpty() ? QString() : u',' + extraCols, vals.join(u','),
                     extraVals.isEmpty() ? QString() : u',' + extraVals));
    }
    static void line(const QString &date, const QString &kind, const QString &nr, const QString &articol,
                     double cant, double pret)
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                           " values (%1, '%2', '%3', '%4', %5, %6)")
                .arg(date, kind, nr, articol, QString::number(cant), QString::number(pret)));
    }

    // Opens a list from far back and makes the document with this number current.
    static void openAt(data::Query *master, const QString &kind, const QString &nr)
    {
        master->setParam(QStringLiteral("pDataDoc"), QDate(2000, 1, 1));
        if (master->active())
            master->refresh();
        else
            master->open();
        ASSERT_TRUE(master->locate(QStringList{QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                                   QVariantList{kind, nr}))
            << kind.toStdString() << " " << nr.toStdString() << " not in " << master->objectName().toStdString();
    }
};

} // namespace dmcltest
