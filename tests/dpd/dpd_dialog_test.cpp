// The DPD shipment dialog against the fake DPD service, the test company database and the
// reference database's DPD localities.

#include "database/OutsideWork.h"
#include "database/u_dmCon.h"
#include "database/u_dmAWB.h"
#include "screens/couriers/AwbDialogSupport.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"

#include "platform/ui/DateEdit.h"

#include "DpdTestSupport.h"
#include "LostCommitAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace dpdtest;
using wqivtest::failureOf;

namespace {

class DpdDialogTest : public ShipmentDialogTest
{
protected:
    TwAwbDpdTrimite *dlg() { return wAwbDpdTrimite; }

    void show(const QString &docs, double weight = 12.5, double ramburs = 119, const QString &contents = "Cafea")
    {
        dlg()->paramDocumente = docs;
        dlg()->paramGreutateTotala = weight;
        dlg()->paramRamburs = ramburs;
        dlg()->paramDenScurtaAgg = contents;
        dlg()->FormShow();
    }
    // The query string of the last shipment request, as sent.
    QByteArray lastQuery() const
    {
        const QByteArray t = fake->requests().last().target;
        return t.mid(t.indexOf('?') + 1);
    }
    static QByteArray today() { return QDate::currentDate().toString(Qt::ISODate).toLatin1(); }
};

TEST_F(DpdDialogTest, TheShipmentQueryCarriesEveryValueInOrderAndTheAwbIsRecordedForEveryDocument)
{
    accounts();
    doc("FactCI", "F2", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    doc("FactCI", "F1", "D-Client SRL");
    doc("AVZ_C", "A1", "Ion Pop (PF)");

    struct Case
    {
        const char *what;
        QStringList docs;
        QString contents;
        std::function<void(TwAwbDpdTrimite *)> edit; // what the user changes before the write
        QByteArray query;                           // after "pickup_date=<today>&"
        QByteArray note;
    };
    const Case cases[] = {
        {"legal person, delivery address, '&' and diacritics, two documents",
         {"FactCI F2", "FactCI F1"}, "Cafea & ceai ș", {},
         "username=dpd+user&password=p%26ss%231+%2Bx&service_id=2505&cod_amount=119.00&courierServicePayer=SENDER"
         "&contents=Cafea+%26+ceai+%C8%99&package=Cutie+carton&recipient_name=D-Client+SRL+"
         "&recipient_contact=Ana+Pop&recipient_address_country_id=642&recipientAddressSiteId=100"
         "&recipient_address_note=Str.+G%C4%83rii+7+scara+B+%26+C&recipient_private_person=False&parcelsCount=1"
         "&totalWeight=12.5&recipient_phone=0722+111+222&pickup_date=",
         "&shipment_note=FactCI+nr.F2+din+02.03.2026+%2Fnr.Cmd_C+CCF2%2C+FactCI+nr.F1+din+02.03.2026+%2Fnr.Cmd_C+CCF1"},
        {"natural person, name before the bracket, cash on delivery unticked, other service and payer",
         {"AVZ_C A1"}, "Kit", [](TwAwbDpdTrimite *d) {
             d->CheckBoxRamburs->setChecked(false);
             d->CheckBoxRambursChange();
             d->ComboEditIdService->setCurrentText("2113");
             d->ComboEditPlatitorExpeditie->setCurrentText("RECIPIENT");
             d->EditNrColete->setText("3");
             // the list row, since the partner's locality occurs twice in the county
             d->EditLocalitate->setText("Floresti (Mihai Viteazu)");
         },
         "username=dpd+user&password=p%26ss%231+%2Bx&service_id=2113&cod_amount=0.00&courierServicePayer=RECIPIENT"
         "&contents=Kit&package=Cutie+carton&recipient_name=Ion+Pop&recipient_contact="
         "&recipient_address_country_id=642&recipientAddressSiteId=102"
         "&recipient_address_note=Str.+Avram+Iancu+120+ap.+4&recipient_private_person=True&parcelsCount=3"
         "&totalWeight=12.5&recipient_phone=0722+333+444&pickup_date=",
         "&shipment_note=AVZ_C+nr.A1+din+02.03.2026+%2Fnr.Cmd_C+CCA1"},
    };
    QString expectedRecords;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(keys(c.docs), 12.5, 119, c.contents);
        if (c.edit)
            c.edit(dlg());
        const int before = fake->shipmentRequests();
        dlg()->ButtonTrimiteAwbClick();
        ASSERT_EQ(fake->shipmentRequests(), before + 1);
        EXPECT_EQ(fake->paths().last(), "GET /shipment");
        EXPECT_EQ(lastQuery(), c.query + today() + c.note);
    }
    // one AWB per shipment, on every document of its list, in list order, its lines marked;
    // the parcels come from DPD's reply
    EXPECT_EQ(recorded(), "F2:81000000001|DPD|2505|Vanzari|2,F1:81000000001|DPD|2505|Vanzari|2,"
                          "A1:81000000002|DPD|2113|Vanzari|2");
    EXPECT_EQ(wqivtest::companyValue("select string_agg(nr_colet, ',' order by nr_colet) from awb_colete"),
              "81000000001001,81000000002001,81000000002002,81000000002003");
}

TEST_F(DpdDialogTest, ShowFillsTheShipmentFromTheParametersAndTheRecipientFromTheFirstDocument)
{
    accounts();
    doc("FactCI", "F3", "D-Client SRL", "Depozit Otopeni");
    show(keys({"FactCI F3"}), 2.25, 1234.5, "Cafea, Ceai");
    EXPECT_EQ(dlg()->EditNumeDestinatar->text(), "D-Client SRL Depozit Otopeni");
    EXPECT_EQ(dlg()->EditJudet->text(), "Ilfov");
    EXPECT_EQ(dlg()->EditLocalitate->text(), "Otopeni");
    EXPECT_EQ(dlg()->EditAdresa->text(), "Calea Bucurestilor 224 hala 3");
    EXPECT_EQ(dlg()->EditTelefonDestinatar->text(), "021 555");
    EXPECT_EQ(dlg()->EditEmail->text(), "depozit@client.example");
    EXPECT_EQ(dlg()->EditPersContactDestinatar->text(), "") << "a work point leaves the contact empty";
    EXPECT_EQ(dlg()->EditGrTotala->text(), "2.25");
    EXPECT_EQ(dlg()->EditContinut->text(), "Cafea, Ceai");
    EXPECT_EQ(dlg()->EditNrColete->text(), "1");
    EXPECT_EQ(dlg()->EditModAmbalare->text(), "Cutie carton");
    EXPECT_TRUE(dlg()->CheckBoxRamburs->isChecked());
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "1234.50");
    EXPECT_EQ(dlg()->DateEditPreluare->date(), QDate::currentDate());
    EXPECT_EQ(dlg()->dsLocalitateDpd->fieldByName("name_localit_calc").asString(), "OTOPENI");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();

    // unticking empties the amount (0.00), ticking brings paramRamburs back
    dlg()->CheckBoxRamburs->click();
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "0.00");
    dlg()->CheckBoxRamburs->click();
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "1234.50");
    // the same when the tick is changed by code
    dlg()->CheckBoxRamburs->setChecked(false);
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "0.00");
    dlg()->CheckBoxRamburs->setChecked(true);
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "1234.50");

    // the next show reloads what comes from the document and the parameters, keeps service and payer
    dlg()->ComboEditIdService->setCurrentText("2005");
    dlg()->EditPersContactDestinatar->setText("Cineva");
    dlg()->EditNrColete->setText("4");
    show(keys({"FactCI F3"}), 3, 10);
    EXPECT_EQ(dlg()->EditPersContactDestinatar->text(), "");
    EXPECT_EQ(dlg()->EditNrColete->text(), "1");
    EXPECT_EQ(dlg()->ComboEditIdService->currentText(), "2005");
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "10.00");

    // large figures are written out in full, as DPD reads them
    show(keys({"FactCI F3"}), 150000, 2500000);
    EXPECT_EQ(dlg()->EditGrTotala->text(), "150000");
    EXPECT_EQ(dlg()->NumberBoxRamburs->text(), "2500000.00");
}

TEST_F(DpdDialogTest, TheLocalityListIsKeptButNoSessionStaysOnTheReferenceServer)
{
    accounts();
    doc("FactCI", "F3", "D-Client SRL", "Depozit Otopeni");
    show(keys({"FactCI F3"}));
    EXPECT_GT(dlg()->dsLocalitateDpd->recordCount(), 1);
    EXPECT_EQ(referenceSessions().toStdString(), "0");
    show(keys({"FactCI F3"})); // shown again: the list is read again
    EXPECT_GT(dlg()->dsLocalitateDpd->recordCount(), 1);
    EXPECT_EQ(referenceSessions().toStdString(), "0");
}

TEST_F(DpdDialogTest, ALocalityTwiceInItsCountyIsAnnouncedAndOnlyTheListRowIsAccepted)
{
    accounts();
    doc("AVZ_C", "A2", "Ion Pop (PF)");
    show(keys({"AVZ_C A2"}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Localitatea apare de mai multe ori in judet. Selectati localitatea dorita"});

    // the box still holds the plain name, which names no list row
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Localitatea (municiplitate) Floresti nu se gaseste in judetul Cluj. Alegeti localitatea din "
              "nomenclator.");
    EXPECT_EQ(fake->shipmentRequests(), 0);

    // choosing from the filtered list puts the list's spelling into both boxes
    dlg()->EditFilterLocalit->setText("flo");
    dlg()->EditFilterLocalitChangeTracking();
    EXPECT_EQ(wqivtest::shown(dlg()->dsLocalitateDpd, "name_localit_calc"),
              (QStringList{"FLORESTI (FLORESTI)", "FLORESTI (MIHAI VITEAZU)", "FLORESTI"}));
    dlg()->dsLocalitateDpd->setRecNo(2);
    dlg()->ButtonSelectClick();
    EXPECT_EQ(dlg()->EditLocalitate->text(), "FLORESTI (MIHAI VITEAZU)");
    EXPECT_EQ(dlg()->EditJudet->text(), "CLUJ");
    dlg()->ButtonTrimiteAwbClick();
    EXPECT_TRUE(lastQuery().contains("&recipientAddressSiteId=102&"));

    // a locality the list does not know
    dialogs.clear();
    wqivtest::companySql("update partener set adr_localitate = 'Nicaieri' where partener = 'Ion Pop (PF)'");
    show(keys({"AVZ_C A2"}));
    EXPECT_EQ(dialogs.messages(), QStringList{"Localitatea negasita"});
    // the reference row as the other tests (and the next repeat) know it
    wqivtest::companySql("update partener set adr_localitate = 'Floresti' where partener = 'Ion Pop (PF)'");
}

TEST_F(DpdDialogTest, TheLocalityIsFoundEvenWhenTheListIsFilteredOnSomethingElse)
{
    accounts();
    doc("FactCI", "F4", "D-Client SRL");
    show(keys({"FactCI F4"}));
    dlg()->EditFilterLocalit->setText("oto");
    dlg()->EditFilterLocalitChangeTracking();
    // the filter of the previous shipment stays in force at the next show
    dialogs.clear();
    show(keys({"FactCI F4"}));
    EXPECT_EQ(wqivtest::shown(dlg()->dsLocalitateDpd, "name"), QStringList{"OTOPENI"});
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    dlg()->ButtonTrimiteAwbClick();
    EXPECT_TRUE(lastQuery().contains("&recipientAddressSiteId=100&"));
    EXPECT_EQ(wqivtest::shown(dlg()->dsLocalitateDpd, "name"), QStringList{"OTOPENI"});
}

TEST_F(DpdDialogTest, RepliesOtherThanAShipmentAreRefusedAndRecordNothing)
{
    accounts();
    doc("FactCI", "F5", "D-Client SRL");
    struct Case
    {
        Fault fault;
        int status;
        QByteArray body;
        QString message; // empty: any
    };
    const Case cases[] = {
        {Fault::Body, 200, R"({"error":{"message":"Invalid site"}})",
         R"(Eroare de la DPD= {"error":{"message":"Invalid site"}})"},
        {Fault::Body, 200, " {\"error\":{\"message\":\"x\"}}", "Eroare de la DPD=  {\"error\":{\"message\":\"x\"}}"},
        {Fault::Status, 403, "forbidden", "StatusCode=403"},
        {Fault::Status, 503, "", "Failed Here"},
        {Fault::Status, 501, "", "Failed Here"},
        // a success that says no shipment number, and a server status that does not say it was
        // not acted on (a gateway's or proxy's, known or not), may hide a shipment:
        // unknown, not refused, as is a call without a reply
        {Fault::NotJson, 0, {}, {}},
        {Fault::Status, 500, "", {}},
        {Fault::Status, 502, "", {}},
        {Fault::Status, 504, "", {}},
        {Fault::Status, 520, "", {}},
        {Fault::Status, 524, "", {}},
        {Fault::Status, 598, "", {}},
        {Fault::Status, 599, "", {}},
        // a redirect the client does not follow says nothing of what was done either
        {Fault::Status, 303, "", {}},
        {Fault::Status, 307, "", {}},
        {Fault::HangUp, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        SCOPED_TRACE(c.status);
        wqivtest::companySql("update lucru_extern set stare = 'renuntat' where stare = 'necunoscut'");
        show(keys({"FactCI F5"}));
        fake->fail("/shipment", c.fault, c.status, c.body);
        const int before = fake->shipmentRequests();
        const QString msg = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
        EXPECT_EQ(fake->shipmentRequests(), before + 1);
        if (c.message.isEmpty())
            EXPECT_TRUE(msg.contains("\nNu se stie daca DPD a creat AWB-ul. Verificati la DPD")) << msg.toStdString();
        else
            EXPECT_EQ(msg, c.message);
        if (c.fault == Fault::Status && c.status < 400) {
            EXPECT_TRUE(msg.startsWith(QStringLiteral("DPD a raspuns cu un cod (HTTP %1 Failed Here) care nu spune "
                                                      "daca cererea a fost indeplinita.").arg(c.status)))
                << msg.toStdString();
        }
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"),
                  c.message.isEmpty() ? "necunoscut" : "esuat");
        EXPECT_EQ(recorded(), "-");
        EXPECT_FALSE(dlg()->sending.hasPendingReply());
    }
    // the word error anywhere but as the first member is a shipment; after the call without a
    // reply the user confirms he checked at DPD
    fake->fail("/shipment", Fault::Body, 200, R"({"id":"81234","parcels":[{"id":"81234001"}],"errorList":[]})");
    show(keys({"FactCI F5"}));
    dialogs.answerConfirm(true);
    dlg()->ButtonTrimiteAwbClick();
    EXPECT_EQ(dialogs.confirmations().size(), 1);
    EXPECT_EQ(recorded(), "F5:81234|DPD|2505|Vanzari|2");
}

TEST_F(DpdDialogTest, ARecordingFailureKeepsTheReplyAndTheNextPressOnlyRecordsIt)
{
    accounts();
    doc("FactCI", "F6", "D-Client SRL");
    doc("FactCI", "F7", "D-Client SRL");
    show(keys({"FactCI F6", "FactCI F7"}));
    wqivtest::companySql(R"sql(
        create function t_awb_refuz() returns trigger language plpgsql as
        $$ begin raise exception 'awb blocat'; end $$;
        create trigger t_awb_refuz before insert on awb for each row execute function t_awb_refuz();)sql");
    const QString msg = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
    wqivtest::companySql("drop trigger t_awb_refuz on awb; drop function t_awb_refuz();");
    EXPECT_TRUE(msg.contains("awb blocat")) << msg.toStdString();
    EXPECT_TRUE(msg.contains("81000000001")) << "the user learns which AWB exists at DPD";
    EXPECT_EQ(recorded(), "-");
    EXPECT_TRUE(dlg()->sending.hasPendingReply());

    dlg()->ButtonTrimiteAwbClick();
    EXPECT_EQ(fake->shipmentRequests(), 1) << "one shipment at DPD in all";
    EXPECT_EQ(recorded(), "F6:81000000001|DPD|2505|Vanzari|2,F7:81000000001|DPD|2505|Vanzari|2");
    EXPECT_FALSE(dlg()->sending.hasPendingReply());
}

// What stops the recording after DPD accepted a shipment: the recording itself refused, or the
// database connection lost between the reply and the recording (the session ends itself at its
// first write of the shipment's record).
void cut(const QString &how)
{
    if (how == "recording")
        wqivtest::companySql(R"sql(
            create function t_awb_refuz() returns trigger language plpgsql as
            $$ begin raise exception 'awb blocat'; end $$;
            create trigger t_awb_refuz before insert on awb for each row execute function t_awb_refuz();)sql");
    else
        wqivtest::companySql(R"sql(
            create function t_taie() returns trigger language plpgsql as
            $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;
            create trigger t_taie before update on lucru_extern for each row
                when (new.stare is distinct from old.stare) execute function t_taie();)sql");
}
void heal()
{
    wqivtest::companySql("drop trigger if exists t_awb_refuz on awb; drop function if exists t_awb_refuz();"
                         " drop trigger if exists t_taie on lucru_extern; drop function if exists t_taie();");
}

QStringList journalFiles()
{
    return QDir(outside::Ledger::journalDir()).entryList(QDir::Files);
}

TEST_F(DpdDialogTest, AShipmentDpdAcceptedIsSentOnceAndRecordedWhereverItIsTakenUpAgain)
{
    accounts();
    struct Case
    {
        const char *what;
        QString cut;   // "recording" or "connection"
        QString retry; // "same" dialog shown again, "second" instance, "restart", "otherUser"
    };
    const Case cases[] = {
        {"recording refused, the same dialog shown again", "recording", "same"},
        {"recording refused, a second instance of the dialog", "recording", "second"},
        {"recording refused, another user's machine (no journal there)", "recording", "otherUser"},
        {"recording refused, a restart records it at log-in", "recording", "restart"},
        {"connection lost after the reply, the dialog shown again", "connection", "same"},
        {"connection lost after the reply, a restart reads the journal", "connection", "restart"},
    };
    // another machine: its own data folder, whether the standard paths are in Qt's test mode (under
    // HOME, which an earlier test may have switched on) or not (under XDG_DATA_HOME)
    const QByteArray home = qgetenv("XDG_DATA_HOME"), userHome = qgetenv("HOME");
    int n = 0;
    QString expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("R%1").arg(++n);
        doc("FactCI", nr, "D-Client SRL");
        const QString docs = keys({"FactCI " + nr});
        const int before = fake->shipmentRequests();
        show(docs);
        cut(c.cut);
        const QString msg = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
        heal();
        const QString awb = dlg()->sending.pendingAwb();
        ASSERT_FALSE(awb.isEmpty()) << msg.toStdString();
        EXPECT_TRUE(msg.startsWith("AWB-ul " + awb + " a fost creat la DPD, dar nu a fost inregistrat: "))
            << msg.toStdString();
        EXPECT_EQ(fake->shipmentRequests(), before + 1);
        // the reply is in the journal at once, readable by its owner only
        ASSERT_EQ(journalFiles().size(), 1);
        const QFile::Permissions perms =
            QFile::permissions(QDir(outside::Ledger::journalDir()).filePath(journalFiles()[0]));
        EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"),
                  c.cut == "recording" ? "acceptat" : "trimis");

        QTemporaryDir otherHome;
        if (c.retry == "otherUser") {
            qputenv("XDG_DATA_HOME", otherHome.path().toUtf8());
            qputenv("HOME", otherHome.path().toUtf8());
        }
        std::unique_ptr<TwAwbDpdTrimite> second;
        TwAwbDpdTrimite *retry = dlg();
        if (c.retry != "same") {
            second = std::make_unique<TwAwbDpdTrimite>();
            retry = second.get();
        }
        dialogs.clear();
        if (c.retry == "restart") {
            const QStringList said = outside::Ledger(*dmCon->conQiv).recordJournal();
            EXPECT_EQ(said, QStringList{"AWB-ul " + awb + " de la DPD a fost inregistrat (raspuns pastrat de la o "
                                                          "trimitere anterioara)."});
        }
        retry->paramDocumente = docs;
        retry->paramGreutateTotala = 12.5;
        retry->paramRamburs = 119;
        retry->FormShow();
        if (c.retry == "restart") {
            EXPECT_FALSE(retry->sending.hasPendingReply());
        } else {
            // the user is told before pressing, and the press only records
            EXPECT_TRUE(dialogs.messages().join('|').contains("DPD a acceptat deja AWB-ul " + awb))
                << dialogs.messages().join('|').toStdString();
            EXPECT_TRUE(retry->sending.hasPendingReply());
            retry->ButtonTrimiteAwbClick();
        }
        qputenv("XDG_DATA_HOME", home);
        qputenv("HOME", userHome);
        EXPECT_EQ(fake->shipmentRequests(), before + 1) << "one shipment at DPD";
        expected += (expected.isEmpty() ? "" : ",") + nr + ":" + awb + "|DPD|2505|Vanzari|2";
        EXPECT_EQ(recorded(), expected);
        EXPECT_EQ(wqivtest::companyValue("select count(*) from awb_colete where awb = '" + awb + "'"), "1");
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"), "inregistrat");
        if (c.retry != "otherUser")
            EXPECT_TRUE(journalFiles().isEmpty());
        else
            // this user's journal entry finds the shipment recorded by the other user and goes
            EXPECT_EQ(outside::Ledger(*dmCon->conQiv).recordJournal().size(), 1);
        EXPECT_TRUE(journalFiles().isEmpty());
    }
}

// A cut network can end a connection after the server committed and before the program heard
// it. At each step of a shipment (its claim, the keeping of DPD's reply, its recording) the answer
// of the step's commit is lost: the step reads its own row before it tells anything, the user
// reads what is true, and the next press neither waits for a request that never left nor makes
// a second shipment.
TEST_F(DpdDialogTest, AStepThatDidNotHearItsCommitReadsItsRowBeforeTellingAnything)
{
    accounts();
    struct Case
    {
        const char *step;
        const char *lostOnceRowReads; // the first commit after which the row reads this loses its answer
        int shipmentsAtFirstPress;
        QString firstPressSays;
        QString rows; // the document's claims after both presses (a press refused once claimed ends failed)
    };
    const Case cases[] = {
        {"claim", "trimis", 0,
         "Trimiterea catre DPD nu a putut fi inceputa in baza de date (server closed the connection unexpectedly); "
         "nu s-a trimis nimic catre DPD. Apasati din nou butonul.",
         "esuat,inregistrat"},
        {"keep", "acceptat", 1, "", "inregistrat,esuat"},
        {"record", "inregistrat", 1, "", "inregistrat,esuat"},
    };
    QString expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        const QString nr = QStringLiteral("LC-%1").arg(QString::fromLatin1(c.step));
        doc("FactCI", nr, "D-Client SRL");
        const QString rowsSql = wqivtest::claimStatesSql(nr);
        const wqivtest::LostCommitAnswer cut(rowsSql, QString::fromLatin1(c.lostOnceRowReads));
        const int before = fake->shipmentRequests();
        show(keys({"FactCI " + nr}));
        dialogs.clear();
        EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }), c.firstPressSays);
        EXPECT_TRUE(cut.lost()) << "the step's commit answer was lost";
        EXPECT_EQ(dialogs.messages(), QStringList{}) << dialogs.messages().join('|').toStdString();
        EXPECT_EQ(fake->shipmentRequests(), before + c.shipmentsAtFirstPress);

        // the window shown again: nothing pending; a press sends only when nothing went
        show(keys({"FactCI " + nr}));
        EXPECT_EQ(dialogs.messages(), QStringList{}) << dialogs.messages().join('|').toStdString();
        EXPECT_FALSE(dlg()->sending.hasPendingReply());
        const QString second = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
        EXPECT_EQ(fake->shipmentRequests(), before + 1) << "one shipment at DPD";
        if (c.shipmentsAtFirstPress == 1)
            EXPECT_TRUE(second.startsWith("Documentul FactCI nr. " + nr + " are deja AWB-ul ")) << second.toStdString();
        else
            EXPECT_EQ(second, "");
        const QString awb = wqivtest::companyValue("select max(awb) from awb where nr_doc = '" + nr + "'");
        expected += (expected.isEmpty() ? "" : ",") + nr + ":" + awb + "|DPD|2505|Vanzari|2";
        EXPECT_EQ(recorded(), expected);
        EXPECT_EQ(wqivtest::companyValue(rowsSql), c.rows);
        EXPECT_TRUE(journalFiles().isEmpty());
    }
}

// A document may have one unfinished shipment whatever the courier: the Sameday dialog opened on a
// document whose DPD shipment waits to be recorded says so, and its press records the DPD AWB.
TEST_F(DpdDialogTest, AnotherCouriersDialogRecordsTheKeptShipmentInsteadOfCreatingOne)
{
    accounts();
    doc("FactCI", "F11", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    show(keys({"FactCI F11"}));
    cut("recording");
    EXPECT_FALSE(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }).isEmpty());
    heal();
    ASSERT_EQ(fake->shipmentRequests(), 1);

    dialogs.clear();
    TwAwbSamedayTrimite *sameday = wAwbSamedayTrimite;
    sameday->paramDocumente = keys({"FactCI F11"});
    sameday->paramGreutateTotala = 10;
    sameday->paramRamburs = 250.4;
    sameday->FormShow();
    EXPECT_TRUE(dialogs.messages().join('|').contains("DPD a acceptat deja AWB-ul 81000000001"))
        << dialogs.messages().join('|').toStdString();
    sameday->ButtonScrieAwbClick();
    EXPECT_EQ(fake->shipmentRequests(), 1) << "neither DPD nor Sameday asked again";
    EXPECT_FALSE(fake->paths().contains("POST /api/authenticate"));
    EXPECT_EQ(recorded(), "F11:81000000001|DPD|2505|Vanzari|2");
}

// The DPD dialog's press finds the document's Sameday shipment without an answer: the question
// names the courier a Yes sends to, and Yes sends through DPD once.
TEST_F(DpdDialogTest, AfterAnotherCouriersUnknownShipmentTheQuestionNamesTheCourierItSendsTo)
{
    accounts();
    doc("FactCI", "F13", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    TwAwbSamedayTrimite *sameday = wAwbSamedayTrimite;
    sameday->paramDocumente = keys({"FactCI F13"});
    sameday->paramGreutateTotala = 10;
    sameday->paramRamburs = 250.4;
    sameday->FormShow();
    fake->fail("/api/awb", Fault::HangUp);
    EXPECT_TRUE(failureOf([&] { sameday->ButtonScrieAwbClick(); }).contains("Nu se stie daca SameDay a creat"));
    fake->fail("/api/awb", Fault::None);
    ASSERT_EQ(fake->shipmentRequests(), 1);

    dialogs.clear();
    show(keys({"FactCI F13"}));
    dialogs.answerConfirm(true);
    dlg()->ButtonTrimiteAwbClick();
    ASSERT_EQ(dialogs.confirmations().size(), 1);
    EXPECT_TRUE(dialogs.confirmations()[0].startsWith(
        "Trimiteti catre DPD? Raspundeti Da doar daca ati verificat ca SameDay nu are un AWB pentru aceste documente"))
        << dialogs.confirmations()[0].toStdString();
    EXPECT_EQ(fake->shipmentRequests(), 2) << "the Sameday request without an answer, and one at DPD";
    EXPECT_EQ(recorded(), "F13:81000000001|DPD|2505|Vanzari|2");
}

// The sender's database session ends while DPD has its request (a server restart, a cut
// network): another user pressing meanwhile is not offered a second shipment while the call may
// still be answered; past the claim's deadline he is asked (and here answers No). Either way the
// reply that then arrives is recorded, and DPD made one shipment.
TEST_F(DpdDialogTest, ASenderWhoseSessionEndedIsNotTakenForGoneWhileItsCallMayBeAnswered)
{
    accounts();
    struct Case
    {
        const char *nr;
        bool pastDeadline;
        const char *told; // what the other user reads (the question when asked)
    };
    const Case cases[] = {
        {"F14", false, "a pierdut legatura cu baza de date, iar raspunsul lui DPD mai poate veni pana la "},
        {"F15", true, "Trimiteti din nou catre DPD? Raspundeti Da doar daca ati verificat ca DPD nu are un AWB"},
    };
    int shipments = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        doc("FactCI", c.nr, "D-Client SRL");
        const QString docs = keys({QStringLiteral("FactCI ") + c.nr});
        show(docs);
        QString told, otherOutcome;
        int otherSends = 0;
        fake->onRequest = [&](const QByteArray &request) {
            if (request != "GET /shipment")
                return;
            const QString locks = QStringLiteral(" from pg_locks where locktype = 'advisory' and classid = %1 and"
                                                 " database = (select oid from pg_database where datname = current_database())")
                                      .arg(outside::Ledger::kLockClass);
            wqivtest::companySql("select pg_terminate_backend(pid)" + locks);
            for (int i = 0; i < 200 && wqivtest::companyValue("select count(*)" + locks) != "0"; ++i)
                QThread::msleep(10);
            if (c.pastDeadline)
                wqivtest::companySql("update lucru_extern set raspuns_pana = now() - interval '1 second'"
                                     " where stare = 'trimis'");
            data::Connection con;
            wqivtest::pointAtCompany(&con);
            otherOutcome = failureOf([&] {
                outside::Ledger(con).run({outside::kAwb, "DPD", outside::keysOfJson(docs), {}, {}},
                                         {[&](outside::Call &) {
                                              ++otherSends;
                                              return QString();
                                          },
                                          [](const QString &r) { return r; },
                                          [&](const QString &q, const ui::MessageText &) {
                                              told = q;
                                              return false;
                                          }});
            });
            if (told.isEmpty())
                told = otherOutcome;
        };
        const QString mine = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
        fake->onRequest = {};
        ++shipments;
        EXPECT_EQ(mine, "");
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.told))) << told.toStdString();
        EXPECT_EQ(otherOutcome, c.pastDeadline ? QStringLiteral("Nu s-a trimis nimic catre DPD.") : told);
        EXPECT_EQ(otherSends, 0);
        EXPECT_EQ(fake->shipmentRequests(), shipments) << "one shipment at DPD";
        EXPECT_TRUE(recorded().contains(QStringLiteral("%1:8100000000%2|DPD").arg(c.nr).arg(shipments)))
            << recorded().toStdString();
        EXPECT_EQ(wqivtest::companyValue("select stare from lucru_extern order by id desc limit 1"), "inregistrat");
    }
}

// Two windows opened on one document (two users, or one user twice): the first one's shipment is
// recorded; the second one's press, claimed afterwards, finds the lines it was prepared for
// shipped and asks no courier, whichever courier its dialog is for. Lines added since the second
// window was prepared do not make its old weight and cash on delivery go out for them.
TEST_F(DpdDialogTest, TwoWindowsOnOneDocumentMakeOneShipment)
{
    accounts();
    doc("FactCI", "F12", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    // both windows prepared before either press: the document with the lines still to ship
    const QString prepared = dmAWB->getInfoCurier(keys({"FactCI F12"})).documente;
    show(prepared);
    TwAwbDpdTrimite second;
    second.paramDocumente = prepared;
    second.paramGreutateTotala = 12.5;
    second.paramRamburs = 119;
    second.FormShow();
    TwAwbSamedayTrimite *third = wAwbSamedayTrimite;
    third->paramDocumente = prepared;
    third->paramGreutateTotala = 12.5;
    third->paramRamburs = 119;
    third->FormShow();

    dlg()->ButtonTrimiteAwbClick();
    ASSERT_EQ(fake->shipmentRequests(), 1);
    wqivtest::companySql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                                        " values ('%1', 'FactCI', 'F12', 3, 'D-Art', 4, 5)")
                             .arg(kDocDate));
    const QString refused = "Documentul FactCI nr. F12 are deja AWB-ul 81000000001 (DPD) (pozitiile 1, 2).\n"
                            "Nu s-a trimis nimic. Inchideti fereastra si alegeti din nou documentele.";
    EXPECT_EQ(failureOf([&] { second.ButtonTrimiteAwbClick(); }), refused);
    EXPECT_EQ(failureOf([&] { third->ButtonScrieAwbClick(); }), refused);
    EXPECT_EQ(fake->shipmentRequests(), 1) << "one shipment in all";
    EXPECT_FALSE(fake->paths().contains("POST /api/awb"));
    EXPECT_EQ(recorded(), "F12:81000000001|DPD|2505|Vanzari|2");
    EXPECT_EQ(wqivtest::companyValue("select string_agg(stare, ',' order by id) from lucru_extern"),
              "inregistrat,esuat,esuat");
}

// Two users pressing at once for one document: the first one's claim is committed before its
// request, the second is refused without asking DPD.
TEST_F(DpdDialogTest, WhileAnotherUserSendsTheSameDocumentNothingGoesToDpd)
{
    accounts();
    doc("FactCI", "F9", "D-Client SRL");
    doc("FactCI", "F10", "D-Client SRL");
    data::Connection other;
    wqivtest::pointAtCompany(&other);
    const auto theirs = [&](outside::Call &) -> QString {
        // this user's list overlaps theirs in one document
        show(keys({"FactCI F10", "FactCI F9"}));
        const QString msg = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
        EXPECT_TRUE(msg.startsWith("Documentele sunt trimise acum catre DPD (trimis de ")) << msg.toStdString();
        EXPECT_EQ(fake->shipmentRequests(), 0);
        throw ui::UserError(QStringLiteral("refuzat")); // DPD refused theirs
    };
    EXPECT_THROW(outside::Ledger(other).run({outside::kAwb, "DPD", outside::keysOfJson(keys({"FactCI F9"})), {}, {}},
                                            {theirs, [](const QString &r) { return r; }, {}}),
                 ui::UserError);
    // theirs ended (refused): this user's press goes through, once
    dlg()->ButtonTrimiteAwbClick();
    EXPECT_EQ(fake->shipmentRequests(), 1);
    EXPECT_EQ(recorded(), "F10:81000000001|DPD|2505|Vanzari|2,F9:81000000001|DPD|2505|Vanzari|2");
}

TEST_F(DpdDialogTest, TheWriteNeedsTheVanzariAccountAndANameToSend)
{
    doc("AVZ_C", "A3", "Ion Pop (PF)", {}, "Cluj", "Cluj-Napoca");
    show(keys({"AVZ_C A3"}));
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Nu se poate identifica serviciul DPD (tabela FirmaServiciiWeb)");
    accounts();
    wqivtest::companySql("insert into firma_servicii_web (firma, client_den) values ('DPD', 'Vanzari')");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Nu se poate identifica serviciul DPD (tabela FirmaServiciiWeb)");
    wqivtest::companySql("delete from firma_servicii_web where client_id is null");

    // counts and weights are sent as typed, but only when they are numbers
    dlg()->EditGrTotala->setText("12.5kg");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Campul \"Greutate totala\" nu contine un numar: \"12.5kg\"");
    dlg()->EditGrTotala->setText("12.5");
    dlg()->EditNrColete->setText("2 colete");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Campul \"Numar colete\" nu contine un numar intreg: \"2 colete\"");
    dlg()->EditNrColete->setText("2");

    // a natural person with nothing before the bracket has no name to send
    dlg()->EditNumeDestinatar->setText("  (PF)");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Campul \"Nume\" este obligatoriu sa-l completati.");
    EXPECT_EQ(fake->shipmentRequests(), 0);
}

TEST_F(DpdDialogTest, ScrieAwbClosesWithOkOnlyAfterTheAwbIsRecorded)
{
    accounts();
    doc("FactCI", "F8", "D-Client SRL");
    dlg()->paramDocumente = keys({"FactCI F8"});
    int result = -1;
    dialogs.onModal("wAwbDpdTrimite", [&](QDialog *) {
        fake->fail("/shipment", Fault::Status, 403, "");
        dlg()->ButtonTrimiteAwb->click();
        EXPECT_TRUE(dlg()->isVisible()) << "a failure keeps the dialog open";
        fake->fail("-", Fault::None);
        dlg()->ButtonTrimiteAwb->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    dlg()->ShowModal([&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(dialogs.errors(), QStringList{"StatusCode=403"});
    EXPECT_EQ(recorded(), "F8:81000000001|DPD|2505|Vanzari|2");
}

} // namespace
