// The Sameday shipment dialog against the fake Sameday service, the test company database and
// the reference database's Sameday localities.

#include "database/OutsideWork.h"
#include "screens/couriers/AwbDialogSupport.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "DpdTestSupport.h"
#include "LostCommitAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace dpdtest;
using wqivtest::failureOf;

namespace {

// Drives the SameDay shipment dialog's write path against the fake courier service. Each test
// inserts accounts and documents through the fixture helpers, opens the dialog with show(),
// presses the write button, and then checks the requests the fake received, the fields of the last
// one, the newest lucru_extern state and the AWB rows recorded. The class helpers parse the last
// multipart request into "name=value" strings in sent order, pick one field out of them, and
// choose a locality row the way a user does. failureOf gives the message a press ends with, which
// is empty when a write succeeds. The cases cover field order, parcel weight rounding, the order
// of the input checks, how each reply is classed (refused, failed or unknown), lost commit
// answers, a failed recording and the locality filters.
class SamedayDialogTest : public ShipmentDialogTest
{
protected:
    TwAwbSamedayTrimite *dlg() { return wAwbSamedayTrimite; }

    // paramNrDocBaza is appended after each document in the observation field. For example, F1
    // gives "... /nr.Cmd_C CCF1, C77".
    void show(const QString &docs, double weight = 10, double ramburs = 250.4)
    {
        dlg()->paramDocumente = docs;
        dlg()->paramGreutateTotala = weight;
        dlg()->paramRamburs = ramburs;
        dlg()->paramNrDocBaza = QStringLiteral(", C77");
        dlg()->FormShow();
    }
    // The form fields of the last shipment request, "name=value" in the order sent.
    QStringList lastForm() const
    {
        // This is the last request of any path, so it is the shipment request only when the press
        // got past the login.
        const nettest::FakeRequest r = fake->requests().last();
        QStringList out;
        for (const wqivtest::FormPart &p : wqivtest::parseMultipart(r.header("Content-Type"), r.body))
            out << QString::fromUtf8(p.name + '=' + p.data);
        return out;
    }
    // Returns the first match. "<absent>" lets a test tell a field that was not sent, such as
    // companyName for a natural person, from one sent empty.
    static QString field(const QStringList &form, const QString &name)
    {
        for (const QString &f : form)
            if (f.startsWith(name + u'='))
                return f.mid(name.size() + 1);
        return QStringLiteral("<absent>");
    }
    static QStringList parcelWeights(const QStringList &form)
    {
        QStringList out;
        for (const QString &f : form)
            if (f.startsWith(QStringLiteral("parcels[")))
                out << f;
        return out;
    }
    // The locality the list spells, chosen as the user does.
    void chooseCity(const QString &filter, int row = 1)
    {
        dlg()->EditFilterLocalit->setText(filter);
        dlg()->EditFilterLocalitChangeTracking();
        dlg()->dsLocalitateSmd->setRecNo(row);
        dlg()->ButtonLocalitSelectClick();
    }
};

TEST_F(SamedayDialogTest, TheLocalityListIsKeptButNoSessionStaysOnTheReferenceServer)
{
    accounts();
    doc("FactCI", "F1", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    show(keys({"FactCI F1"}));
    // The list is still held after the show, but the session used to load it must be gone from the
    // reference database.
    EXPECT_GT(dlg()->dsLocalitateSmd->recordCount(), 1);
    EXPECT_EQ(referenceSessions().toStdString(), "0");
}

TEST_F(SamedayDialogTest, ALegalPersonsShipmentSendsEveryFieldInOrderWithTheTokenAndIsRecorded)
{
    accounts();
    doc("FactCI", "F1", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    doc("FactCI", "F2", "D-Client SRL");
    show(keys({"FactCI F1", "FactCI F2"}), 10, 250.4);
    EXPECT_EQ(dlg()->LabelTipDestinatar->text(), "Persoana juridica");
    EXPECT_EQ(dlg()->dsFirmaServiciiWeb->fieldByName("client_den").asString(), "Sediu")
        << "the account of the source warehouse's work point comes first";
    // "Colet mare" is sent as packageType=2. Three parcels of the 10 kg total give 3.33 each.
    // Pickup point 7001 and contact 501 come from the 'Sediu' account, and county 13 and city 30
    // come from Cluj-Napoca's row.
    dlg()->ComboEditTipPachet->setCurrentText("Colet mare");
    dlg()->NumberBoxNrColete->setNumberText("3");
    dlg()->ButtonScrieAwbClick();

    // The login comes immediately before the shipment, and the shipment carries the token from
    // that login.
    EXPECT_EQ(fake->paths().mid(fake->paths().size() - 2),
              (QStringList{"POST /api/authenticate", "POST /api/awb"}));
    EXPECT_EQ(fake->requests().last().header("X-AUTH-TOKEN"), fake->tokens().last().toUtf8());
    EXPECT_EQ(lastForm(),
              (QStringList{"pickupPoint=7001", "contactPerson=501", "packageType=2", "packageNumber=3",
                           "packageWeight=10", "service=7", "awbPayment=1", "cashOnDelivery=250.40",
                           "insuredValue=0.00", "thirdPartyPickup=0", "awbRecipient[personType]=1",
                           "awbRecipient[companyName]=D-Client SRL ", "awbRecipient[name]=Ana Pop",
                           "awbRecipient[phoneNumber]=0722 111 222", "awbRecipient[county]=13",
                           "awbRecipient[city]=30", "awbRecipient[address]=Str. Gării 7 scara B & C",
                           "observation=FactCI nr.F1 din 02.03.2026 /nr.Cmd_C CCF1, C77, "
                           "FactCI nr.F2 din 02.03.2026 /nr.Cmd_C CCF2, C77",
                           "parcels[0][weight]=3.33", "parcels[1][weight]=3.33", "parcels[2][weight]=3.33"}));
    // Both documents share the one AWB, each with its 2 lines. The parcel numbers are the AWB
    // followed by 001 to 003.
    EXPECT_EQ(recorded(), "F1:1SDA100001|SameDay|24H|Sediu|2,F2:1SDA100001|SameDay|24H|Sediu|2");
    EXPECT_EQ(wqivtest::companyValue("select string_agg(nr_colet, ',' order by nr_colet) from awb_colete"),
              "1SDA100001001,1SDA100001002,1SDA100001003");
}

TEST_F(SamedayDialogTest, ANaturalPersonIsSentByNameAloneAndTheChosenPickupPointAndServiceAreUsed)
{
    accounts();
    doc("FactCI", "F3", "Ion Pop (PF)");
    show(keys({"FactCI F3"}), 7);
    EXPECT_EQ(dlg()->LabelTipDestinatar->text(), "Persoana fizica");
    // Row 2 of "flo" is locality id 32, which is what awbRecipient[city] carries.
    chooseCity("flo", 2);
    EXPECT_EQ(dlg()->EditLocalitate->text(), "Floresti (Mihai Viteazu)");
    dlg()->EditPersContactDestinatar->clear(); // not needed for a natural person
    dlg()->ComboEditServiciu->setCurrentText("Retur Standard");
    dlg()->NumberBoxNrColete->setNumberText("4");
    // Choosing the 'Alt punct' account changes both the pickup point and contact (7002 and 502)
    // and the place recorded with the AWB.
    dlg()->dsFirmaServiciiWeb->locate("client_den", "Alt punct");
    dlg()->ButtonScrieAwbClick();
    const QStringList form = lastForm();
    EXPECT_EQ(field(form, "awbRecipient[personType]"), "0");
    EXPECT_EQ(field(form, "awbRecipient[name]"), "Ion Pop");
    EXPECT_EQ(field(form, "awbRecipient[companyName]"), "<absent>");
    EXPECT_EQ(field(form, "awbRecipient[city]"), "32");
    EXPECT_EQ(field(form, "service"), "10");
    EXPECT_EQ(field(form, "pickupPoint"), "7002");
    EXPECT_EQ(field(form, "contactPerson"), "502");
    EXPECT_EQ(recorded(), "F3:1SDA100001|SameDay|Retur Standard|Alt punct|2");
}

// Each case is the total divided by the parcel count, rounded to two places half away from zero.
// 10/3 = 3.333 gives 3.33, 0.05/2 = 0.025 gives 0.03, 7/4 gives 1.75, 2.01/2 = 1.005 gives 1.01,
// and -0.05/2 gives -0.03. packageWeight carries the total without trailing zeros.
TEST_F(SamedayDialogTest, ParcelWeightsAreTheTotalSharedToTwoDecimalsHalfAwayFromZero)
{
    accounts();
    doc("FactCI", "F4", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    struct Case
    {
        double total;
        const char *parcels;
        QString packageWeight;
        QStringList weights;
    };
    const Case cases[] = {
        {10, "3", "10", {"parcels[0][weight]=3.33", "parcels[1][weight]=3.33", "parcels[2][weight]=3.33"}},
        {0.05, "2", "0.05", {"parcels[0][weight]=0.03", "parcels[1][weight]=0.03"}},
        {7, "4", "7",
         {"parcels[0][weight]=1.75", "parcels[1][weight]=1.75", "parcels[2][weight]=1.75", "parcels[3][weight]=1.75"}},
        {2.01, "2", "2.01", {"parcels[0][weight]=1.01", "parcels[1][weight]=1.01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        show(keys({"FactCI F4"}), c.total);
        dlg()->NumberBoxNrColete->setNumberText(c.parcels);
        dlg()->ButtonScrieAwbClick();
        const QStringList form = lastForm();
        EXPECT_EQ(field(form, "packageWeight"), c.packageWeight);
        EXPECT_EQ(parcelWeights(form), c.weights);
        // Removing the AWB rows and clearing doc_poz's awb lets the same document F4 be written
        // again in the next case.
        wqivtest::companySql("delete from awb_colete; delete from awb; update doc_poz set awb = null, firma_curier = null");
    }
    EXPECT_EQ(TwAwbSamedayTrimite::parcelWeight(-0.05, 2), -0.03);
}

TEST_F(SamedayDialogTest, CashOnDeliveryStartsByTheKindOfTheLastDocument)
{
    accounts();
    doc("FactCI", "F5", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    doc("AVZ_C", "A5", "D-Client SRL");

    // a delivery note last: unticked at 0, and zero is sent
    show(keys({"FactCI F5", "AVZ_C A5"}), 3, 99.5);
    EXPECT_FALSE(dlg()->CheckBoxRamburs->isChecked());
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "0.00");
    dlg()->ButtonScrieAwbClick();
    EXPECT_EQ(field(lastForm(), "cashOnDelivery"), "0.00");

    // an invoice last: ticked with the amount, and what the user types is what is sent
    wqivtest::companySql("delete from awb_colete; delete from awb; update doc_poz set awb = null, firma_curier = null");
    show(keys({"AVZ_C A5", "FactCI F5"}), 3, 99.5);
    // The contact person is filled so the contact check, which a legal person must pass, does not
    // stop this write.
    dlg()->EditPersContactDestinatar->setText("Ana Pop");
    EXPECT_TRUE(dlg()->CheckBoxRamburs->isChecked());
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "99.50");
    // The box keeps two decimals, so 120.456 is shown as 120.46 and the same text is sent. The 250
    // kg typed below is held at 100 and sent as "100".
    dlg()->NumberBoxRamburs->setNumberText("120.456");
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "120.46");
    dlg()->NumberBoxValAsigurata->setNumberText("-5");
    EXPECT_EQ(dlg()->NumberBoxValAsigurata->text(), "0.00") << "brought into the box's range";
    // the weight box holds at most 100 kg
    dlg()->NumberBoxGrTotala->setNumberText("250");
    EXPECT_EQ(dlg()->NumberBoxGrTotala->text(), "100.00");
    dlg()->ButtonScrieAwbClick();
    const QStringList form = lastForm();
    EXPECT_EQ(field(form, "cashOnDelivery"), "120.46");
    EXPECT_EQ(field(form, "insuredValue"), "0.00");
    EXPECT_EQ(field(form, "packageWeight"), "100");
}

TEST_F(SamedayDialogTest, TheWritesChecksComeInOrderAndStopBeforeAnythingIsSent)
{
    accounts();
    doc("FactCI", "F6", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    struct Case
    {
        const char *what;
        // clearFrom(n) spoils check n and every later one. The expected message therefore shows
        // that check n runs before all the later checks. For example, clearFrom(4) sets the
        // locality to one not in the list and also clears the address and weight, yet the locality
        // message comes out.
        std::function<void(TwAwbSamedayTrimite *)> spoil; // spoils this check and every later one
        QString message;
    };
    auto clearFrom = [](int first) {
        return [first](TwAwbSamedayTrimite *d) {
            if (first <= 1) d->EditNumeDestinatar->clear();
            if (first <= 2) d->EditPersContactDestinatar->clear();
            if (first <= 3) d->EditTelefonDestinatar->clear();
            if (first <= 4) d->EditLocalitate->setText("Atlantida");
            if (first <= 5) d->EditAdresa->clear();
            if (first <= 8) d->NumberBoxGrTotala->setNumberText("0");
        };
    };
    const Case cases[] = {
        {"name", clearFrom(1), "Campul \"Nume\" este obligatoriu sa-l completati."},
        {"contact person of a legal person", clearFrom(2),
         "Campul \"Persoana contact\" este obligatoriu sa-l completati."},
        {"phone", clearFrom(3), "Campul \"Telefon\" este obligatoriu sa-l completati."},
        {"locality", clearFrom(4), "Nu s-a gasit localitatea, judet. Alegeti localitatea din nomenclator"},
        {"address", clearFrom(5), "Completati adresa de livrare."},
        {"weight", clearFrom(8), "Greutatea trebuie sa fie mai mare de 0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each show reloads the fields from the document, so each case starts from a dialog that
        // would pass every check.
        show(keys({"FactCI F6"}));
        c.spoil(dlg());
        EXPECT_EQ(failureOf([&] { dlg()->ButtonScrieAwbClick(); }), c.message);
    }
    EXPECT_TRUE(fake->requests().isEmpty()) << "not even a login";
    EXPECT_EQ(recorded(), "-");

    // the parcel count box never reads empty or 0: it holds at least 1
    dlg()->NumberBoxNrColete->setNumberText("");
    EXPECT_EQ(dlg()->NumberBoxNrColete->text(), "1");
    dlg()->NumberBoxNrColete->setNumberText("0");
    EXPECT_EQ(dlg()->NumberBoxNrColete->text(), "1");
}

// 400 and 503 give their own fixed messages and leave the state 'esuat'. The 502, 520, 599, 303
// and 302 replies, a 201 without awbNumber, and a hang-up all end with the "unknown" sentence and
// leave the state 'necunoscut'. None of the cases records an AWB.
TEST_F(SamedayDialogTest, ASuccessNamingTheAwbIsAShipmentAndOnlyAClientErrorIsARefusal)
{
    accounts();
    doc("FactCI", "F7", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    struct Case
    {
        Fault fault;
        int status;
        QByteArray body;
        QString message; // empty: any
    };
    const Case cases[] = {
        {Fault::Status, 400, R"({"code":400})", "Error Message, StatusCode = 400"},
        {Fault::Status, 503, "", "Failed Here"},
        // a gateway's failure and a "created" without the AWB number may hide a shipment:
        // unknown, not refused, as is a call without a reply
        {Fault::Status, 502, "", {}},
        {Fault::Status, 520, "", {}},
        {Fault::Status, 599, "", {}},
        // a redirect the client does not follow says nothing of what was done either
        {Fault::Status, 303, "", {}},
        {Fault::Status, 302, "", {}},
        {Fault::Body, 201, R"({"awbCost":3})", {}},
        {Fault::HangUp, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        // An unknown claim left by the previous case is marked given up, so this press starts
        // fresh instead of asking about it.
        wqivtest::companySql("update lucru_extern set stare = 'renuntat' where stare = 'necunoscut'");
        show(keys({"FactCI F7"}));
        fake->fail("/api/awb", c.fault, c.status, c.body);
        const QString msg = failureOf([&] { dlg()->ButtonScrieAwbClick(); });
        if (c.message.isEmpty())
            EXPECT_TRUE(msg.contains("\nNu se stie daca SameDay a creat AWB-ul. Verificati la SameDay"))
                << msg.toStdString();
        else
            EXPECT_EQ(msg, c.message);
        // For a status below 400, the message also opens with the sentence that names the HTTP
        // code.
        if (c.fault == Fault::Status && c.status < 400) {
            EXPECT_TRUE(msg.startsWith(QStringLiteral("SameDay a raspuns cu un cod (HTTP %1 Failed Here) care nu "
                                                      "spune daca cererea a fost indeplinita.").arg(c.status)))
                << msg.toStdString();
        }
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"),
                  c.message.isEmpty() ? "necunoscut" : "esuat");
        EXPECT_EQ(recorded(), "-");
        // Whatever the outcome, no reply is left pending on the dialog's sending object.
        EXPECT_FALSE(dlg()->sending.hasPendingReply());
    }
    // a refused login stops the write before the shipment request (the user checked at Sameday
    // after the call without a reply)
    dialogs.answerConfirm(true);
    fake->fail("/api/authenticate", Fault::Status, 401, "{}");
    // This counts only shipment requests, so the 401 login must leave the count where it was.
    const int before = fake->shipmentRequests();
    EXPECT_EQ(failureOf([&] { dlg()->ButtonScrieAwbClick(); }), "Eroare token, StatusCode = 401");
    EXPECT_EQ(fake->shipmentRequests(), before);

    // any success naming the AWB is a shipment made, recorded once
    fake->fail("/api/authenticate", Fault::None);
    doc("FactCI", "F8", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    show(keys({"FactCI F8"}));
    // A 200 body that names the AWB counts as a shipment even though it is not 201. It is recorded
    // with its number and leaves the state 'inregistrat'.
    fake->fail("/api/awb", Fault::Body, 200, R"({"awbNumber":"1SDX"})");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonScrieAwbClick(); }), "");
    EXPECT_EQ(fake->shipmentRequests(), before + 1);
    EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"), "inregistrat");
    EXPECT_TRUE(recorded().startsWith("F8:1SDX|SameDay|")) << recorded().toStdString();
}

// A commit's answer lost at the claim, at keeping the reply or at recording it: the step reads its
// row before it tells anything. One shipment at Sameday, recorded once; nothing says it was given
// up, not recorded, or may still come.
TEST_F(SamedayDialogTest, AStepThatDidNotHearItsCommitReadsItsRowBeforeTellingAnything)
{
    accounts();
    for (const QString lostAt : {"trimis", "acceptat", "inregistrat"}) {
        SCOPED_TRACE(lostAt.toStdString());
        // Losing the commit at 'trimis' happens before the shipment request goes out, so 0
        // requests are sent. At 'acceptat' or 'inregistrat' the request has already been sent, so
        // 1 is.
        const int atFirstPress = lostAt == "trimis" ? 0 : 1;
        // Gives a separate document per case, such as "SLC-trim", "SLC-acce" and "SLC-inre".
        const QString nr = "SLC-" + lostAt.left(4);
        doc("FactCI", nr, "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
        const QString rowsSql = wqivtest::claimStatesSql(nr);
        wqivtest::LostCommitAnswer cut(rowsSql, lostAt);
        const int before = fake->shipmentRequests();
        show(keys({"FactCI " + nr}));
        // Clearing here makes the confirmations checked after the second press belong to this case
        // only.
        dialogs.clear();
        const QString first = failureOf([&] { dlg()->ButtonScrieAwbClick(); });
        // The cut stops before the second press, so that press hears all of its commits.
        cut.stop();
        EXPECT_TRUE(cut.lost()) << "the step's commit answer was lost";
        EXPECT_EQ(fake->shipmentRequests(), before + atFirstPress);
        // These phrases would tell the user the shipment was given up, not recorded, unknown, or
        // may still come. The first message must contain none of them.
        for (const char *false_ : {"renuntat", "nu a fost inregistrat", "Nu se stie", "poate veni"})
            EXPECT_FALSE(first.contains(QLatin1String(false_))) << first.toStdString();

        show(keys({"FactCI " + nr}));
        const QString second = failureOf([&] { dlg()->ButtonScrieAwbClick(); });
        EXPECT_TRUE(dialogs.confirmations().isEmpty()) << "nothing is unknown";
        EXPECT_EQ(fake->shipmentRequests(), before + 1) << "one shipment at Sameday";
        // Where the shipment had already gone out, the second press finds the AWB on the document.
        // Where it had not, the second press sends and ends with no message.
        if (atFirstPress == 1)
            EXPECT_TRUE(second.startsWith("Documentul FactCI nr. " + nr + " are deja AWB-ul ")) << second.toStdString();
        else
            EXPECT_EQ(second, "");
        EXPECT_EQ(wqivtest::companyValue("select count(*) from awb where nr_doc = '" + nr + "'"), "1");
        const QString rows = wqivtest::companyValue(rowsSql);
        EXPECT_EQ(rows.count("inregistrat"), 1) << rows.toStdString();
        EXPECT_FALSE(rows.contains("necunoscut") || rows.contains("acceptat") || rows.contains("trimis"))
            << rows.toStdString();
        // No journal entry is left behind once the row reaches 'inregistrat'.
        EXPECT_TRUE(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).isEmpty());
    }
}

// A login that failed (a gateway's error, a hang-up) sent no shipment: the write failed, never
// "unknown", and the next press sends without asking. A refused login (401, no token) stays a
// refusal.
TEST_F(SamedayDialogTest, AFailedLoginSendsNothingAndTheNextPressSendsWithoutAsking)
{
    accounts();
    struct Case
    {
        const char *what;
        Fault fault;
        int status;
        QByteArray body;
        QString message; // empty: the transport's or server's failure, with "nothing sent"
    };
    // The 502, 500 and hang-up cases end with the "nothing sent" sentence. The 401 and the 200
    // without a token give their fixed messages. In every case the state is 'esuat' and no
    // shipment request goes out.
    const Case cases[] = {
        {"502", Fault::Status, 502, "", {}},
        {"500", Fault::Status, 500, "", {}},
        {"hang-up", Fault::HangUp, 0, {}, {}},
        {"401", Fault::Status, 401, "{}", "Eroare token, StatusCode = 401"},
        {"200 without a token", Fault::Body, 200, "{}", "Error Message"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own document, L1 to L5, so the recorded() check finds this case's AWB.
        const QString nr = QStringLiteral("L%1").arg(++n);
        doc("FactCI", nr, "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
        show(keys({"FactCI " + nr}));
        const int before = fake->shipmentRequests();
        fake->fail("/api/authenticate", c.fault, c.status, c.body);
        const QString msg = failureOf([&] { dlg()->ButtonScrieAwbClick(); });
        if (c.message.isEmpty())
            EXPECT_TRUE(msg.endsWith("\nNu s-a trimis nimic catre SameDay; apasati din nou butonul cand SameDay "
                                     "raspunde."))
                << msg.toStdString();
        else
            EXPECT_EQ(msg, c.message);
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"), "esuat");
        EXPECT_EQ(fake->shipmentRequests(), before);

        // Once the login fault is cleared, the same document is sent on the next press without a
        // confirmation being asked.
        fake->fail("/api/authenticate", Fault::None);
        dialogs.clear();
        show(keys({"FactCI " + nr}));
        EXPECT_EQ(failureOf([&] { dlg()->ButtonScrieAwbClick(); }), "");
        EXPECT_TRUE(dialogs.confirmations().isEmpty());
        EXPECT_EQ(fake->shipmentRequests(), before + 1);
        EXPECT_TRUE(recorded().contains(nr + ":")) << recorded().toStdString();
    }
}

TEST_F(SamedayDialogTest, WithoutASamedayAccountTheWriteStopsAtTheLogin)
{
    // accounts() is not called, so the account list is empty and the press stops before any
    // request.
    doc("FactCI", "F10", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    show(keys({"FactCI F10"}));
    EXPECT_EQ(dlg()->dsFirmaServiciiWeb->recordCount(), 0);
    EXPECT_EQ(failureOf([&] { dlg()->ButtonScrieAwbClick(); }),
              "Nu aveti setate credentiale pentru firma de curier SameDay.");
    EXPECT_TRUE(fake->requests().isEmpty());
}

TEST_F(SamedayDialogTest, ARecordingFailureKeepsTheReplyAndTheNextPressOnlyRecordsIt)
{
    accounts();
    doc("FactCI", "F8", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    show(keys({"FactCI F8"}));
    // The trigger makes every awb insert fail with 'awb blocat' after the courier has replied. The
    // message must carry both the AWB number and that error.
    wqivtest::companySql(R"sql(
        create function t_awb_refuz() returns trigger language plpgsql as
        $$ begin raise exception 'awb blocat'; end $$;
        create trigger t_awb_refuz before insert on awb for each row execute function t_awb_refuz();)sql");
    const QString msg = failureOf([&] { dlg()->ButtonScrieAwbClick(); });
    // The trigger is dropped before the second press, so that press can record the reply kept from
    // the first.
    wqivtest::companySql("drop trigger t_awb_refuz on awb; drop function t_awb_refuz();");
    EXPECT_TRUE(msg.contains("1SDA100001") && msg.contains("awb blocat")) << msg.toStdString();
    const int requests = fake->requests().size();

    // The second press sends no login and no shipment. It only records, giving one AWB row with
    // its 2 lines.
    dlg()->ButtonScrieAwbClick();
    EXPECT_EQ(fake->requests().size(), requests) << "neither a login nor a second shipment";
    EXPECT_EQ(fake->shipmentRequests(), 1);
    EXPECT_EQ(recorded(), "F8:1SDA100001|SameDay|24H|Sediu|2");
}

TEST_F(SamedayDialogTest, TheCountyFilterReplacesTheLocalityFilter)
{
    // No accounts are needed, because only the filters are exercised.
    doc("FactCI", "F9", "D-Client SRL");
    show(keys({"FactCI F9"}));
    dlg()->EditFilterLocalit->setText("flo");
    dlg()->EditFilterLocalitChangeTracking();
    EXPECT_EQ(wqivtest::shown(dlg()->dsLocalitateSmd, "localitate_calc"),
              (QStringList{"Floresti (Floresti)", "Floresti (Mihai Viteazu)", "Floresti"}));
    dlg()->EditFilterJud->setText("ilf");
    dlg()->EditFilterJudChangeTracking();
    // Ilfoveni is in county Dambovita, so "ilf" on the county keeps only Otopeni even though "flo"
    // is still in the locality box.
    EXPECT_EQ(wqivtest::shown(dlg()->dsLocalitateSmd, "localitate_calc"), QStringList{"Otopeni"})
        << "all localities of the matching county, the locality filter no longer applies";
    dlg()->EditFilterJud->clear();
    dlg()->EditFilterJudChangeTracking();
    EXPECT_FALSE(dlg()->dsLocalitateSmd->filtered());

    // the next show starts with both boxes empty and the whole list
    dlg()->EditFilterJud->setText("ilf");
    dlg()->EditFilterJudChangeTracking();
    // A new show clears the county box and lists all 6 SameDay rows.
    show(keys({"FactCI F9"}));
    EXPECT_EQ(dlg()->EditFilterJud->text(), "");
    EXPECT_EQ(dlg()->dsLocalitateSmd->recordCount(), 6);
}

} // namespace
