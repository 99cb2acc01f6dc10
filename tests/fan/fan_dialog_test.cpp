// The FAN Courier shipment dialog, its line picker and pick lists, against the fake courier
// (TLS, loopback) and the test databases.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "forms/u_mFilterDs.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/couriers/u_wFanPickLists.h"
#include "services/couriers/AwbShipmentSums.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/Query.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "FakeFanCourier.h"
#include "FanDialogSupport.h"
#include "TestDatabases.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <thread>

using fantest::FakeFanCourier;
using fantest::Fault;
using wqivtest::failureOf;

namespace fantest {

// Reference rows for the dialog tests, written once per run. Four partners cover the service
// rules: a legal person with no default delivery mode, two with RedCode and redcode (differing
// only in case), and a natural person. Warehouse FD1 belongs to work point Sediu Fan, matching one
// of the two courier accounts; the other account, A-Alt punct, sorts first. Banca Z and Banca A
// are both implicit, Banca Interzisa is forbidden for the tester, and Banca B only for another
// emitter.
void createDialogReference()
{
    // The trigger raises whenever fd_test_blocare holds a true row. A test makes the marking of
    // lines with an AWB fail by inserting one row and undoes it by deleting the row; SetUp always
    // deletes it.
    wqivtest::companySql(QStringLiteral(R"sql(
        insert into partener (partener, da_nu_persoana_juridica, mod_livrare_marfa_default, telefon, email_adr,
                              adr_judet, adr_localitate, adr_strada, adr_nr_strada, adr_adresa) values
            ('FD-Firma SRL', true, null, '0211111111', 'firma@example.ro', 'Cluj', 'Cluj-Napoca', 'Str. Mare', '1', 'bl. A'),
            ('FD-Red SRL', true, 'RedCode', '0212222222', null, 'Bucuresti', 'Sector 1', 'Str. Rosie', '2', ''),
            ('FD-red mic SRL', true, 'redcode', '0213333333', null, 'Iasi', 'Iasi', 'Str. Mica', '3', ''),
            ('FD-Ion Popescu', false, null, '0722000000', 'ion@example.ro', 'Arges', 'Pitesti', 'Str. Lunga', '4', 'ap. 5');
        insert into magazie (magazie, den_magazie, eu_punct_lucru) values ('FD1', 'Depozit Fan', 'Sediu Fan');
        insert into articol (articol, da_nu_stocabil, greutate_bruta, den_scurta, proc_tva) values
            ('FD-Art', true, 1.5, 'Surub', 19);
        insert into firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie,
                                        adresa_ip, eu_punct_lucru) values
            ('Fan Courier', '7032158', 'FD-Sediu', 'fan user', 'p&a=ss "ș"', 'https', '127.0.0.1:1', 'Sediu Fan'),
            ('Fan Courier', '9999', 'A-Alt punct', 'alt', 'alt', 'https', '127.0.0.1:1', 'Alt punct');
        insert into fc_tip_serviciu (tip_serviciu) values ('Standard'), ('Cont Colector'), ('RedCode'), ('Express');
        insert into fc_tip_plata (tip_plata) values ('Expeditor'), ('Destinatar');
        insert into fc_observatii (observatie) values ('Fragil'), ('A se livra dimineata');
        insert into eu_banca (banca, cont_banca, da_nu_implicit) values
            ('Banca Z', 'RO00ZZZZ0000000000000001', true),
            ('Banca A', 'RO00AAAA0000000000000001', true),
            ('Banca Interzisa', 'RO00IIII0000000000000001', false),
            ('Banca B', 'RO00BBBB0000000000000001', false);
        insert into emitent_eu_banca_interzis (emitent, banca, cont_banca) values
            ('f-tester', 'Banca Interzisa', 'RO00IIII0000000000000001'),
            ('altcineva', 'Banca B', 'RO00BBBB0000000000000001');
        -- a switch the tests turn on to make the marking of document lines fail
        create table fd_test_blocare (blocat boolean not null);
        create function fd_test_blocheaza() returns trigger language plpgsql as $$
        begin
            if exists (select 1 from fd_test_blocare where blocat) then
                raise exception 'Liniile documentului sunt blocate';
            end if;
            return new;
        end $$;
        create trigger fd_test_blocheaza before update of awb on doc_poz
            for each row execute function fd_test_blocheaza();
    )sql"));
    // The courier's localities belong in the shared reference database, so they go there through
    // the test database object.
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.genDb(), QStringLiteral("insert into localitate_fan (localitate, judet) values"
                                         " ('Pitesti', 'Arges'), ('Bucuresti', 'Bucuresti'), ('Cluj-Napoca', 'Cluj')"));
}

} // namespace fantest

namespace {

// Must match the Fan Courier account row above (client id, user, password): the fake accepts only
// these, and the dialog sends the ones stored in that row.
const QString kUser = QStringLiteral("fan user");
const QString kPass = QStringLiteral("p&a=ss \"ș\"");
const QString kClient = QStringLiteral("7032158");
// The same day as the data_doc makeDoc writes; oneDoc passes it as paramDataDoc.
const QDate kDate(2025, 6, 2);

void sql(const QString &text) { wqivtest::companySql(text); }
QString value(const QString &text) { return wqivtest::companyValue(text); }

// A document of `partener` from warehouse FD1 with lines 1..lines of FD-Art.
void makeDoc(const QString &kind, const QString &nr, const QString &partener, int lines = 1)
{
    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa)"
                       " values ('2025-06-02', '%1', '%2', 'f-tester', 'f-tester', '%3', 'FD1')")
            .arg(kind, nr, partener));
    for (int i = 1; i <= lines; ++i)
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva)"
                           " values ('2025-06-02', '%1', '%2', %3, 'FD-Art', %3, 10, 19)")
                .arg(kind, nr)
                .arg(i));
}

// The dialog is a shared global, so its boxes and any pending reply can survive from an earlier
// test. Each test sets the parameters it needs through oneDoc and shows the dialog again.
class FanDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new fake for each test. It is reached both through the environment variable and
        // through the account address updated below.
        fake = std::make_unique<FakeFanCourier>(kUser, kPass, kClient);
        qputenv("WQIV_FAN_API_HOST", fake->host().toUtf8());
        fmxProcAWB->httpOptions = {};
        fmxProcAWB->httpOptions.verifyPeer = false; // the fake's certificate is self-signed
        // Replaces the placeholder address of both Fan Courier accounts with the fake's, so
        // whichever account is selected reaches it.
        sql(QStringLiteral("update firma_servicii_web set adresa_ip = '%1' where firma = 'Fan Courier'")
                .arg(fake->host()));
        // Turns off the blocking switch in case a previous test left it on.
        sql(QStringLiteral("delete from fd_test_blocare"));
        // C locale, so amounts show with a decimal point, as in 119.5, and the number checks read
        // text such as 1.2.3 the same way every run.
        QLocale::setDefault(QLocale::c());
        dlg = wAwbFanCourierTrimite;
    }
    void TearDown() override { qunsetenv("WQIV_FAN_API_HOST"); }

    // The parameters the browser sets for one document.
    void oneDoc(const QString &kind, const QString &nr, const QString &secvente = QStringLiteral("1"))
    {
        // Resets every parameter, so nothing from a multi-document test leaks into a one-document
        // one.
        dlg->paramMultiDoc = false;
        dlg->paramDocumente.clear();
        dlg->paramUnDocCuScv.clear(); // the lines of paramSecvente, pinned when shown
        dlg->paramDataDoc = kDate;
        dlg->paramTipDoc = kind;
        dlg->paramNrDoc = nr;
        dlg->paramSecvente = secvente;
        dlg->paramNrDocBaza = QStringLiteral("CMD-9, C77");
        // show() puts weight 3 into the weight box and, for Cont Colector, amount 119.5 into the
        // cash-on-delivery box. paramNrDocBaza ends up in the remarks and paramDenScurtaAgg in the
        // content box.
        dlg->paramGreutateTotala = 3;
        dlg->paramRamburs = 119.5;
        dlg->paramDenScurtaAgg = QStringLiteral("Surub, Piulita");
        // With no mode on the document, the service falls back to the partner or the document kind
        // unless a test sets one.
        dlg->paramModLivrareMarfaDoc.clear();
    }
    // Shown, then the boxes a test needs filled to pass the checks.
    void show() { dlg->FormShow(); }

    // The body of the last write request the fake received, or an empty object if none was sent.
    QJsonObject sentBody() const
    {
        QJsonObject o;
        for (const auto &r : fake->requests())
            if (r.path() == "/intern-awb")
                o = QJsonDocument::fromJson(r.body).object();
        return o;
    }
    // Counts only the creating requests; logins and other requests are not included.
    int awbRequests() const { return fake->count(QStringLiteral("POST /intern-awb")); }
    // Marked lines as scv:awb:courier joined by spaces in line order, for example 3:N:Fan Courier
    // 5:N:Fan Courier; empty when no line carries an AWB.
    static QString marked(const QString &nr)
    {
        return value(QStringLiteral("select coalesce(string_agg(scv::text || ':' || awb || ':' || firma_curier, ' '"
                                    " order by scv), '') from doc_poz where nr_doc = '%1' and awb is not null")
                         .arg(nr));
    }
    // The document's AWB rows as awb/type/issuing point/flow/dated-today, for example
    // N/Standard/FD-Sediu/trimitere/true.
    static QString awbRows(const QString &nr)
    {
        return value(QStringLiteral("select coalesce(string_agg(awb || '/' || tip_awb || '/' || loc_emitere_awb || '/'"
                                    " || tip_flux_awb || '/' || (data_awb = current_date), ' '), '')"
                                    " from awb where nr_doc = '%1'")
                         .arg(nr));
    }

    std::unique_ptr<FakeFanCourier> fake;
    TwAwbFanCourierTrimite *dlg = nullptr;
};

// --- showing

TEST_F(FanDialogTest, ServiceIsChosenByTheFourRulesAndCarriesBankAndCashOnDelivery)
{
    // The rules apply in order: the document's mode if it names a service exactly, including case;
    // otherwise the partner's default mode if it does; otherwise Cont Colector for a FactCI;
    // otherwise Standard. For FS-3, express matches nothing and FD-Firma has no default, so the
    // AVZ_C gets Standard. For FS-4, express and redcode both miss, so the FactCI gets Cont
    // Colector.
    struct Case
    {
        QString kind, nr, partener, docMode, service;
    } cases[] = {
        {"AVZ_C", "FS-1", "FD-Firma SRL", "Express", "Express"},         // the document's mode
        {"FactCI", "FS-2", "FD-Red SRL", "", "RedCode"},                 // the partner's default
        {"AVZ_C", "FS-3", "FD-Firma SRL", "express", "Standard"},        // differs only in case
        {"FactCI", "FS-4", "FD-red mic SRL", "express", "Cont Colector"}, // neither matches: invoice
        {"AVZ_C", "FS-5", "FD-red mic SRL", "", "Standard"},             // otherwise
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        // Each case has its own document number, so rows from earlier cases cannot interfere.
        makeDoc(c.kind, c.nr, c.partener);
        oneDoc(c.kind, c.nr);
        dlg->paramModLivrareMarfaDoc = c.docMode;
        // A declared value typed before showing is cleared by show().
        dlg->EditValoareDeclarata->setText(QStringLiteral("99"));
        show();
        EXPECT_EQ(dlg->ComboBoxTipServiciu->currentText(), c.service);
        // Only Cont Colector fills the bank, the IBAN, the ticked cash-on-delivery box and the
        // amount taken from paramRamburs; every other service leaves them empty.
        const bool colector = c.service == QStringLiteral("Cont Colector");
        // the default account: the first implicit one in order, always the same
        EXPECT_EQ(dlg->EditBanca->text(), colector ? "Banca A" : "");
        EXPECT_EQ(dlg->EditIBAN->text(), colector ? "RO00AAAA0000000000000001" : "");
        EXPECT_EQ(dlg->CheckBoxRamburs->isChecked(), colector);
        EXPECT_EQ(dlg->EditRamburs->text(), colector ? "119.5" : "");
        EXPECT_EQ(dlg->EditValoareDeclarata->text(), "");
    }
}

TEST_F(FanDialogTest, ShowingPrefillsTheShipmentAndPreselectsTheWarehousesAccount)
{
    // A natural person, so the recipient boxes are prefilled from that partner's address, phone
    // and e-mail.
    makeDoc("AVZ_C", "FP-1", "FD-Ion Popescu");
    oneDoc("AVZ_C", "FP-1");
    dlg->EditFax->setText(QStringLiteral("old fax"));
    dlg->EditRestituire->setText(QStringLiteral("kept"));
    show();

    const QString date = kDate.toString(data::shortDateFormat());
    EXPECT_EQ(dlg->Label2->text(), "AVZ_C nr. FP-1 din " + date + "  ");
    EXPECT_TRUE(dlg->GroupBoxDocumente->isHidden());
    // The name is shown with a trailing space.
    EXPECT_EQ(dlg->EditNumeDestinatar->text(), "FD-Ion Popescu ");
    EXPECT_EQ(dlg->EditJudet->text(), "Arges");
    EXPECT_EQ(dlg->EditLocalitate->text(), "Pitesti");
    // The street, the number and the free-form address are joined with spaces.
    EXPECT_EQ(dlg->EditAdresa->text(), "Str. Lunga 4 ap. 5");
    EXPECT_EQ(dlg->EditTelefonDestinatar->text(), "0722000000");
    EXPECT_EQ(dlg->EditEmail->text(), "ion@example.ro");
    // show() clears the fax box but keeps the refund box as the user left it.
    EXPECT_EQ(dlg->EditFax->text(), "");
    EXPECT_EQ(dlg->EditRestituire->text(), "kept");
    // show() sets envelopes to 0 and parcels to 1, takes the weight from paramGreutateTotala, sets
    // both payers to Expeditor, and takes the content from paramDenScurtaAgg.
    EXPECT_EQ(dlg->EditNrPlicuri->text(), "0");
    EXPECT_EQ(dlg->EditNrColete->text(), "1");
    EXPECT_EQ(dlg->EditGreutateTotala->text(), "3");
    EXPECT_EQ(dlg->EditPlataExp->text(), "Expeditor");
    EXPECT_EQ(dlg->EditPlataTranspRambursLa->text(), "Expeditor");
    EXPECT_EQ(dlg->EditContinut->text(), "Surub, Piulita");
    // The remarks name the document with no space after nr., unlike the title, and add the base
    // orders from paramNrDocBaza.
    EXPECT_EQ(dlg->EditObservatii->text(), "AVZ_C nr.FP-1 din " + date + " / nr.Cmd_C CMD-9, C77");
    // FD-Sediu belongs to the work point of warehouse FD1; "A-Alt punct" comes first in the list
    EXPECT_EQ(dlg->dsFirmaServiciiWeb->fieldByName("client_den").asString(), "FD-Sediu");
    // Only the API writer can be used; the other writers are hidden.
    EXPECT_TRUE(dlg->ButtonScrieAwbApiSB->isEnabled());
    EXPECT_TRUE(dlg->ButtonScrieAwb->isHidden());
    EXPECT_TRUE(dlg->ButtonScrieAwbV2->isHidden());
    EXPECT_TRUE(dlg->ButtonScrieAwbV2Http->isHidden());

    // a warehouse without an account of its own: the account the user chose stays
    dlg->dsFirmaServiciiWeb->first();
    ASSERT_EQ(dlg->dsFirmaServiciiWeb->fieldByName("client_den").asString(), "A-Alt punct");
    sql("insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa)"
        " values ('2025-06-02', 'AVZ_C', 'FP-3', 'FD-Firma SRL', 'FM1')");
    oneDoc("AVZ_C", "FP-3");
    show();
    EXPECT_EQ(dlg->dsFirmaServiciiWeb->fieldByName("client_den").asString(), "A-Alt punct");

    // several documents: the list shown, in list order
    makeDoc("AVZ_C", "FP-2", "FD-Firma SRL");
    // Several documents: the title reads MultiDocument, the document group appears, and the list
    // follows the order of paramDocumente (FP-2 before FP-1), not number order.
    dlg->paramMultiDoc = true;
    dlg->paramDocumente = TdmAWB::docKeyList({{kDate, "AVZ_C", "FP-2"}, {kDate, "AVZ_C", "FP-1"}});
    dlg->paramNrDoc = QStringLiteral("FP-1");
    show();
    EXPECT_EQ(dlg->Label2->text(), "MultiDocument");
    EXPECT_FALSE(dlg->GroupBoxDocumente->isHidden());
    EXPECT_EQ(wqivtest::shown(dlg->dsJsonDoc, "nr_doc"), (QStringList{"FP-2", "FP-1"}));
    EXPECT_EQ(wqivtest::shown(dlg->dsJsonDoc, "magazie_punct_lucru"), (QStringList{"Sediu Fan", "Sediu Fan"}));
}

TEST_F(FanDialogTest, ChoosingContColectorByHandFillsBankAndAmount)
{
    makeDoc("AVZ_C", "FC-1", "FD-Firma SRL");
    oneDoc("AVZ_C", "FC-1");
    show();
    ASSERT_EQ(dlg->ComboBoxTipServiciu->currentText(), "Standard");
    // Changing the service by hand does the same fill that show() does for Cont Colector.
    dlg->ComboBoxTipServiciu->setCurrentText(QStringLiteral("Cont Colector"));
    EXPECT_EQ(dlg->EditBanca->text(), "Banca A");
    EXPECT_TRUE(dlg->CheckBoxRamburs->isChecked());
    EXPECT_EQ(dlg->EditRamburs->text(), "119.5");

    // without an amount nothing is sent
    dlg->EditRamburs->clear();
    // The amount check refuses before any request, so nothing reaches the fake.
    EXPECT_EQ(failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); }), "Trebuie sa completati valoare ramburs");
    EXPECT_TRUE(fake->requests().isEmpty());

    // Leaving Cont Colector clears the bank, IBAN and amount and unticks the box; ticking it again
    // refills the amount from paramRamburs.
    dlg->ComboBoxTipServiciu->setCurrentText(QStringLiteral("Express"));
    EXPECT_EQ(dlg->EditBanca->text() + dlg->EditIBAN->text() + dlg->EditRamburs->text(), "");
    EXPECT_FALSE(dlg->CheckBoxRamburs->isChecked());
    dlg->CheckBoxRamburs->setChecked(true);
    EXPECT_EQ(dlg->EditRamburs->text(), "119.5");
}

// --- the write's checks

TEST_F(FanDialogTest, ChecksRunInOrderAndRefuseBeforeAnyRequest)
{
    makeDoc("AVZ_C", "FK-1", "FD-Ion Popescu");
    oneDoc("AVZ_C", "FK-1");
    // Each case shows the dialog again, changes one box and expects one refusal. The first case
    // also sets the weight to 0 with an empty phone, which shows the weight is checked first. A
    // phone of spaces counts as empty, an empty weight reads as 0, and a name with nothing before
    // its bracket is refused.
    struct Case
    {
        const char *box; // object name of the box changed, or "service"
        QString text;
        QString message;
    } cases[] = {
        // weight 0 and an empty phone: the weight is checked first
        {"EditTelefonDestinatar", "", "Greutatea nu poate fi egala cu 0, trebuie minim 0.1"},
        {"EditTelefonDestinatar", "  ", "Trebuie completat numarul de telefon"},
        {"EditRamburs", "12 lei", "Campul \"Ramburs numerar\" nu contine un numar: \"12 lei\""},
        {"EditValoareDeclarata", "1.2.3", "Campul \"Valoare declarata\" nu contine un numar: \"1.2.3\""},
        {"EditNrColete", "doua", "Campul \"Nr. de colete\" nu contine un numar intreg: \"doua\""},
        {"EditGreutateTotala", "", "Greutatea nu poate fi egala cu 0, trebuie minim 0.1"},
        {"EditNumeDestinatar", " (fara nume)", "Completati numele destinatarului (inaintea oricarei paranteze)."},
        {"service", "", "Alegeti tipul serviciului."},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        // show() refills the boxes, undoing the previous case's change.
        show();
        if (first)
            dlg->EditGreutateTotala->setText(QStringLiteral("0"));
        first = false;
        // Index -1 leaves no service chosen.
        if (QString::fromLatin1(c.box) == "service")
            dlg->ComboBoxTipServiciu->setCurrentIndex(-1);
        else
            dlg->findChild<QLineEdit *>(QString::fromLatin1(c.box))->setText(c.text);
        EXPECT_EQ(failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); }), c.message);
    }
    // No case got as far as the courier or the database.
    EXPECT_TRUE(fake->requests().isEmpty());
    EXPECT_EQ(awbRows("FK-1"), "");
}

// --- the request

TEST_F(FanDialogTest, RequestCarriesEveryBoxAsTheCourierExpectsIt)
{
    makeDoc("FactCI", "FR-1", "FD-Ion Popescu");
    oneDoc("FactCI", "FR-1");
    show();
    // Leading spaces are dropped and the part before the bracket is kept, cut to 50 characters, so
    // the name sent ends in Prenume Ad.
    dlg->EditNumeDestinatar->setText(QStringLiteral("  Ion Popescu Cel Foarte Lung Si Cu Multe Prenume Adaugate (client vechi)"));
    dlg->EditPersContactDestinatar->setText(QStringLiteral("Maria"));
    dlg->EditTelefonDestinatar->setText(QStringLiteral("0733 444 555"));
    dlg->EditEmail->setText(QStringLiteral("i@example.ro"));
    // A lower-case county is sent as typed, but the locality becomes Bucuresti.
    dlg->EditJudet->setText(QStringLiteral("bucuresti"));
    dlg->EditLocalitate->setText(QStringLiteral("Sector 3"));
    dlg->EditAdresa->setText(QStringLiteral("Str. Lunga 4"));
    // A bank typed by hand is sent in place of the implicit one.
    dlg->EditBanca->setText(QStringLiteral("Banca B"));
    dlg->EditIBAN->setText(QStringLiteral("RO00BBBB"));
    dlg->EditNrPlicuri->setText(QStringLiteral("2"));
    dlg->EditNrColete->setText(QStringLiteral("3"));
    dlg->EditGreutateTotala->setText(QStringLiteral("7.25"));
    // The payers are sent in lower case: Destinatar becomes destinatar, and EXPEDITOR becomes
    // expeditor.
    dlg->EditPlataExp->setText(QStringLiteral("Destinatar"));
    dlg->EditPlataTranspRambursLa->setText(QStringLiteral("EXPEDITOR"));
    dlg->EditRamburs->setText(QStringLiteral("150.5"));
    dlg->EditRestituire->setText(QStringLiteral("retur"));
    dlg->EditValoareDeclarata->setText(QStringLiteral("200"));
    dlg->EditContinut->setText(QStringLiteral("Suruburi \"M6\""));
    dlg->EditObservatii->setText(QStringLiteral("Fragil; sus"));
    dlg->ButtonScrieAwbApiSBClick();

    const QJsonObject b = sentBody();
    EXPECT_EQ(b.value("clientId").toString(), kClient);
    const QJsonObject s = b.value("shipments").toArray().at(0).toObject();
    const QJsonObject info = s.value("info").toObject();
    // A FactCI to a partner with no default mode, so the service is Cont Colector.
    EXPECT_EQ(info.value("service").toString(), "Cont Colector");
    EXPECT_EQ(info.value("bank").toString(), "Banca B");
    EXPECT_EQ(info.value("bankAccount").toString(), "RO00BBBB");
    EXPECT_EQ(info.value("packages").toObject(), (QJsonObject{{"parcel", 3}, {"envelopes", 2}}));
    EXPECT_DOUBLE_EQ(info.value("weight").toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(info.value("cod").toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(info.value("declaredValue").toDouble(), 200);
    EXPECT_EQ(info.value("payment").toString(), "destinatar");
    EXPECT_EQ(info.value("returnPayment").toString(), "expeditor");
    EXPECT_EQ(info.value("refund").toString(), "retur");
    EXPECT_EQ(info.value("observation").toString(), "Fragil; sus");
    EXPECT_EQ(info.value("content").toString(), "Suruburi \"M6\"");
    EXPECT_EQ(info.value("dimensions").toObject(), (QJsonObject{{"length", 0.1}, {"height", 0.1}, {"width", 0.1}}));
    EXPECT_EQ(info.value("costCenter").toString(), "");
    EXPECT_EQ(info.value("options").toString(), "");
    const QJsonObject r = s.value("recipient").toObject();
    // a natural person: the name before the bracket, at most 50 characters
    EXPECT_EQ(r.value("name").toString(), QStringLiteral("Ion Popescu Cel Foarte Lung Si Cu Multe Prenume Ad"));
    // The name as sent is also kept in pNumeDestinatarGdpr.
    EXPECT_EQ(dlg->pNumeDestinatarGdpr, r.value("name").toString());
    EXPECT_EQ(r.value("contactPerson").toString(), "Maria");
    EXPECT_EQ(r.value("phone").toString(), "0733 444 555");
    EXPECT_EQ(r.value("email").toString(), "i@example.ro");
    const QJsonObject a = r.value("address").toObject();
    EXPECT_EQ(a.value("county").toString(), "bucuresti");
    EXPECT_EQ(a.value("locality").toString(), "Bucuresti"); // the courier knows no sectors
    EXPECT_EQ(a.value("street").toString(), "Str. Lunga 4");
    // The whole address was typed into the street box, so the number and postal code go out empty.
    EXPECT_EQ(a.value("streetNo").toString(), "");
    EXPECT_EQ(a.value("zipCode").toString(), "");
    // One login and one write; nothing else is asked of the courier.
    EXPECT_EQ(fake->paths(), (QStringList{"POST /login", "POST /intern-awb"}));
}

TEST_F(FanDialogTest, ALegalPersonsNameIsSentAsTypedUpTo50Characters)
{
    makeDoc("AVZ_C", "FN-1", "FD-Firma SRL");
    oneDoc("AVZ_C", "FN-1");
    show();
    // Unlike a natural person's, a legal person's name keeps its bracket. The 23 typed characters
    // plus 40 x's make 63, and the first 50 are sent.
    const QString typed = QStringLiteral("FD-Firma SRL (Depozit) ") + QString(40, u'x');
    dlg->EditNumeDestinatar->setText(typed);
    dlg->ButtonScrieAwbApiSBClick();
    EXPECT_EQ(sentBody().value("shipments").toArray().at(0).toObject().value("recipient").toObject()
                  .value("name").toString(),
              typed.left(50));
}

// --- the reply

TEST_F(FanDialogTest, RepliesWithoutAnAwbNumberFailAndRecordNothing)
{
    makeDoc("AVZ_C", "FY-1", "FD-Firma SRL");
    oneDoc("AVZ_C", "FY-1");
    // A clear refusal gives a message built from the reply: Eroare= followed by the whole reply or
    // by its first response element, or the null-AWB text. A 2xx reply that cannot be read as the
    // courier's answer may hide an AWB and is reported as unknown.
    struct Case
    {
        QByteArray reply;
        QString message;
    } cases[] = {
        {R"({"status":"fail"})", R"(Eroare={"status":"fail"})"},
        {R"({"response":[{"errors":{"phone":"invalid"}}]})", R"(Eroare={"errors":{"phone":"invalid"}})"},
        {R"({"response":[{"awbNumber":null,"errors":"x"}]})", R"(Eroare, AWB este null, {"awbNumber":null,"errors":"x"})"},
        {R"({"response":[{"awbNumber":"null"}]})", R"(Eroare, AWB este null, {"awbNumber":"null"})"},
        // a success that does not read as the courier's answer may hide an AWB: unknown
        {"Mentenanta", {}},
        {R"({"response":[]})", {}},
        {R"({"response":[{"id":7}]})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // Marks work the previous case left as unknown as given up, so each case starts without an
        // earlier outcome pending.
        wqivtest::companySql("update lucru_extern set stare = 'renuntat' where stare = 'necunoscut'");
        show();
        fake->fail("/intern-awb", Fault::Custom, c.reply);
        const QString msg = failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); });
        if (c.message.isEmpty())
            EXPECT_TRUE(msg.contains("\nNu se stie daca Fan Courier a creat AWB-ul.")) << msg.toStdString();
        else
            EXPECT_EQ(msg, c.message);
        // After a failed or unknown reply, the dialog holds no AWB to record and lets the user
        // press again.
        EXPECT_FALSE(dlg->sending().hasPendingReply());
        EXPECT_TRUE(dlg->ButtonScrieAwbApiSB->isEnabled());
    }
    // Across all cases, nothing was recorded for the document.
    EXPECT_EQ(awbRows("FY-1"), "");
    EXPECT_EQ(marked("FY-1"), "");
}

// The login before the AWB request failed: no AWB was asked for, so the write failed (never
// "unknown"), and the next press sends without asking. A refused login (401, no token) says so.
TEST_F(FanDialogTest, AFailedLoginSendsNothingAndTheNextPressSendsWithoutAsking)
{
    // Captures boxes and confirmations; none is expected on the final press.
    ui::ScriptedDialogs seam;
    makeDoc("AVZ_C", "FQ-9", "FD-Firma SRL");
    oneDoc("AVZ_C", "FQ-9");
    const struct
    {
        const char *what;
        Fault fault;
    } cases[] = {{"500", Fault::Status500}, {"hang-up", Fault::HangUp}, {"401", Fault::Status401},
                 {"200 without a token", Fault::NoToken}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        show();
        fake->fail("/login", c.fault);
        const QString msg = failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); });
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_FALSE(msg.contains("Nu se stie")) << msg.toStdString();
        // The press's work item ends as failed, not as unknown.
        EXPECT_EQ(value("select stare from lucru_extern order by id desc limit 1"), "esuat");
        // The write request itself was never sent.
        EXPECT_EQ(awbRequests(), 0);
        EXPECT_FALSE(dlg->sending().hasPendingReply());
    }
    // Logins succeed again, so the next press logs in, sends and marks the line.
    fake->fail("/login", Fault::None);
    seam.clear();
    show();
    dlg->ButtonScrieAwbApiSBClick();
    EXPECT_TRUE(seam.confirmations().isEmpty()) << "nothing to check at the courier";
    EXPECT_EQ(awbRequests(), 1);
    EXPECT_FALSE(marked("FQ-9").isEmpty());
}

// --- recording

TEST_F(FanDialogTest, LinesThreeAndFiveTickedMarkOnlyThoseAndTheDialogClosesWithOk)
{
    makeDoc("AVZ_C", "FL-1", "FD-Firma SRL", 5);

    // the line picker: every line ticked, the user unticks 1, 2 and 4
    wAwbTrimite->paramDataDoc = kDate;
    wAwbTrimite->paramTipDoc = QStringLiteral("AVZ_C");
    wAwbTrimite->paramNrDoc = QStringLiteral("FL-1");
    wAwbTrimite->FormShow();
    EXPECT_TRUE(wAwbTrimite->Label1->text().startsWith(" Selectati pozitiile ce vor fi transportate pentru AVZ_C nr. FL-1 din "));
    data::Query *poz = dmAWB->dsAwbPoz;
    ASSERT_EQ(poz->recordCount(), 5);
    for (poz->first(); !poz->eof(); poz->next()) {
        EXPECT_TRUE(poz->fieldByName("selectat").asBoolean());
        if (QList<int>{1, 2, 4}.contains(poz->fieldByName("scv").asInteger())) {
            poz->edit();
            poz->fieldByName("selectat").setValue(false);
            poz->post();
        }
    }
    QStringList ticked;
    for (poz->first(); !poz->eof(); poz->next())
        if (poz->fieldByName("selectat").asBoolean())
            ticked << poz->fieldByName("scv").asString();
    ASSERT_EQ(ticked, (QStringList{"3", "5"}));

    // The ticked lines reach the dialog as 3, 5.
    oneDoc("AVZ_C", "FL-1", ticked.join(QStringLiteral(", ")));
    ui::ScriptedDialogs dialogs;
    // When the dialog is shown modally, the script presses the API writer and lets the dialog's
    // own result stand; a successful write closes it with OK.
    dialogs.onModal(QStringLiteral("wAwbFanCourierTrimite"), [](QDialog *d) {
        static_cast<TwAwbFanCourierTrimite *>(d)->ButtonScrieAwbApiSB->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -1;
    ui::showModal(dlg, [&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();

    const QString awb = value("select awb from awb where nr_doc = 'FL-1'");
    EXPECT_EQ(awbRows("FL-1"), awb + "/Standard/FD-Sediu/trimitere/true");
    EXPECT_EQ(marked("FL-1"), QStringLiteral("3:%1:Fan Courier 5:%1:Fan Courier").arg(awb));
    // The writer is disabled once the AWB is recorded, so the same window cannot send it again.
    EXPECT_FALSE(dlg->ButtonScrieAwbApiSB->isEnabled());

    // the lines left are the ones the picker offers next time; none left reads so
    wAwbTrimite->FormShow();
    // The picker next offers only the lines without an AWB; once every line is marked, its label
    // says there is nothing to ship.
    EXPECT_EQ(wqivtest::shown(poz, "scv"), (QStringList{"1", "2", "4"}));
    sql("update doc_poz set awb = 'x' where nr_doc = 'FL-1' and awb is null");
    wAwbTrimite->FormShow();
    EXPECT_TRUE(wAwbTrimite->Label1->text().startsWith("Nu sunt articole de transportat pentru documentul AVZ_C nr. FL-1 din "));
}

TEST_F(FanDialogTest, AFailedRecordingKeepsTheCreatedAwbAndTheNextPressOnlyRecords)
{
    makeDoc("AVZ_C", "FF-1", "FD-Firma SRL", 2);
    oneDoc("AVZ_C", "FF-1", QStringLiteral("1, 2"));
    show();
    // From now on the trigger fails the marking of the lines, which happens after the courier has
    // made the AWB.
    sql("insert into fd_test_blocare values (true)");

    ui::ScriptedDialogs dialogs;
    int presses = 0;
    dialogs.onModal(QStringLiteral("wAwbFanCourierTrimite"), [&](QDialog *d) {
        auto *f = static_cast<TwAwbFanCourierTrimite *>(d);
        f->ButtonScrieAwbApiSB->click(); // fails: the lines cannot be marked
        ++presses;
        EXPECT_TRUE(f->isVisible()) << "stays open";
        // Unblocks, then presses again in the same open dialog; this press only records the AWB
        // already made.
        sql("delete from fd_test_blocare");
        f->ButtonScrieAwbApiSB->click();
        ++presses;
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -1;
    ui::showModal(dlg, [&](int r) { result = r; });
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(result, ui::mrOk);

    // Exactly one error, from the first press, naming the AWB made and quoting the trigger's text.
    ASSERT_EQ(dialogs.errors().size(), 1);
    const QString awb = value("select awb from awb where nr_doc = 'FF-1'");
    EXPECT_TRUE(dialogs.errors()[0].startsWith(
        QStringLiteral("AWB-ul %1 a fost creat la Fan Courier, dar nu a fost inregistrat: ").arg(awb)))
        << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(dialogs.errors()[0].contains("Liniile documentului sunt blocate"));
    // One creating request and one AWB at the fake: the second press did not ask the courier
    // again.
    EXPECT_EQ(awbRequests(), 1) << "one AWB at the courier";
    EXPECT_EQ(fake->awbs().size(), 1);
    EXPECT_EQ(marked("FF-1"), QStringLiteral("1:%1:Fan Courier 2:%1:Fan Courier").arg(awb));
    EXPECT_EQ(value("select count(*) from awb where nr_doc = 'FF-1'"), "1");
}

TEST_F(FanDialogTest, AFailedRecordingLeavesNeitherTheAwbRowNorAMarkAndShowingAgainOnlyRecords)
{
    ui::ScriptedDialogs seam;
    makeDoc("AVZ_C", "FF-2", "FD-Firma SRL", 1);
    oneDoc("AVZ_C", "FF-2");
    show();
    sql("insert into fd_test_blocare values (true)");
    // Called directly, the press raises. The dialog keeps the courier's reply pending with its AWB
    // number, and the message names it.
    const QString msg = failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); });
    ASSERT_TRUE(dlg->sending().hasPendingReply());
    const QString awb = dlg->sending().pendingAwb();
    EXPECT_TRUE(msg.contains(awb));
    // The awb row and the line marks are written in one transaction, so the failed marking leaves
    // neither behind.
    EXPECT_EQ(value("select count(*) from awb where nr_doc = 'FF-2'"), "0") << "one transaction";
    EXPECT_TRUE(dlg->ButtonScrieAwbApiSB->isEnabled());

    // a second failing press does not ask the courier again either; the user may discard the
    // AWB then, and keeps it by answering No
    const QString again = failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); });
    EXPECT_TRUE(again.startsWith("AWB-ul " + awb + " a fost creat la Fan Courier, dar nu a fost inregistrat: "))
        << again.toStdString();
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].contains("Renuntati la AWB-ul " + awb + "?"));
    // Neither failing press sent a second creating request.
    EXPECT_EQ(awbRequests(), 1);

    // shown again (the window closed and opened): the user is told, and the press only records
    sql("delete from fd_test_blocare");
    seam.clear();
    show();
    // The pending reply is held by the dialog object, and show() does not drop it.
    EXPECT_TRUE(dlg->sending().hasPendingReply());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].startsWith("Fan Courier a acceptat deja AWB-ul " + awb)) << seam.messages()[0].toStdString();
    dlg->ButtonScrieAwbApiSBClick();
    EXPECT_EQ(awbRequests(), 1);
    EXPECT_EQ(marked("FF-2"), QStringLiteral("1:%1:Fan Courier").arg(awb));
    EXPECT_FALSE(dlg->ButtonScrieAwbApiSB->isEnabled());
}

// Another user's AWB for the same lines, between showing and writing: neither a second AWB
// at the courier nor an overwritten mark.
TEST_F(FanDialogTest, LinesAnotherAwbTookMeanwhileAreNeitherSentNorOverwritten)
{
    // Three situations: a line taken before sending, a line taken after the courier made the AWB,
    // and a line marked in another session's uncommitted transaction.
    ui::ScriptedDialogs seam; // a kept AWB that cannot be recorded asks whether to discard it: No
    makeDoc("AVZ_C", "FT-1", "FD-Firma SRL", 2);
    oneDoc("AVZ_C", "FT-1", QStringLiteral("1, 2"));
    show();
    // failureOf returns the raised text, or an empty string on success.
    const auto press = [&] { dlg->ButtonScrieAwbApiSBClick(); };

    sql("update doc_poz set awb = 'ALT-1', firma_curier = 'Fan Courier' where nr_doc = 'FT-1' and scv = 2");
    EXPECT_EQ(failureOf(press),
              "Pozitiile 2 (ALT-1) au primit intre timp AWB. Inchideti fereastra si alegeti din nou pozitiile.");
    EXPECT_EQ(awbRequests(), 0);

    // taken after the courier created the AWB, before it was recorded
    sql("update doc_poz set awb = null, firma_curier = null where nr_doc = 'FT-1'");
    // With the marks cleared, the courier succeeds while the recording fails, which leaves a
    // pending AWB.
    sql("insert into fd_test_blocare values (true)");
    EXPECT_FALSE(failureOf(press).isEmpty());
    ASSERT_TRUE(dlg->sending().hasPendingReply());
    sql("delete from fd_test_blocare");
    sql("update doc_poz set awb = 'ALT-2', firma_curier = 'Fan Courier' where nr_doc = 'FT-1' and scv = 1");
    const QString made = dlg->sending().pendingAwb();
    seam.clear();
    EXPECT_EQ(failureOf(press), "");
    // the AWB goes on the line still as the courier was told, and the user reads which did not
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].startsWith("AWB-ul " + made + " de la Fan Courier a fost inregistrat doar pe "
                                              "pozitiile ramase"))
        << seam.messages()[0].toStdString();
    EXPECT_TRUE(seam.messages()[0].contains("Documentul AVZ_C nr. FT-1: pozitia 1 (FD-Art x 1) are AWB-ul ALT-2 "
                                            "(Fan Courier)."))
        << seam.messages()[0].toStdString();
    EXPECT_EQ(awbRequests(), 1);
    EXPECT_EQ(marked("FT-1"), "1:ALT-2:Fan Courier 2:" + made + ":Fan Courier");

    // a marking still in another session's open transaction is waited for, then seen
    sql("select o_awb_sterge('" + made + "', 'Fan Courier')");
    sql("update doc_poz set awb = null, firma_curier = null where nr_doc = 'FT-1'");
    show();
    auto &dbs = wqivtest::TestDatabases::instance();
    PGconn *other = dbs.newSession(dbs.companyDb());
    PGresult *marking = PQexec(other, "begin; update doc_poz set awb = 'ALT-3', firma_curier = 'Fan Courier'"
                                      " where nr_doc = 'FT-1' and scv = 1");
    ASSERT_EQ(PQresultStatus(marking), PGRES_COMMAND_OK) << PQresultErrorMessage(marking);
    EXPECT_STREQ(PQcmdTuples(marking), "1");
    PQclear(marking);
    // The commit arrives 400 ms later from another thread. Meanwhile the press waits on the row
    // lock, then sees ALT-3 and refuses without a new courier request.
    std::thread commitLater([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PQclear(PQexec(other, "commit"));
    });
    const QString waited = failureOf(press);
    // Joined before PQfinish, so the session is not closed while the thread may still use it.
    commitLater.join();
    PQfinish(other);
    EXPECT_TRUE(waited.contains("Pozitiile 1 (ALT-3) au primit intre timp AWB")) << waited.toStdString();
    EXPECT_EQ(awbRequests(), 1);
    EXPECT_EQ(marked("FT-1"), "1:ALT-3:Fan Courier");
}

// The lines picked for a one-document AWB are pinned as they were when their weight and cash on
// delivery were added up: a line deleted and another added under its number is not one of them.
TEST_F(FanDialogTest, PickedLinesAreKnownByWhatTheyWereNotByTheirNumber)
{
    ui::ScriptedDialogs seam;
    makeDoc("AVZ_C", "FLN-1", "FD-Firma SRL", 2);
    // Does what the browser does: the picker shows the lines, liniiBifate reads the ticked ones,
    // and both their numbers and their pinned contents (scv, article, quantity and semn) go to the
    // dialog before it is shown.
    const auto pick = [&] {
        // as the documents browser hands the picker's ticked lines to the dialog
        wAwbTrimite->paramDataDoc = kDate;
        wAwbTrimite->paramTipDoc = QStringLiteral("AVZ_C");
        wAwbTrimite->paramNrDoc = QStringLiteral("FLN-1");
        wAwbTrimite->FormShow();
        const awb::LiniiBifate alese = awb::liniiBifate(dmAWB->dsAwbPoz);
        oneDoc("AVZ_C", "FLN-1", alese.secvente());
        dlg->paramUnDocCuScv = TdmAWB::docLinesList({kDate, "AVZ_C", "FLN-1"}, alese.linii);
        show();
    };
    // Deletes a line and inserts another under the same number with a different quantity, so only
    // its content tells them apart.
    const auto replace = [](int scv, int cant) {
        sql(QStringLiteral("delete from doc_poz where nr_doc = 'FLN-1' and scv = %1;"
                           "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva)"
                           " values ('2025-06-02', 'AVZ_C', 'FLN-1', %1, 'FD-Art', %2, 10, 19)")
                .arg(scv)
                .arg(cant));
    };
    const auto press = [&] { return failureOf([&] { dlg->ButtonScrieAwbApiSBClick(); }); };

    pick();
    EXPECT_TRUE(dlg->paramUnDocCuScv.contains(R"("scv":"2","art":"FD-Art","cant":"2","semn":")"))
        << dlg->paramUnDocCuScv.toStdString();
    replace(2, 50);
    EXPECT_EQ(press(), "Documentul AVZ_C nr. FLN-1: pozitia 2 era FD-Art x 2, acum este FD-Art x 50.\n"
                       "Nu s-a trimis nimic: documentul s-a schimbat de cand s-a deschis fereastra; redeschideti.");
    EXPECT_EQ(awbRequests(), 0);

    // picked again; the AWB made, its recording failed; line 1 replaced before the next press
    pick();
    sql("insert into fd_test_blocare values (true)");
    EXPECT_FALSE(press().isEmpty());
    sql("delete from fd_test_blocare");
    ASSERT_TRUE(dlg->sending().hasPendingReply());
    const QString made = dlg->sending().pendingAwb();
    replace(1, 7);
    seam.clear();
    EXPECT_EQ(press(), "");
    EXPECT_EQ(awbRequests(), 1);
    EXPECT_EQ(marked("FLN-1"), "2:" + made + ":Fan Courier");
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].contains("Documentul AVZ_C nr. FLN-1: pozitia 1 era FD-Art x 1, acum este FD-Art x 7."))
        << seam.messages()[0].toStdString();
}

TEST_F(FanDialogTest, SeveralDocumentsAreRecordedByTheServerFunction)
{
    // Several documents of one partner. The current document is a FactCI, so the service is Cont
    // Colector, and one AWB marks every line of both documents.
    makeDoc("AVZ_C", "FM-1", "FD-Firma SRL", 2);
    makeDoc("FactCI", "FM-2", "FD-Firma SRL", 1);
    dlg->paramMultiDoc = true;
    dlg->paramDocumente = TdmAWB::docKeyList({{kDate, "AVZ_C", "FM-1"}, {kDate, "FactCI", "FM-2"}});
    dlg->paramDataDoc = kDate;
    dlg->paramTipDoc = QStringLiteral("FactCI");
    dlg->paramNrDoc = QStringLiteral("FM-2");
    dlg->paramSecvente.clear();
    dlg->paramNrDocBaza.clear();
    dlg->paramGreutateTotala = 4.5;
    dlg->paramRamburs = 47.6;
    dlg->paramModLivrareMarfaDoc.clear();
    show();
    EXPECT_EQ(dlg->ComboBoxTipServiciu->currentText(), "Cont Colector");
    dlg->ButtonScrieAwbApiSBClick();
    // The AWB number is read through FM-2 and checked in FM-1's row and in both documents' marks.
    const QString awb = value("select awb from awb where nr_doc = 'FM-2'");
    EXPECT_EQ(awbRows("FM-1"), awb + "/Cont Colector/FD-Sediu/trimitere/true");
    EXPECT_EQ(marked("FM-1"), QStringLiteral("1:%1:Fan Courier 2:%1:Fan Courier").arg(awb));
    EXPECT_EQ(marked("FM-2"), QStringLiteral("1:%1:Fan Courier").arg(awb));
}

// --- pick lists

TEST_F(FanDialogTest, PickListsCopyTheirRowOnlyOnOk)
{
    makeDoc("AVZ_C", "FQ-1", "FD-Firma SRL");
    oneDoc("AVZ_C", "FQ-1");
    show();
    ui::ScriptedDialogs dialogs;
    // The answer the locality list's script returns; it is switched to Cancel for the second pick.
    int answer = ui::mrOk;
    // a locality picked from either box fills both
    dialogs.onModal(QStringLiteral("wLocalitatiFan"), [&](QDialog *) {
        // Localities come from the reference database, sorted by name.
        EXPECT_EQ(wqivtest::shown(wLocalitatiFan->dsLocalitatiFan, "localitate"),
                  (QStringList{"Bucuresti", "Cluj-Napoca", "Pitesti"}));
        wLocalitatiFan->dsLocalitatiFan->locate(QStringList{"localitate"}, QVariantList{"Pitesti"});
        return answer;
    });
    dlg->EllipsesEditButton2Click();
    EXPECT_EQ(dlg->EditJudet->text() + "/" + dlg->EditLocalitate->text(), "Arges/Pitesti");
    // Cancel leaves the typed county untouched.
    answer = ui::mrCancel;
    dlg->EditJudet->setText(QStringLiteral("Cluj"));
    dlg->EllipsesEditButton1Click();
    EXPECT_EQ(dlg->EditJudet->text(), "Cluj");

    // the user's forbidden accounts are not offered
    dialogs.onModal(QStringLiteral("wEuBanca"), [&](QDialog *) {
        // Banca Interzisa is forbidden for the tester and is missing; Banca B is forbidden only
        // for another emitter and is listed. The list is sorted by name.
        EXPECT_EQ(wqivtest::shown(wEuBanca->dsEuBanca, "banca"), (QStringList{"Banca A", "Banca B", "Banca Z"}));
        wEuBanca->dsEuBanca->locate(QStringList{"banca"}, QVariantList{"Banca B"});
        return ui::mrOk;
    });
    dlg->EllipsesEditButton3Click();
    EXPECT_EQ(dlg->EditBanca->text() + "/" + dlg->EditIBAN->text(), "Banca B/RO00BBBB0000000000000001");

    // the payer goes into the box whose button was pressed
    dialogs.onModal(QStringLiteral("wTipPlata"), [&](QDialog *) {
        wTipPlata->dsTipPlata->locate(QStringList{"tip_plata"}, QVariantList{"Destinatar"});
        return ui::mrOk;
    });
    dlg->EllipsesEditButton5Click();
    // Button 5 fills only the second payer box; the first keeps Expeditor.
    EXPECT_EQ(dlg->EditPlataExp->text() + "/" + dlg->EditPlataTranspRambursLa->text(), "Expeditor/Destinatar");

    // remarks are appended after "; "
    dialogs.onModal(QStringLiteral("wObservatii"), [&](QDialog *) {
        wObservatii->dsObservatii->locate(QStringList{"observatie"}, QVariantList{"Fragil"});
        return ui::mrOk;
    });
    dlg->EditObservatii->setText(QStringLiteral("AVZ"));
    dlg->EllipsesEditButton6Click();
    // Picking twice appends twice: duplicates are not skipped.
    dlg->EllipsesEditButton6Click();
    EXPECT_EQ(dlg->EditObservatii->text(), "AVZ; Fragil; Fragil");
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(FanDialogTest, TheFilterOfAListNotYetOpenAsksForTheSearch)
{
    // With the list's dataset closed, the filter button refuses and asks for a search first.
    wLocalitatiFan->dsLocalitatiFan->close();
    EXPECT_EQ(failureOf([] { wLocalitatiFan->ButtonFilterClick(); }), "Apasati butonul \"Cauta\"");
    wEuBanca->dsEuBanca->close();
    EXPECT_EQ(failureOf([] { wEuBanca->ButtonFilterClick(); }), "Apasati butonul \"Cauta\"");
}

// The lists are shown modally; the filter window they open must still take the user's input.
TEST_F(FanDialogTest, TheFilterWindowOfAModalListIsNotBlockedByIt)
{
    // Tracks, through an application-wide event filter, whether the filter window is blocked by a
    // modal window. Returning false lets every event through.
    struct BlockWatch : QObject
    {
        bool blocked = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o == mFilterDs && e->type() == QEvent::WindowBlocked)
                blocked = true;
            else if (o == mFilterDs && e->type() == QEvent::WindowUnblocked)
                blocked = false;
            return false;
        }
    };
    for (FilteredListPicker *list : {static_cast<FilteredListPicker *>(wLocalitatiFan),
                                     static_cast<FilteredListPicker *>(wEuBanca)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        BlockWatch watch;
        qApp->installEventFilter(&watch);
        bool filterShown = false;
        // Starts true, so a timer that never fired fails the test.
        bool blockedWhileFiltering = true;
        // The zero timer runs inside the modal loop that execModal starts. It opens the filter,
        // records its state, hides it and ends the list with Cancel so that execModal returns.
        QTimer::singleShot(0, list, [&] {
            list->ButtonFilter->click();
            filterShown = mFilterDs && mFilterDs->isVisible();
            blockedWhileFiltering = watch.blocked;
            if (mFilterDs)
                mFilterDs->hide();
            list->done(ui::mrCancel);
        });
        ui::execModal(list);
        // Removed before watch goes out of scope.
        qApp->removeEventFilter(&watch);
        EXPECT_TRUE(filterShown);
        EXPECT_FALSE(blockedWhileFiltering);
    }
}

// --- the hidden writers

TEST_F(FanDialogTest, HiddenCsvWriterUploadsTheLineAndReadsTheCouriersAnswer)
{
    makeDoc("AVZ_C", "FH-1", "FD-Firma SRL", 1);
    oneDoc("AVZ_C", "FH-1");
    show();
    dlg->EditFax->setText(QStringLiteral("0219999999"));
    dlg->EditJudet->setText(QStringLiteral("Bucuresti"));
    dlg->EditLocalitate->setText(QStringLiteral("Sector 2"));
    // The CSV writer uploads one line to the import script and makes no login.
    dlg->ButtonScrieAwbClick();

    ASSERT_EQ(fake->csvLines().size(), 1);
    const QStringList f = fake->csvLines()[0];
    EXPECT_EQ(f.value(0), "Standard");
    EXPECT_EQ(f.value(4), "1");    // parcels
    EXPECT_EQ(f.value(5), "3");    // weight
    EXPECT_EQ(f.value(13), "FD-Firma SRL "); // a legal person's name as typed
    EXPECT_EQ(f.value(16), "0219999999");    // the fax travels here
    // Sector 2 in Bucuresti is sent with Bucuresti as the locality, as in the API request.
    EXPECT_EQ(f.value(18) + "/" + f.value(19), "Bucuresti/Bucuresti");
    EXPECT_FALSE(dlg->pAWBnr.isEmpty());
    // The tariff is read from the fake's answer line together with the AWB number.
    EXPECT_EQ(dlg->pAWBtarif, "18.45");
    EXPECT_EQ(awbRows("FH-1"), dlg->pAWBnr + "/Standard/FD-Sediu/trimitere/true");
    EXPECT_EQ(fake->paths(), QStringList{"POST /import_awb_integrat.php"});

    // the line travels with that AWB now: a second press (this window's, or another's opened
    // before) is refused before the courier is asked
    const int requests = int(fake->csvLines().size());
    const QString awbNr = dlg->pAWBnr;
    show();
    // The refusal lists the lines that already carry the AWB and sends nothing.
    EXPECT_EQ(failureOf([&] { dlg->ButtonScrieAwbClick(); }),
              "Documentul AVZ_C nr. FH-1 are deja AWB-ul " + awbNr +
                  " (Fan Courier) (pozitiile 1).\nNu s-a trimis nimic. Inchideti fereastra si alegeti din nou "
                  "documentele.");
    EXPECT_EQ(fake->csvLines().size(), requests);

    // the courier's own refusal of the line, the AWB deleted
    wqivtest::companySql("select o_awb_sterge('" + awbNr + "', 'Fan Courier')");
    show();
    dlg->EditTelefonDestinatar->clear();
    EXPECT_EQ(failureOf([&] { dlg->ButtonScrieAwbClick(); }), "Mesaj FanCourier (scriereAWB): Telefon destinatar lipsa");
}

// The hidden writers decide as every creating request does: a server error that may come after
// the AWB was made, or a success that does not read, is unknown and the next press asks before
// anything is sent again; a refusal sends again without asking; an AWB named on any line of the
// import's answer is recorded.
TEST_F(FanDialogTest, HiddenWritersTellRefusalsFromUnknownOutcomesAndReadEveryLineOfTheImport)
{
    // Made records the AWB; Refused lets the next press send without a question; Unknown makes the
    // next press ask first.
    enum Outcome { Refused, Unknown, Made };
    struct Case
    {
        const char *what;
        bool csv; // the CSV upload, else the second API client
        Fault fault;
        QByteArray body;
        Outcome outcome;
        QString said; // the start of the message, or the AWB recorded
    };
    const QString unknown = QStringLiteral("Nu se stie daca Fan Courier a creat AWB-ul.");
    // CSV answer lines read as index and status, then the AWB and tariff for status 1 or a message
    // for status 0, quoted or not, and ended by CR, LF or CRLF. One AWB on any line is recorded;
    // two AWBs, none, or an unused status is unknown. A 5xx is unknown except 501 and 503, which
    // refuse like 400, and a redirect is unknown whatever its page says.
    const Case cases[] = {
        {"csv: line read and made, no number", true, Fault::Custom, "1,1,,18.45", Unknown,
         "FAN Courier a raspuns fara numarul AWB, intr-o forma care nu poate fi citita: 1,1,,18.45"},
        {"csv: a page", true, Fault::NotJson, {}, Unknown, "FAN Courier a raspuns fara numarul AWB"},
        {"csv: nothing", true, Fault::Custom, "", Unknown, "FAN Courier a raspuns fara numarul AWB"},
        {"csv: a status the import does not use", true, Fault::Custom, "1,7,ceva", Unknown,
         "FAN Courier a raspuns fara numarul AWB"},
        {"csv: 500", true, Fault::Status500, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 500"},
        {"csv: 502", true, Fault::Status502, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 502"},
        {"csv: 504", true, Fault::Status504, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 504"},
        // a proxy's or gateway's status, known or not, may come after the request was passed on
        {"csv: 520", true, Fault::Status, "520", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 520)"},
        {"csv: 524", true, Fault::Status, "524", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 524)"},
        {"csv: 598", true, Fault::Status, "598", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 598)"},
        {"csv: 599", true, Fault::Status, "599", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 599)"},
        {"csv: 503", true, Fault::Status503, {}, Refused, {}},
        {"csv: 501", true, Fault::Status, "501", Refused, "HTTP 501"},
        {"csv: 400", true, Fault::Status400, {}, Refused, {}},
        {"csv: every line refused", true, Fault::Custom, "1,0,Fisier invalid\r\n2,0,Telefon lipsa", Refused,
         "Mesaj FanCourier (scriereAWB): Fisier invalid; Telefon lipsa"},
        {"csv: the account refused", true, Fault::Custom, "Autentificare esuata", Refused, "Autentificare esuata"},
        {"csv: one line refused, the next made", true, Fault::Custom, "1,0,Antet ignorat\r\n2,1,300000077,18.45\r\n",
         Made, "300000077"},
        {"csv: the first line made, the next refused", true, Fault::Custom, "1,1,\"300000078\",9\n2,0,Linie goala",
         Made, "300000078"},
        {"csv: quoted fields, spaces after the commas", true, Fault::Custom,
         "\"1\", \"1\", \"300000081\", \"9,50\"\r\n", Made, "300000081"},
        {"csv: a refusal whose quoted message holds a comma", true, Fault::Custom,
         "1,0,\"Localitate invalida, verificati judetul\"", Refused,
         "Mesaj FanCourier (scriereAWB): Localitate invalida, verificati judetul"},
        {"csv: two AWBs for one shipment", true, Fault::Custom, "1,1,300000079,9\n2,1,300000080,9", Unknown,
         "FAN Courier a raspuns cu mai multe AWB-uri (300000079, 300000080)"},
        // a lone CR ends a line as LF and CRLF do
        {"csv: two AWBs, lines ended by CR", true, Fault::Custom, "1,1,2150000000123,23.45\r2,1,2150000000124,10\r",
         Unknown, "FAN Courier a raspuns cu mai multe AWB-uri (2150000000123, 2150000000124)"},
        {"csv: a refused line then a made one, ended by CR", true, Fault::Custom,
         "1,0,Antet ignorat\r2,1,300000082,18.45\r", Made, "300000082"},
        {"csv: every line refused, ended by CR", true, Fault::Custom, "1,0,Fisier invalid\r2,0,Telefon lipsa\r",
         Refused, "Mesaj FanCourier (scriereAWB): Fisier invalid; Telefon lipsa"},
        {"v2: 500", false, Fault::Status500, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 500"},
        {"v2: 502", false, Fault::Status502, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 502"},
        {"v2: 504", false, Fault::Status504, {}, Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 504"},
        {"v2: 520", false, Fault::Status, "520", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 520)"},
        {"v2: 599", false, Fault::Status, "599", Unknown, "Fan Courier a raspuns cu o eroare a serverului (HTTP 599)"},
        // a redirect the client does not follow says nothing of what was done either
        {"v2: 303", false, Fault::Status, "303", Unknown,
         "Fan Courier a raspuns cu un cod (HTTP 303) care nu spune daca cererea a fost indeplinita."},
        {"v2: 302", false, Fault::Status, "302", Unknown,
         "Fan Courier a raspuns cu un cod (HTTP 302) care nu spune daca cererea a fost indeplinita."},
        {"csv: 303", true, Fault::Status, "303", Unknown,
         "Fan Courier a raspuns cu un cod (HTTP 303) care nu spune daca cererea a fost indeplinita."},
        // a redirect's page is no answer of the import, whatever it reads as
        {"csv: 303 whose page reads as a refusal", true, Fault::Status, "303 1,0,Fisier invalid", Unknown,
         "Fan Courier a raspuns cu un cod (HTTP 303) care nu spune daca cererea a fost indeplinita."},
        {"csv: 302 whose page reads as an AWB", true, Fault::Status, "302 1,1,300000083,9", Unknown,
         "Fan Courier a raspuns cu un cod (HTTP 302) care nu spune daca cererea a fost indeplinita."},
        {"v2: 503", false, Fault::Status503, {}, Refused, {}},
        {"v2: 501", false, Fault::Status, "501", Refused, {}},
        {"v2: 400", false, Fault::Status400, {}, Refused, "StatusCode = 400, content = {"},
        {"v2: a page", false, Fault::NotJson, {}, Unknown, "FAN Courier a raspuns fara numarul AWB"},
        {"v2: made", false, Fault::Custom, R"({"response":[{"errors":null,"awbNumber":"2000000099"}]})", Made,
         "2000000099"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case, so the marks and rows of earlier cases cannot match.
        const QString nr = QStringLiteral("FHW-%1").arg(++n);
        makeDoc("AVZ_C", nr, "FD-Firma SRL", 1);
        oneDoc("AVZ_C", nr);
        show();
        const QByteArray path = c.csv ? "/import_awb_integrat.php" : "/intern-awb";
        const QString creating = c.csv ? QStringLiteral("POST /import_awb_integrat.php") : QStringLiteral("POST /intern-awb");
        const auto press = [&] { c.csv ? dlg->ButtonScrieAwbClick() : dlg->ButtonScrieAwbV2Click(); };
        ui::ScriptedDialogs seam; // every question answered No
        const int before = fake->count(creating);
        // The fault applies to the first press only. It is cleared right after, so any second
        // press meets the fake's normal answer.
        fake->fail(path, c.fault, c.body);
        const QString msg = failureOf(press);
        fake->fail(path, Fault::None);
        // Each first press sends exactly one creating request, whatever the outcome.
        EXPECT_EQ(fake->count(creating), before + 1);
        switch (c.outcome) {
        case Made:
            EXPECT_EQ(msg, "");
            EXPECT_EQ(marked(nr), "1:" + c.said + ":Fan Courier");
            EXPECT_EQ(awbRows(nr), c.said + "/Standard/FD-Sediu/trimitere/true");
            break;
        case Refused:
            EXPECT_TRUE(msg.startsWith(c.said)) << msg.toStdString();
            EXPECT_FALSE(msg.contains("Nu se stie")) << msg.toStdString();
            // nothing made: the next press sends without asking
            EXPECT_EQ(failureOf(press), "");
            EXPECT_TRUE(seam.confirmations().isEmpty());
            // The second creating request was sent, and its AWB marked the line.
            EXPECT_EQ(fake->count(creating), before + 2);
            EXPECT_FALSE(marked(nr).isEmpty());
            break;
        case Unknown:
            EXPECT_TRUE(msg.startsWith(c.said)) << msg.toStdString();
            EXPECT_TRUE(msg.endsWith(unknown + " Verificati la Fan Courier inainte de a trimite din nou."))
                << msg.toStdString();
            // the next press asks first; No sends nothing
            EXPECT_EQ(failureOf(press), "Nu s-a trimis nimic catre Fan Courier.");
            ASSERT_EQ(seam.confirmations().size(), 1);
            EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Fan Courier?")) << seam.confirmations()[0].toStdString();
            // After the No there is no second creating request and no mark.
            EXPECT_EQ(fake->count(creating), before + 1);
            EXPECT_EQ(marked(nr), "");
            break;
        }
    }
}

TEST_F(FanDialogTest, HiddenSecondClientLogsInByFormAndWrites)
{
    // The second API client logs in with a multipart form and writes with that login's Bearer
    // token; the AWB is then recorded.
    makeDoc("AVZ_C", "FV-1", "FD-Firma SRL", 1);
    oneDoc("AVZ_C", "FV-1");
    show();
    dlg->ButtonScrieAwbV2Click();
    EXPECT_EQ(fake->paths(), (QStringList{"POST /login", "POST /intern-awb"}));
    // a multipart form, "username" then "password" (the fake refuses any other login)
    EXPECT_TRUE(fake->requests()[0].header("Content-Type").startsWith("multipart/form-data"));
    EXPECT_EQ(fake->requests()[1].header("Authorization"), "Bearer " + fake->issuedTokens().value(0).toUtf8());
    EXPECT_FALSE(value("select awb from awb where nr_doc = 'FV-1'").isEmpty());
}

TEST_F(FanDialogTest, HiddenDatabaseWriterStaysOpenOnError)
{
    // The database writer reports an error box, the dialog's result is Cancel, and nothing reaches
    // the fake.
    makeDoc("AVZ_C", "FW-1", "FD-Firma SRL", 1);
    oneDoc("AVZ_C", "FW-1");
    ui::ScriptedDialogs dialogs;
    dialogs.onModal(QStringLiteral("wAwbFanCourierTrimite"), [](QDialog *d) {
        static_cast<TwAwbFanCourierTrimite *>(d)->ButtonScrieAwbV2Http->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -1;
    ui::showModal(dlg, [&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrCancel);
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith("Eroare : Emiterea AWB Fan Courier din baza de date nu este disponibila"))
        << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(fake->requests().isEmpty());
}

} // namespace
