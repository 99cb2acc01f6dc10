// What the shipment dialogs share: the recipient by the address the view chose, the name rule,
// the number boxes and readers, and sending once / recording in one transaction.

#include "database/u_dmCon.h"
#include "screens/couriers/AwbDialogSupport.h"

#include "platform/data/Query.h"
#include "platform/net/NetError.h"
#include "platform/ui/TestSeam.h"

#include "AwbDlgTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

using awbdlgtest::doc;
using awbdlgtest::sql;
using awbdlgtest::value;
using wqivtest::failureOf;

namespace {

awb::Recipient recipientFor(const QString &date, const QString &kind, const QString &nr)
{
    data::Query q(dmCon->conQiv);
    q.setSQL(awb::docPartenerSql({QStringLiteral("partener.mod_livrare_marfa_default")}));
    q.setParam(QStringLiteral("data_doc"), QDate::fromString(date, Qt::ISODate));
    q.setParam(QStringLiteral("tip_doc"), kind);
    q.setParam(QStringLiteral("nr_doc"), nr);
    q.open();
    return awb::recipientOf(q);
}

TEST(AwbShared, RecipientFollowsTheAddressTheViewChose)
{
    // delivery address on the document > work point with an address > partner
    doc("2025-03-01", "AVZ_C", "DR-1", "D-Firma SRL", "Depozit Nord",
        "adr_livrare_judet,adr_livrare_localitate,adr_livrare_strada,adr_livrare_nr_strada,adr_livrare_adresa,"
        "adr_livrare_persoana_contact,adr_livrare_persoana_contact_telefon",
        "'Arges','Pitesti','Str. Livrare','9','ap. 3','Maria','0733000000'");
    doc("2025-03-01", "AVZ_C", "DR-2", "D-Firma SRL", "Depozit Nord");
    doc("2025-03-01", "AVZ_C", "DR-3", "D-Firma SRL", "Fara adresa");
    doc("2025-03-01", "FactCI", "DR-4", "D-Ion Pop");

    EXPECT_EQ(value("select adresa_dedusa from view_doc_adr_livrare where nr_doc = 'DR-1'"), "livrare");
    const awb::Recipient livrare = recipientFor("2025-03-01", "AVZ_C", "DR-1");
    EXPECT_EQ(livrare.nume, "D-Firma SRL Depozit Nord");
    EXPECT_EQ(livrare.judet, "Arges");
    EXPECT_EQ(livrare.localitate, "Pitesti");
    EXPECT_EQ(livrare.adresa, "Str. Livrare 9 ap. 3");
    EXPECT_EQ(livrare.persoanaContact, "Maria");
    EXPECT_EQ(livrare.telefon, "0733000000");
    EXPECT_EQ(livrare.email, "");

    const awb::Recipient pl = recipientFor("2025-03-01", "AVZ_C", "DR-2");
    EXPECT_EQ(pl.judet, "Bihor");
    EXPECT_EQ(pl.localitate, "Oradea");
    EXPECT_EQ(pl.adresa, "Str. Nord 5 hala 2");
    EXPECT_EQ(pl.persoanaContact, "") << "the work point's contact person is not taken";
    EXPECT_EQ(pl.telefon, "0259000000");
    EXPECT_EQ(pl.email, "nord@example.ro");

    // a work point without an address falls back to the partner's
    const awb::Recipient p = recipientFor("2025-03-01", "AVZ_C", "DR-3");
    EXPECT_EQ(p.nume, "D-Firma SRL Fara adresa");
    EXPECT_EQ(p.judet, "Cluj");
    EXPECT_EQ(p.adresa, "Str. Mare 1 bl. A");
    EXPECT_EQ(p.telefon, "0211111111");
    EXPECT_EQ(p.email, "firma@example.ro");

    const awb::Recipient ion = recipientFor("2025-03-01", "FactCI", "DR-4");
    EXPECT_EQ(ion.nume, "D-Ion Pop ");
    EXPECT_EQ(ion.localitate, "Iasi");
    EXPECT_EQ(ion.adresa, "Str. Mica 2 ");

    // a value the dialogs do not know (case matters) leaves everything but the name empty
    data::Query odd(dmCon->conQiv);
    odd.setSQL(QStringLiteral("select 'D-X' as partener, 'PL' as partener_punct_lucru, 'Livrare' as adresa_dedusa,"
                              " 'J' as livrare_judet, '07' as livrare_persoana_contact_telefon"));
    odd.open();
    const awb::Recipient none = awb::recipientOf(odd);
    EXPECT_EQ(none.nume, "D-X PL");
    EXPECT_EQ(none.judet + none.telefon + none.adresa + none.localitate, "");

    // the boxes receive it, the old contents gone
    QLineEdit nume, contact, tel, email, judet, loc, adresa;
    contact.setText(QStringLiteral("from the previous shipment"));
    awb::fillRecipient({&nume, &contact, &tel, &email, &judet, &loc, &adresa}, pl);
    EXPECT_EQ(contact.text(), "");
    EXPECT_EQ(adresa.text(), "Str. Nord 5 hala 2");
    EXPECT_EQ(tel.text(), "0259000000");
}

TEST(AwbShared, RecipientNameRule)
{
    struct Case
    {
        QString typed;
        bool legal;
        int max;
        QString sent;
    } cases[] = {
        {"Ion Popescu (client vechi)", false, 50, "Ion Popescu"},
        {"  Ion Popescu  ", false, 0, "Ion Popescu"},
        {"(nota) Ion", false, 50, ""},
        {"ACME SRL (sediu)", true, 50, "ACME SRL (sediu)"},
        {QString(60, u'x'), false, 50, QString(50, u'x')},
        {QString(60, u'y') + " (n)", true, 50, QString(50, u'y')},
        {QString(60, u'z'), true, 0, QString(60, u'z')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(awb::numeDestinatarGdpr(c.typed, c.legal, c.max), c.sent) << c.typed.toStdString();
}

TEST(AwbShared, NumbersReadOrAreRefusedByName)
{
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    EXPECT_DOUBLE_EQ(awb::readDecimal(QStringLiteral("12,5"), "Ramburs"), 12.5);
    EXPECT_DOUBLE_EQ(awb::readDecimal(QStringLiteral("12.5"), "Ramburs"), 12.5);
    // a point is a decimal separator here too, never a thousands separator
    EXPECT_DOUBLE_EQ(awb::readDecimal(QStringLiteral("2.500"), "Greutate"), 2.5);
    EXPECT_NE(failureOf([] { awb::readDecimal(QStringLiteral("1.234,5"), QStringLiteral("Ramburs numerar")); }), "");
    EXPECT_DOUBLE_EQ(awb::readDecimal(QStringLiteral("  "), "Ramburs"), 0);
    EXPECT_EQ(failureOf([] { awb::readDecimal(QStringLiteral("12 lei"), QStringLiteral("Ramburs numerar")); }),
              "Campul \"Ramburs numerar\" nu contine un numar: \"12 lei\"");
    EXPECT_EQ(awb::readWhole(QStringLiteral("3"), "Colete"), 3);
    EXPECT_NE(failureOf([] { awb::readWhole(QStringLiteral("1,5"), QStringLiteral("Nr. de colete")); }), "");
    // plain decimals at every size, never an exponent, no thousands separator
    for (const auto &[value, text] : std::initializer_list<std::pair<double, const char *>>{
             {7.25, "7,25"}, {100000, "100000"}, {1234567.5, "1234567,5"}, {0.00005, "0,00005"}, {0, "0"}})
        EXPECT_EQ(awb::numberText(value), QString::fromLatin1(text)) << value;

    awb::NumberBox box(2, 0, 9999999999.0);
    EXPECT_EQ(box.text(), "0,00");
    box.setNumberText(QStringLiteral("150,456"));
    EXPECT_EQ(box.text(), "150,46");
    box.setNumberText(QStringLiteral("-3"));
    EXPECT_EQ(box.text(), "0,00") << "below the range goes to the minimum";
    box.setNumberText(QString());
    EXPECT_EQ(box.text(), "0,00");
    awb::NumberBox whole(0, 1, 99);
    whole.setNumberText(QStringLiteral("250"));
    EXPECT_EQ(whole.text(), "99");
    whole.setText(QStringLiteral("7"));
    emit whole.editingFinished();
    EXPECT_EQ(whole.text(), "7");

    // a text put in by code is read at once, as setNumberText reads it
    box.setText(QStringLiteral("77,129"));
    EXPECT_EQ(box.text(), "77,13");
    box.clear();
    EXPECT_EQ(box.text(), "0,00");
    whole.setText(QStringLiteral("abc"));
    EXPECT_EQ(whole.text(), "1");
    // what the user types stays as typed until the box is left
    box.selectAll();
    for (const char *key : {"1", "2", ","}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QCoreApplication::sendEvent(&box, &press);
    }
    EXPECT_EQ(box.text(), "12,");
    emit box.editingFinished();
    EXPECT_EQ(box.text(), "12,00");
    QLocale::setDefault(QLocale::c());
    box.setValue(0);
    EXPECT_EQ(box.text(), "0.00");
}

class AwbSendingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc("2025-03-02", "AVZ_C", nr, "D-Firma SRL");
        awbdlgtest::line("2025-03-02", "AVZ_C", nr, 1);
        awbdlgtest::line("2025-03-02", "AVZ_C", nr, 2);
        outside::setRecorder(kCourier, [this](const QJsonObject &, const QString &, const QString &awbNr) {
            record(awbNr, failLines);
        });
    }
    void TearDown() override
    {
        sql(QStringLiteral("delete from awb where nr_doc = '%1'; delete from doc where nr_doc = '%1';"
                           " delete from lucru_extern")
                .arg(nr));
        QDir(outside::Ledger::journalDir()).removeRecursively();
    }
    // The two statements of a one-document recording; failLines makes the second one fail.
    void record(const QString &awbNr, bool failLines)
    {
        dmCon->conQiv->exec(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc)"
                                           " values ('%1', 'Fan Courier', '2025-03-02', 'AVZ_C', '%2')")
                                .arg(awbNr, nr)
                                .toUtf8());
        dmCon->conQiv->exec(QStringLiteral("update doc_poz set awb = '%1', firma_curier = 'Fan Courier'"
                                           " where nr_doc = '%2' and scv = %3")
                                .arg(awbNr, nr, failLines ? QStringLiteral("'x'") : QStringLiteral("1"))
                                .toUtf8());
    }
    QString stored() const
    {
        return value(QStringLiteral("select (select count(*) from awb where nr_doc = '%1') || '/' ||"
                                    " (select count(*) from doc_poz where nr_doc = '%1' and awb is not null)")
                         .arg(nr));
    }
    QList<outside::DocKey> docs() const { return {{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), nr}}; }

    static inline const QString kCourier = QStringLiteral("FAN Courier");
    QString nr = QStringLiteral("DS-1");
    awb::AwbSending sending;
    ui::ScriptedDialogs dialogs;
    int sent = 0;
    bool failLines = true;
    std::function<QString()> courier = [this] { return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent); };
    void press(awb::AwbSending &s)
    {
        s.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}}, courier,
              [](const QString &reply) { return reply.mid(8, 4); });
    }
    void press() { press(sending); }
};

TEST_F(AwbSendingTest, FailedRecordingKeepsTheAwbForEveryWindowAndTheNextPressOnlyRecords)
{
    const QString msg = failureOf([&] { press(); });
    EXPECT_TRUE(msg.startsWith("AWB-ul 2001 a fost creat la FAN Courier, dar nu a fost inregistrat: ")) << msg.toStdString();
    EXPECT_EQ(stored(), "0/0") << "the awb row went with the failed line update";
    EXPECT_TRUE(sending.hasPendingReply());
    EXPECT_EQ(sending.pendingAwb(), "2001");
    EXPECT_EQ(value("select stare || ' ' || referinta from lucru_extern"), "acceptat 2001");

    // the window closed and opened again (or another user's): it is told, and only records
    awb::AwbSending reopened;
    const QString note = reopened.open(*dmCon->conQiv, docs());
    EXPECT_TRUE(note.startsWith("FAN Courier a acceptat deja AWB-ul 2001 pentru aceste documente")) << note.toStdString();
    EXPECT_TRUE(reopened.hasPendingReply());
    failLines = false;
    EXPECT_EQ(failureOf([&] { press(reopened); }), "");
    EXPECT_EQ(sent, 1) << "the courier was asked once";
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select awb from awb where nr_doc = 'DS-1'"), "2001");
    EXPECT_EQ(value("select stare from lucru_extern"), "inregistrat");
    EXPECT_TRUE(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).isEmpty()) << "the journal is emptied";

    // the first window, shown again, finds nothing left to record
    EXPECT_EQ(sending.open(*dmCon->conQiv, docs()), "");
    EXPECT_FALSE(sending.hasPendingReply());
}

// A kept reply whose row is gone (the database put back from a copy older than the call) is not
// said to be recorded, and stays until the user records or discards it.
TEST_F(AwbSendingTest, AKeptReplyWithoutItsRowIsNotSaidRecorded)
{
    failureOf([&] { press(); });
    sql(QStringLiteral("delete from lucru_extern"));
    failLines = false;
    outside::Ledger ledger(*dmCon->conQiv);
    EXPECT_EQ(ledger.recordJournal(),
              QStringList{"AWB-ul 2001 de la FAN Courier nu a putut fi inregistrat: Trimiterea lui AWB-ul 2001 catre "
                          "FAN Courier nu mai apare in baza de date; nu a fost inregistrat."});
    EXPECT_EQ(stored(), "0/0");
    EXPECT_EQ(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).size(), 1) << "the reply is still kept";

    // the next press offers to discard it; nothing is sent either way
    dialogs.answerConfirm(true);
    EXPECT_EQ(failureOf([&] { press(); }), "Ati renuntat la AWB-ul 2001 de la FAN Courier. Nu s-a trimis nimic.");
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(AwbSendingTest, ARefusalKeepsNothingAndAnOutcomeWithoutReplyIsCheckedBeforeSendingAgain)
{
    failLines = false;
    // no AWB in the reply: nothing was created, the next press asks the courier again
    EXPECT_EQ(failureOf([&] {
                  sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                              [] { return QStringLiteral("{}"); },
                              [](const QString &) -> QString { throw ui::UserError(QStringLiteral("Eroare={}")); });
              }),
              "Eroare={}");
    EXPECT_FALSE(sending.hasPendingReply());
    EXPECT_EQ(value("select stare from lucru_extern"), "esuat");

    // a request that never left (connection refused): failed, not unknown, and told as it was
    const net::NetError refused =
        net::NetError(QStringLiteral("FAN Courier: conexiunea a fost refuzata."), QStringLiteral("detail"), 7)
            .markNothingSent();
    EXPECT_EQ(failureOf([&] {
                  sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                              [&]() -> QString { throw refused; }, [](const QString &r) { return r; });
              }),
              "FAN Courier: conexiunea a fost refuzata.");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "esuat,esuat");

    // the courier did not answer: unknown, not failed
    const QString unknown = failureOf([&] {
        sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                    []() -> QString { throw net::NetError(QStringLiteral("Operation timed out"), 28); },
                    [](const QString &r) { return r; });
    });
    EXPECT_EQ(unknown, "FAN Courier nu a raspuns: Operation timed out\nNu se stie daca FAN Courier a creat AWB-ul. "
                       "Verificati la FAN Courier inainte de a trimite din nou.");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "esuat,esuat,necunoscut");

    // the next press asks first; No sends nothing
    dialogs.answerConfirm(false);
    EXPECT_EQ(failureOf([&] { press(); }), "Nu s-a trimis nimic catre FAN Courier.");
    ASSERT_EQ(dialogs.confirmations().size(), 1);
    EXPECT_TRUE(dialogs.confirmations()[0].contains("s-a incheiat fara raspuns")) << dialogs.confirmations()[0].toStdString();
    EXPECT_EQ(sent, 0);
    // Yes (the user checked at the courier) sends it once
    dialogs.answerConfirm(true);
    press();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "esuat,esuat,renuntat,inregistrat");
}

} // namespace

namespace {

TEST(AwbShared, DocumentListFollowsTheKeyListWithItsBaseOrder)
{
    doc("2025-03-03", "AVZ_C", "DJ-1", "D-Firma SRL", "Depozit Nord", "data_doc_baza,tip_doc_baza,nr_doc_baza",
        "'2025-03-01','Cmd_C','CMD-7'");
    doc("2025-03-03", "FactCI", "DJ-2", "D-Ion Pop", {}, "data_doc_baza,tip_doc_baza,nr_doc_baza",
        "'2025-03-02','AVZ_C','DJ-0'");
    data::Query q(dmCon->conQiv);
    q.setSQL(awb::jsonDocSql());
    q.setParam(QStringLiteral("pJson"),
               QStringLiteral(R"([{"dataDoc":"2025-03-03","tipDoc":"FactCI","nrDoc":"DJ-2"},)"
                              R"({"dataDoc":"2025-03-03","tipDoc":"AVZ_C","nrDoc":"DJ-1","secvente":[{"scv":"1","art":"x"}]}])"));
    q.open();
    EXPECT_EQ(wqivtest::shown(&q, "nr_doc"), (QStringList{"DJ-2", "DJ-1"}));
    EXPECT_EQ(wqivtest::shown(&q, "nr_cmdc"), (QStringList{"", "CMD-7"}));
    EXPECT_EQ(wqivtest::shown(&q, "partener_punct_lucru"), (QStringList{"", "Depozit Nord"}));
    EXPECT_EQ(wqivtest::shown(&q, "magazie_punct_lucru"), (QStringList{"Sediu", "Sediu"}));
}

} // namespace
