// One set of instances and reference rows for every test of the binary.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "AwbDlgTestSupport.h"
#include "TestDatabases.h"

#include <QTemporaryDir>

namespace awbdlgtest {

// Runs the given SQL on the shared reference database, not on the company database that sql()
// uses.
void genSql(const QString &text)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.genDb(), text);
}

void doc(const QString &date, const QString &kind, const QString &nr, const QString &partener, const QString &pl,
         const QString &extraCols, const QString &extraVals)
{
    // The %1 and %7 slots take the extra columns and values with a leading comma only when they
    // are given. An empty pl becomes SQL null, and any other value is quoted. For example,
    // doc(date, "FactCI", "DR-4", "D-Ion Pop") stores a null work point. Every row gets warehouse
    // DM1 and d-tester as issuer and operator, which createReference inserts.
    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru,"
                       " magazie_sursa%1) values ('%2', '%3', '%4', 'd-tester', 'd-tester', '%5', %6, 'DM1'%7)")
            .arg(extraCols.isEmpty() ? QString() : u',' + extraCols, date, kind, nr, partener,
                 pl.isEmpty() ? QStringLiteral("null") : u'\'' + pl + u'\'',
                 extraVals.isEmpty() ? QString() : u',' + extraVals));
}

void line(const QString &date, const QString &kind, const QString &nr, int scv, double cant)
{
    // Each line is for article D-Art at price 10 and VAT 19, which createReference provides. The
    // values are pasted into the text, so they must not contain quotes.
    sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva)"
                       " values ('%1', '%2', '%3', %4, 'D-Art', %5, 10, 19)")
            .arg(date, kind, nr)
            .arg(scv)
            .arg(cant));
}

} // namespace awbdlgtest

namespace {

// A single global gtest environment that every test in the binary shares.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_awbdlg", QStringLiteral("d-tester")) {}

    void SetUp() override
    {
        // the journal of kept replies in a data folder of this process's own: another run of
        // these tests at the same time (another checkout) never sees or removes its files
        static QTemporaryDir dataHome;
        // The static directory lives until the process ends, so every test writes into the same
        // folder. The variable is set before the base SetUp runs.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        SharedInstancesEnvironment::SetUp();
    }

protected:
    void createReference() override
    {
        // The firm has two work points: one with an address, and "Fara adresa" with a null address
        // so the fallback to the partner's address can be tested. The person has a default
        // delivery mode.
        awbdlgtest::sql(QStringLiteral(R"sql(
            insert into partener (partener, da_nu_persoana_juridica, mod_livrare_marfa_default, telefon, email_adr,
                                  adr_judet, adr_localitate, adr_strada, adr_nr_strada, adr_adresa) values
                ('D-Firma SRL', true, null, '0211111111', 'firma@example.ro', 'Cluj', 'Cluj-Napoca', 'Str. Mare',
                 '1', 'bl. A'),
                ('D-Ion Pop', false, 'Express', '0722222222', 'ion@example.ro', 'Iasi', 'Iasi', 'Str. Mica', '2', '');
            insert into partener_punct_lucru (partener, partener_punct_lucru, adr_pl_judet, adr_pl_localitate,
                                              adr_pl_strada, adr_pl_nr_strada, adr_pl_adresa, telefon, email_adr,
                                              persoana_contact) values
                ('D-Firma SRL', 'Depozit Nord', 'Bihor', 'Oradea', 'Str. Nord', '5', 'hala 2', '0259000000',
                 'nord@example.ro', 'Vasile'),
                ('D-Firma SRL', 'Fara adresa', null, null, null, null, null, '0259999999', null, null);
            insert into magazie (magazie, den_magazie, eu_punct_lucru) values ('DM1', 'Depozit', 'Sediu');
            insert into articol (articol, da_nu_stocabil, greutate_bruta, den_scurta, proc_tva) values
                ('D-Art', true, 2, 'Surub', 19);
            insert into emitent (emitent, operator_parola) values ('d-tester', 'x');
        )sql"));
    }
    void createInstances() override
    {
        // the courier localities live in the shared reference database
        wqivtest::pointAtCompany(dmCon->conQivGen);
        // Set after pointAtCompany so that the reference database replaces the company one on this
        // connection.
        dmCon->conQivGen->setDatabase(wqivtest::TestDatabases::instance().genDb());
        // The instances are made only once the connection points at the reference database.
        instances.make(dmAWB);
        instances.make(fmxProcAWB);
    }
};

// gtest takes ownership of the environment and runs it before any test.
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new Environment);

} // namespace
