// One set of instances and reference rows for every test of the binary.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "screens/couriers/AwbDialogSupport.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "settings/AppConfig.h"

#include "platform/data/Connection.h"

#include "DpdTestSupport.h"
#include "TestDatabases.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QThread>

namespace dpdtest {

// Sets up the rows, instances and per-test state shared by the courier shipment dialog tests.
// createReference inserts into the company database two partners, one a legal person and one not,
// a work point, two warehouses, a stock article and the operator the documents name.
// createInstances points the locality connection at the reference database and then makes the AWB
// data module, the AWB service form and the two dialogs. Before each test, ShipmentDialogTest
// clears the per-test tables, refills both courier locality lists and puts back the dialog
// settings a previous shipment may have changed. Its helpers insert accounts and documents, build
// the document keys the dialogs take and read back the recorded AWBs.
void Environment::createReference()
{
    // Warehouse DM1 has work point 'Sediu', the same eu_punct_lucru as the first account of each
    // courier firm in accounts(). doc() always ships from DM1, so the dialog can put that work
    // point's account first. The legal-person flag decides which recipient fields are sent.
    wqivtest::companySql(QStringLiteral(R"sql(
        insert into partener (partener, da_nu_persoana_juridica, telefon, email_adr, adr_judet, adr_localitate,
                              adr_strada, adr_nr_strada, adr_adresa) values
            ('D-Client SRL', true, '0264 100 200', 'office@client.example', 'Cluj', 'Cluj-Napoca',
             'Str. Fabricii', '5', 'et. 2'),
            ('Ion Pop (PF)', false, '0722 333 444', 'ion@example.invalid', 'Cluj', 'Floresti',
             'Str. Avram Iancu', '120', 'ap. 4');
        insert into partener_punct_lucru (partener, partener_punct_lucru, adr_pl_judet, adr_pl_localitate,
                                          adr_pl_strada, adr_pl_nr_strada, adr_pl_adresa, telefon, email_adr,
                                          persoana_contact) values
            ('D-Client SRL', 'Depozit Otopeni', 'Ilfov', 'Otopeni', 'Calea Bucurestilor', '224', 'hala 3',
             '021 555', 'depozit@client.example', 'Paznic');
        insert into magazie (magazie, den_magazie, eu_punct_lucru) values ('DM1', 'Depozit', 'Sediu'),
            ('DM2', 'Magazin', 'Punct 2');
        insert into articol (articol, da_nu_stocabil) values ('D-Art', true);
        insert into emitent (emitent, operator_parola) values ('d-tester', 'x');
    )sql"));
}

void Environment::createInstances()
{
    // the courier locality lists live in the fixture's reference database
    wqivtest::pointAtCompany(dmCon->conQivGen);
    // pointAtCompany gives the connection its settings, and then only the database is switched to
    // the reference one. The dialogs therefore read the locality tables that SetUp fills through
    // genSql.
    dmCon->conQivGen->setDatabase(wqivtest::TestDatabases::instance().genDb());
    instances.make(dmAWB);
    instances.make(fmxProcAWB);
    instances.make(wAwbDpdTrimite);
    instances.make(wAwbSamedayTrimite);
}

// Runs SQL on the reference database rather than the company one. SetUp uses it for the courier
// locality tables.
void genSql(const QString &sql)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.genDb(), sql);
}

// Polls at most 100 times, 50 ms apart, so for about 5 s. It returns "0" as soon as no session of
// this application is open on the reference database, and otherwise returns the last count read. A
// test that expects "0" therefore fails only after that wait.
QString referenceSessions()
{
    auto &dbs = wqivtest::TestDatabases::instance();
    const QString sql = QStringLiteral("select count(*) from pg_stat_activity "
                                       "where datname = current_database() and application_name = 'wqiv'");
    QString n;
    for (int i = 0; i < 100; ++i) {
        n = dbs.queryValue(dbs.genDb(), sql);
        if (n == QLatin1String("0"))
            break;
        QThread::msleep(50);
    }
    return n;
}

// Every document that doc() inserts and every key that keys() builds use this date, so a key
// always names a document inserted in the same test.
const QString ShipmentDialogTest::kDocDate = QStringLiteral("2026-03-02");

void ShipmentDialogTest::SetUp()
{
    ASSERT_TRUE(home.isValid());
    // The data folder is resolved under this test's own temporary home.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // the data folder may be shared by every test of the program (Qt's test mode of the standard
    // paths): a journal entry or label an earlier test (or repeat) left there is not this one's
    QDir(AppConfig::dataDir()).removeRecursively();
    // With the C locale, number boxes and sent fields use '.' as the decimal separator, which is
    // what expected texts such as "0.00" and "3.33" assume.
    QLocale::setDefault(QLocale::c());
    // A new fake per test makes requests(), paths() and tokens() start empty. Checks such as "not
    // even a login" rely on this.
    fake = std::make_unique<FakeCouriers>();
    // firma_servicii_web holds the accounts accounts() inserts, and lucru_extern holds the claim
    // states the tests read. Emptying both lets a test without accounts() see none, and lets
    // "order by id desc limit 1" find this test's row.
    wqivtest::companySql(QStringLiteral("delete from firma_servicii_web; delete from awb_colete;"
                                        " delete from doc_poz; delete from awb; delete from doc; delete from lucru_extern;"));
    // The duplicates are deliberate. "flo" matches three rows in county Cluj and one in Prahova,
    // and the tests pick the second Cluj one by row, which has Sameday id 32. Cluj-Napoca has id
    // 30, and county Cluj has id_judet 13. The Sameday list has 6 rows in all, the count the
    // county-filter test expects after a fresh show.
    genSql(QStringLiteral(R"sql(
        delete from localitate_dpd; delete from localitate_smd;
        insert into localitate_dpd (id, name, municipality, region, countryid) values
            (100, 'CLUJ-NAPOCA', 'CLUJ-NAPOCA', 'CLUJ', 642),
            (101, 'FLORESTI', 'FLORESTI', 'CLUJ', 642),
            (102, 'FLORESTI', 'MIHAI VITEAZU', 'CLUJ', 642),
            (103, 'FLORESTI', 'FLORESTI', 'PRAHOVA', 642),
            (104, 'OTOPENI', 'OTOPENI', 'ILFOV', 642);
        insert into localitate_smd (id_localitate, localitate, cod_judet, localitate_sup, cod_postal, judet, id_judet)
        values
            (30, 'Cluj-Napoca', 'CJ', 'Cluj-Napoca', '400000', 'Cluj', 13),
            (31, 'Floresti', 'CJ', 'Floresti', '407280', 'Cluj', 13),
            (32, 'Floresti', 'CJ', 'Mihai Viteazu', '407396', 'Cluj', 13),
            (33, 'Floresti', 'PH', 'Floresti', '107240', 'Prahova', 31),
            (20, 'Otopeni', 'IF', 'Otopeni', '075100', 'Ilfov', 23),
            (21, 'Ilfoveni', 'DB', 'Ilfoveni', '137000', 'Dambovita', 16);
    )sql"));
    // Closing the accounts dataset and the dialogs' queries lets the next FormShow read the
    // accounts this test inserts rather than rows left open by an earlier test.
    fmxProcAWB->dsFirmaServiciiWeb->close();
    for (QObject *dlg : {static_cast<QObject *>(wAwbDpdTrimite), static_cast<QObject *>(wAwbSamedayTrimite)})
        wqivtest::closeQueries(dlg);
    // what the dialogs keep from one shipment to the next, back as designed
    wAwbDpdTrimite->EditFilterLocalit->clear();
    // Each control goes back to its first entry, with 1 parcel and insured value 0. A test that
    // chose "Retur Standard" or 4 parcels must not change what the next test sends, for example
    // service=7.
    wAwbDpdTrimite->ComboEditIdService->setCurrentIndex(0);
    wAwbDpdTrimite->ComboEditPlatitorExpeditie->setCurrentIndex(0);
    wAwbSamedayTrimite->ComboEditServiciu->setCurrentIndex(0);
    wAwbSamedayTrimite->ComboEditTipPachet->setCurrentIndex(0);
    wAwbSamedayTrimite->NumberBoxNrColete->setNumberText(QStringLiteral("1"));
    wAwbSamedayTrimite->NumberBoxValAsigurata->setNumberText(QStringLiteral("0"));
}

// Puts back the process-wide locale and environment that SetUp changed, so tests outside this
// fixture see the system ones.
void ShipmentDialogTest::TearDown()
{
    QLocale::setDefault(QLocale::system());
    qunsetenv("XDG_DATA_HOME");
}

// Inserts two accounts for each courier firm, all reached over http at the fake's loopback port.
// The first account of each firm sits on work point 'Sediu', and the second SameDay account (7002,
// contact 502) sits on 'Punct 2'. The two passwords have their single quotes doubled so each stays
// one SQL literal.
void ShipmentDialogTest::accounts()
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(fake->port());
    wqivtest::companySql(
        QStringLiteral("insert into firma_servicii_web (firma, client_id, client_den, user_name, user_pass,"
                       " protocol_transmisie, adresa_ip, id_eu, eu_punct_lucru) values"
                       " ('DPD', '8001', 'Vanzari', '%1', '%2', 'http', '%5', null, 'Sediu'),"
                       " ('DPD', '8002', 'Retururi', 'alt', 'alt', 'http', '%5', null, 'Sediu'),"
                       " ('SameDay', '7001', 'Sediu', '%3', '%4', 'http', '%5', '501', 'Sediu'),"
                       " ('SameDay', '7002', 'Alt punct', '%3', '%4', 'http', '%5', '502', 'Punct 2')")
            .arg(kDpdUser, QString(kDpdPass).replace(u'\'', QStringLiteral("''")), kSdUser,
                 QString(kSdPass).replace(u'\'', QStringLiteral("''")), host));
}

// Inserts a document from warehouse DM1 based on order 'CC' + nr, with two lines of D-Art (2 at 10
// and 1 at 5); recorded() counts these two lines per AWB. The delivery street, number, extra
// address, contact person and phone are filled only when deliveryLocality is given. The street,
// number and extra address are what the recipient address sends as "Str. Gării 7 scara B & C".
void ShipmentDialogTest::doc(const QString &kind, const QString &nr, const QString &partner, const QString &pl,
                             const QString &deliveryCounty, const QString &deliveryLocality)
{
    // Turns an empty value into SQL null and any other value into a quoted literal with its quotes
    // doubled. For example, {} becomes null and O'K becomes 'O''K'.
    auto lit = [](const QString &v) {
        return v.isEmpty() ? QStringLiteral("null") : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    const bool delivery = !deliveryLocality.isEmpty();
    wqivtest::companySql(
        QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru,"
                       " magazie_sursa, adr_livrare_judet, adr_livrare_localitate, adr_livrare_strada,"
                       " adr_livrare_nr_strada, adr_livrare_adresa, adr_livrare_persoana_contact,"
                       " adr_livrare_persoana_contact_telefon, data_doc_baza, tip_doc_baza, nr_doc_baza)"
                       " values ('%1', '%2', '%3', 'd-tester', 'd-tester', %4, %5, 'DM1', %6, %7, %8, %9, %10, %11,"
                       " %12, '2026-02-20', 'Cmd_C', 'CC%3');"
                       "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                       " values ('%1', '%2', '%3', 1, 'D-Art', 2, 10), ('%1', '%2', '%3', 2, 'D-Art', 1, 5);")
            .arg(kDocDate, kind, nr, lit(partner), lit(pl), lit(deliveryCounty), lit(deliveryLocality),
                 delivery ? lit(QStringLiteral("Str. Gării")) : lit({}), delivery ? lit(QStringLiteral("7")) : lit({}),
                 delivery ? lit(QStringLiteral("scara B & C")) : lit({}),
                 delivery ? lit(QStringLiteral("Ana Pop")) : lit({}),
                 delivery ? lit(QStringLiteral("0722 111 222")) : lit({})));
}

// Each entry is "kind number" split at its space. For example, {"FactCI F1", "AVZ_C A5"} gives a
// JSON array of two objects, each with dataDoc kDocDate and its own tipDoc and nrDoc, in the given
// order.
QString ShipmentDialogTest::keys(const QStringList &kindNr)
{
    QStringList items;
    for (const QString &kn : kindNr) {
        const QStringList p = kn.split(u' ');
        items << QStringLiteral(R"({"dataDoc":"%1","tipDoc":"%2","nrDoc":"%3"})").arg(kDocDate, p[0], p[1]);
    }
    return u'[' + items.join(u',') + u']';
}

// Each awb row gives nr:awb|courier|type|place|n, where n is the number of that document's doc_poz
// lines carrying the same awb. Entries are joined by commas, and "-" is returned when awb has no
// rows. For example, "F3:1SDA100001|SameDay|Retur Standard|Alt punct|2".
QString ShipmentDialogTest::recorded()
{
    // rows in the order written (a fresh table keeps its insertion order)
    return wqivtest::companyValue(QStringLiteral(
        "select coalesce(string_agg(nr_doc || ':' || awb || '|' || firma_curier || '|' || tip_awb || '|' ||"
        " loc_emitere_awb || '|' || (select count(*) from doc_poz p where p.data_doc = a.data_doc"
        " and p.tip_doc = a.tip_doc and p.nr_doc = a.nr_doc and p.awb = a.awb), ',' order by a.ctid), '-')"
        " from awb a"));
}

} // namespace dpdtest

namespace {
// The environment is registered during static initialisation, before RUN_ALL_TESTS. googletest
// takes ownership of it and runs its set-up before the first test.
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new dpdtest::Environment);
}
