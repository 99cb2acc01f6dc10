// What the shipment dialogs share: the recipient by the address the view chose, the name rule,
// the number boxes and readers, and sending once / recording in one transaction.

#include "database/u_dmCon.h"
#include "screens/couriers/AwbDialogSupport.h"
#include "settings/AppConfig.h"

#include "platform/data/Query.h"
#include "platform/net/NetError.h"
#include "platform/ui/TestSeam.h"

#include "AwbDlgTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <thread>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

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
        sql(QStringLiteral("delete from awb where nr_doc like 'DS-%'; delete from doc where nr_doc like 'DS-%';"
                           " delete from lucru_extern"));
        QDir(outside::Ledger::journalDir()).removeRecursively();
    }
    // The two statements of a one-document recording; failLines makes the second one fail.
    // The connection a recording runs on: the module's, or that of a ledger on another thread
    // (another instance of the program).
    static inline thread_local data::Connection *recordingOn = nullptr;
    void record(const QString &awbNr, bool failLines)
    {
        data::Connection *con = recordingOn ? recordingOn : dmCon->conQiv;
        con->exec(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc)"
                                           " values ('%1', 'Fan Courier', '2025-03-02', 'AVZ_C', '%2')")
                                .arg(awbNr, nr)
                                .toUtf8());
        con->exec(QStringLiteral("update doc_poz set awb = '%1', firma_curier = 'Fan Courier'"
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
    awb::AwbSending::Send courier = [this](outside::Call &call) {
        call.creating();
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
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
              QStringList{"AWB-ul 2001 de la FAN Courier nu a putut fi inregistrat: Trimiterea AWB-ului 2001 catre "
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
                              [](outside::Call &call) { call.creating(); return QStringLiteral("{}"); },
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
                              [&](outside::Call &call) -> QString { call.creating(); throw refused; },
                              [](const QString &r) { return r; });
              }),
              "FAN Courier: conexiunea a fost refuzata.");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "esuat,esuat");

    // the courier did not answer: unknown, not failed
    const QString unknown = failureOf([&] {
        sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                    [](outside::Call &call) -> QString {
                        call.creating();
                        throw net::NetError(QStringLiteral("Operation timed out"), 28);
                    },
                    [](const QString &r) { return r; });
    });
    EXPECT_EQ(unknown, "Operation timed out\nNu se stie daca FAN Courier a creat AWB-ul. "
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

// The journal's entries on disk.
QStringList journalFiles() { return QDir(outside::Ledger::journalDir()).entryList(QDir::Files); }

// The journal's one entry rewritten with senderDone as given (as its sender wrote it before or
// after keeping the reply in the row); the entry as it now stands.
QJsonObject rewriteJournalEntry(bool senderDone)
{
    const QStringList files = journalFiles();
    EXPECT_EQ(files.size(), 1);
    if (files.size() != 1)
        return {};
    QFile f(QDir(outside::Ledger::journalDir()).filePath(files[0]));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QJsonObject entry = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    entry.insert(QStringLiteral("senderDone"), senderDone);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(entry).toJson());
    return entry;
}

// Ends the session that holds a claim's lock, as a killed program's would end, and waits until
// the server has let the lock go.
void endSenderSession()
{
    // this database's claims only: other test binaries send in databases of their own
    const QString lockOf = QStringLiteral(" from pg_locks where locktype = 'advisory' and classid = %1 and database ="
                                          " (select oid from pg_database where datname = current_database())")
                               .arg(outside::Ledger::kLockClass);
    sql("select pg_terminate_backend(pid)" + lockOf);
    for (int i = 0; i < 200 && value("select count(*)" + lockOf) != "0"; ++i)
        QThread::msleep(10);
}

// Two users both checked at the courier after an unknown outcome and both answered Yes: the
// first one's press discards, sends and records; the second one's discard finds the work settled
// and stops instead of sending a second shipment.
TEST_F(AwbSendingTest, OfTwoYesesToOneUnknownOutcomeOnlyTheFirstSends)
{
    failLines = false;
    failureOf([&] {
        sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                    [](outside::Call &call) -> QString {
                        call.creating();
                        throw net::NetError(QStringLiteral("FAN Courier: nu a raspuns in 60 s."), 28);
                    },
                    [](const QString &r) { return r; });
    });
    ASSERT_EQ(value("select stare from lucru_extern"), "necunoscut");

    awb::AwbSending first;
    first.open(*dmCon->conQiv, docs());
    QString firstOutcome = QStringLiteral("not pressed");
    outside::Ledger ledger(*dmCon->conQiv);
    const QString second = failureOf([&] {
        ledger.run({outside::kAwb, kCourier, docs(), {}, {}},
                   {courier, [](const QString &reply) { return reply.mid(8, 4); },
                    [&](const QString &, const ui::MessageText &) {
                        // while the second user reads the question, the first one answers Yes
                        dialogs.answerConfirm(true);
                        firstOutcome = failureOf([&] { press(first); });
                        return true;
                    }});
    });
    EXPECT_EQ(firstOutcome, "");
    EXPECT_EQ(second, "Intre timp trimiterea catre FAN Courier a fost rezolvata de alta sesiune; nu s-a trimis "
                      "nimic. Verificati documentele inainte de a apasa din nou.");
    EXPECT_EQ(sent, 1) << "one new shipment";
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "renuntat,inregistrat");
}

// A dialog opened on a kept reply only records it; when another window recorded that reply
// before the press, the press says so, sends nothing and ends the dialog's work.
TEST_F(AwbSendingTest, APressThatOnlyRecordsNeverSendsEvenWhenTheReplyWasRecordedMeanwhile)
{
    failureOf([&] { press(); });
    failLines = false;
    awb::AwbSending a, b;
    a.open(*dmCon->conQiv, docs());
    b.open(*dmCon->conQiv, docs());
    ASSERT_TRUE(a.hasPendingReply() && b.hasPendingReply());
    EXPECT_EQ(failureOf([&] { press(a); }), "");
    // the dialogs hand no request over for a press that only records
    EXPECT_EQ(failureOf([&] { b.run(*dmCon->conQiv, {outside::kAwb, kCourier, {}, {}, {}}, {}, {}); }), "");
    EXPECT_EQ(dialogs.messages().value(0), "AWB-ul 2001 de la FAN Courier a fost inregistrat intre timp din alta "
                                           "fereastra; nu s-a trimis nimic.");
    EXPECT_FALSE(b.hasPendingReply());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
}

// A sender is gone only when it can no longer be calling. Its session's lock proves it alive
// however old the claim; without the lock (its session ended during the call, the program still
// waiting for the courier) it is not gone before the claim's deadline: the other user is told
// until when the call may still be answered, and nothing is offered. Only past the deadline is
// the other user asked; a reply that then arrives for the claim given up is kept and told.
TEST_F(AwbSendingTest, ASenderIsGoneOnlyWhenItCanNoLongerBeCalling)
{
    failLines = false;
    awb::AwbSending other;
    int otherSent = 0;
    const auto otherPress = [&] {
        return failureOf([&] {
            other.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                      [&](outside::Call &call) {
                          call.creating();
                          return QStringLiteral("{\"awb\":\"%1\"}").arg(3000 + ++otherSent);
                      },
                      [](const QString &reply) { return reply.mid(8, 4); });
        });
    };
    struct Case
    {
        const char *what;
        bool endSession;    // the sender's database session ends during its call
        bool pastDeadline;  // ... and its call can no longer be answered
        const char *told;   // the start of what the other user reads (a question when asked)
        const char *states; // the claims afterwards
        const char *awbs;   // recorded on the document
    };
    const Case cases[] = {
        {"live, a day old by the clock", false, true, "Documentele sunt trimise acum catre FAN Courier (trimis de ",
         "inregistrat", "2001"},
        {"session ended, call still answerable", true, false,
         "Trimiterea catre FAN Courier (trimis de ", "inregistrat", "2002"},
        {"session ended, past the deadline", true, true,
         "Trimiteti din nou catre FAN Courier? Raspundeti Da doar daca ati verificat", "renuntat,inregistrat", "3001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("delete from lucru_extern; update doc_poz set awb = null, firma_curier = null where nr_doc = 'DS-1';"
            " delete from awb where nr_doc = 'DS-1'");
        QDir(outside::Ledger::journalDir()).removeRecursively();
        dialogs.clear();
        dialogs.answerConfirm(true);
        QString whileSending;
        courier = [&](outside::Call &call) {
            call.creating();
            sql("update lucru_extern set creat = now() - interval '1 day'");
            if (c.endSession)
                endSenderSession();
            if (c.pastDeadline)
                sql("update lucru_extern set raspuns_pana = now() - interval '1 second'");
            whileSending = otherPress();
            return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
        };
        const int before = otherSent;
        const QString mine = failureOf([&] { press(); });
        const QString told = dialogs.confirmations().isEmpty() ? whileSending : dialogs.confirmations()[0];
        EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.told))) << told.toStdString();
        EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), c.states);
        EXPECT_EQ(value("select string_agg(awb, ',') from awb where nr_doc = 'DS-1'"), c.awbs);
        if (!c.pastDeadline) {
            EXPECT_TRUE(dialogs.confirmations().isEmpty()) << "nothing is offered while the call may be answered";
            EXPECT_TRUE(whileSending.contains("a pierdut legatura cu baza de date, iar raspunsul lui FAN Courier mai "
                                              "poate veni pana la "))
                << whileSending.toStdString();
            EXPECT_EQ(otherSent, before);
            EXPECT_EQ(mine, "");
        }
        if (c.endSession && c.pastDeadline) {
            // the sender here lives on, its answer yet to come: the text says only what is known
            EXPECT_TRUE(told.contains("programul care o trimitea s-a oprit sau a pierdut legatura cu baza de date, "
                                      "iar timpul in care FAN Courier putea raspunde a trecut"))
                << told.toStdString();
            EXPECT_EQ(otherSent, before + 1);
            // the late reply is kept (row and journal) and told: the two AWBs exist at the courier
            EXPECT_TRUE(mine.startsWith("FAN Courier a acceptat AWB-ul 2003, dar intre timp s-a renuntat la aceasta "
                                        "trimitere din alta sesiune"))
                << mine.toStdString();
            EXPECT_EQ(value("select referinta from lucru_extern where raspuns like '%2003%'"), "2003");
            EXPECT_EQ(journalFiles().size(), 1) << "the accepted reply is kept";
        }
    }
}

// A sender taken for gone before its creating request (its session ended and its deadline passed
// while it logged in) sends nothing: the renewal before that request finds the claim no longer
// its own.
TEST_F(AwbSendingTest, ASenderTakenForGoneBeforeItsCreatingRequestSendsNothing)
{
    failLines = false;
    QString otherSaw;
    courier = [&](outside::Call &call) {
        endSenderSession();
        sql("update lucru_extern set raspuns_pana = now() - interval '1 second'");
        outside::Ledger ledger(*dmCon->conQiv);
        otherSaw = failureOf([&] {
            ledger.settle(*ledger.pendingFor(outside::kAwb, docs()), [](const QString &, const ui::MessageText &) { return false; });
        });
        call.creating();
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    const QString msg = failureOf([&] { press(); });
    EXPECT_EQ(otherSaw, "Nu s-a trimis nimic catre FAN Courier.");
    EXPECT_EQ(msg, "Trimiterea catre FAN Courier a fost luata drept oprita de alta sesiune (legatura cu baza de "
                   "date s-a pierdut); nu s-a trimis nimic.");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(value("select stare from lucru_extern"), "necunoscut") << "as the other user was told";
}

// A sender whose own session ended before its creating request (nobody took it for gone) renews
// its claim on the module's connection: the deadline covers the request it makes (the service's
// time-out from the renewal on), another user is told the call may still be answered, and the
// shipment is made and recorded once.
TEST_F(AwbSendingTest, ASenderWhoseSessionEndedBeforeItsCreatingRequestStillCoversIt)
{
    failLines = false;
    QString otherSaw, covered;
    courier = [&](outside::Call &call) {
        endSenderSession();
        sql("update lucru_extern set raspuns_pana = now() + interval '1 second'");
        call.creating();
        covered = value(QStringLiteral("select raspuns_pana >= now() + interval '%1 milliseconds' from lucru_extern")
                            .arg(AppConfig::timeouts(AppConfig::Service::Couriers).totalMs));
        sql("update lucru_extern set creat = now() - interval '1 day'");
        outside::Ledger ledger(*dmCon->conQiv);
        otherSaw = failureOf([&] {
            ledger.settle(*ledger.pendingFor(outside::kAwb, docs()), [](const QString &, const ui::MessageText &) { return true; });
        });
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    EXPECT_EQ(failureOf([&] { press(); }), "");
    EXPECT_EQ(covered, "t");
    EXPECT_TRUE(otherSaw.contains("a pierdut legatura cu baza de date, iar raspunsul lui FAN Courier mai poate veni"))
        << otherSaw.toStdString();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "inregistrat");
}

// While the other user is asked whether to send again (the sender taken for gone), the sender's
// reply arrives and is recorded: the Yes discards nothing and sends nothing, and says what it found.
TEST_F(AwbSendingTest, AYesToSendAgainNeverDiscardsAReplyKeptMeanwhile)
{
    failLines = false;
    std::promise<void> asked, answer;
    QString theirs;
    int theirSends = 0;
    std::thread other;
    courier = [&](outside::Call &call) {
        call.creating();
        endSenderSession();
        sql("update lucru_extern set raspuns_pana = now() - interval '1 second'");
        other = std::thread([&] {
            data::Connection con;
            wqivtest::pointAtCompany(&con);
            theirs = failureOf([&] {
                outside::Ledger(con).run({outside::kAwb, kCourier, docs(), {}, {}},
                                         {[&](outside::Call &c) {
                                              c.creating();
                                              ++theirSends;
                                              return QStringLiteral("{\"awb\":\"9999\"}");
                                          },
                                          [](const QString &reply) { return reply.mid(8, 4); },
                                          [&](const QString &, const ui::MessageText &) {
                                              asked.set_value();
                                              answer.get_future().wait();
                                              return true;
                                          }});
            });
        });
        asked.get_future().wait();
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    const QString mine = failureOf([&] { press(); });
    answer.set_value();
    other.join();
    EXPECT_EQ(mine, "");
    EXPECT_EQ(theirs, "AWB-ul 2001 de la FAN Courier a fost inregistrat intre timp; nu s-a trimis nimic.");
    EXPECT_EQ(theirSends, 0);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "inregistrat");
}

// A kept reply that cannot be recorded: its user is asked whether to discard it, and meanwhile
// another window records it. The Yes is not reported as a discard.
TEST_F(AwbSendingTest, ADiscardThatFindsTheReplyRecordedSaysSo)
{
    failureOf([&] { press(); });
    ASSERT_TRUE(sending.hasPendingReply());
    awb::AwbSending window;
    window.open(*dmCon->conQiv, docs());
    QString question;
    const QString msg = failureOf([&] {
        outside::Ledger(*dmCon->conQiv).settle(*outside::Ledger(*dmCon->conQiv).pendingFor(outside::kAwb, docs()),
                                               [&](const QString &q, const ui::MessageText &) {
                                                   question = q;
                                                   failLines = false;
                                                   EXPECT_EQ(failureOf([&] { press(window); }), "");
                                                   return true;
                                               });
    });
    EXPECT_TRUE(question.startsWith("Renuntati la AWB-ul 2001? Renuntati doar daca")) << "the question comes first";
    EXPECT_EQ(msg, "AWB-ul 2001 de la FAN Courier a fost inregistrat intre timp; nu s-a renuntat la nimic.");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
}

// A second instance of the program for the same user, starting while the sender has written its
// journal but not yet its row, leaves the entry to the sender, which records it once.
TEST_F(AwbSendingTest, AJournalEntryIsRecordedOnlyOnceItsSenderIsDone)
{
    failLines = false;
    std::promise<void> holding;
    QStringList said{QStringLiteral("not run")};
    std::thread start;
    courier = [&](outside::Call &call) {
        call.creating();
        start = std::thread([&] {
            // the row is held, so that the sender stops between its journal and its row
            data::Connection holder, con;
            wqivtest::pointAtCompany(&holder);
            wqivtest::pointAtCompany(&con);
            holder.begin();
            holder.exec("select 1 from lucru_extern for update");
            holding.set_value();
            for (int i = 0; i < 500 && journalFiles().isEmpty(); ++i)
                QThread::msleep(10);
            said = outside::Ledger(con).recordJournal();
            holder.commit();
        });
        holding.get_future().wait();
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    const QString mine = failureOf([&] { press(); });
    start.join();
    EXPECT_EQ(said, QStringList()) << "the live sender's entry is left to it";
    EXPECT_EQ(mine, "");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select stare from lucru_extern"), "inregistrat");
    EXPECT_TRUE(journalFiles().isEmpty());
}

// The sender's session ends as it goes to keep its reply, past the claim's deadline: another
// instance of the program for the same user takes it for gone and records the reply from the
// journal while the sender keeps it in the row. The sender then says truly that the AWB is
// recorded, once; it never advises cancelling what is "too much".
TEST_F(AwbSendingTest, ASenderWhoseReplyWasRecordedFromItsJournalSaysSo)
{
    failLines = false;
    // Who does what is decided by the sessions, not by timing: the claim's own session (holding
    // the claim's lock) ends as it goes to keep the reply; the other instance's session (marked
    // "altul") goes on; any other, the sender's module session, waits to keep the reply until the
    // other instance has recorded it.
    const QString trigger = QStringLiteral(R"sql(
        create function t_zabava() returns trigger language plpgsql as $$
        begin
            if coalesce(current_setting('wqiv.rol', true), '') = 'altul' then
                return null;
            end if;
            if exists (select 1 from pg_locks where pid = pg_backend_pid() and locktype = 'advisory'
                       and classid = %1) then
                perform pg_terminate_backend(pg_backend_pid());
                perform pg_sleep(10);
            end if;
            -- bounded only against a hang
            for i in 1..6000 loop
                exit when exists (select 1 from lucru_extern where stare = 'inregistrat');
                perform pg_sleep(0.01);
            end loop;
            return null;
        end $$;
        create trigger t_zabava before update on lucru_extern for each statement execute function t_zabava();)sql")
                                .arg(outside::Ledger::kLockClass);
    QStringList said{QStringLiteral("not run")};
    std::thread start;
    courier = [&](outside::Call &call) {
        call.creating();
        sql("update lucru_extern set raspuns_pana = now() - interval '1 second'");
        sql(trigger);
        start = std::thread([&] {
            // a second instance starting: it reads the journal once the claim's lock is gone
            const QString locks = QStringLiteral("select count(*) from pg_locks where locktype = 'advisory'"
                                                 " and classid = %1")
                                      .arg(outside::Ledger::kLockClass);
            for (int i = 0; i < 6000 && (journalFiles().isEmpty() || value(locks) != "0"); ++i)
                QThread::msleep(10);
            data::Connection con;
            wqivtest::pointAtCompany(&con);
            con.exec("select set_config('wqiv.rol', 'altul', false)");
            recordingOn = &con;
            said = outside::Ledger(con).recordJournal();
        });
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    const QString mine = failureOf([&] { press(); });
    start.join();
    sql("drop trigger t_zabava on lucru_extern; drop function t_zabava()");
    EXPECT_EQ(said, QStringList{"AWB-ul 2001 de la FAN Courier a fost inregistrat (raspuns pastrat de la o trimitere "
                                "anterioara)."});
    EXPECT_EQ(mine, "");
    EXPECT_EQ(dialogs.messages(), QStringList{"FAN Courier a acceptat AWB-ul 2001, iar raspunsul pastrat a fost "
                                              "inregistrat intre timp de alta sesiune. Documentele au AWB-ul 2001, o "
                                              "singura data."});
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select stare from lucru_extern"), "inregistrat");
    EXPECT_TRUE(journalFiles().isEmpty());
}

// A reply kept only in the journal while its row still reads "being sent": the sender ended
// between writing its journal and its row, or finished without reaching the database. When that
// reply cannot be recorded, its user is asked whether to give it up, and a Yes gives it up,
// instead of telling of a send in progress that is not.
TEST_F(AwbSendingTest, AJournalReplyWhoseRowStillReadsSendingCanBeGivenUp)
{
    struct Case
    {
        const char *what;
        bool senderDone;      // as the journal says
        const char *deadline; // the claim's raspuns_pana
    };
    const Case cases[] = {
        {"the sender ended before its row, past the deadline", false, "now() - interval '1 second'"},
        {"the sender done, its row never reached", true, "now() + interval '1 hour'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("delete from lucru_extern");
        QDir(outside::Ledger::journalDir()).removeRecursively();
        dialogs.clear();
        awb::AwbSending sender;
        failureOf([&] { press(sender); }); // accepted, its recording fails
        const QString awbNr = QString::number(2000 + sent);
        sql(QStringLiteral("update lucru_extern set stare = 'trimis', raspuns = null, referinta = null,"
                           " raspuns_pana = %1")
                .arg(QString::fromLatin1(c.deadline)));
        rewriteJournalEntry(c.senderDone);

        awb::AwbSending window;
        const QString note = window.open(*dmCon->conQiv, docs());
        EXPECT_TRUE(note.startsWith("FAN Courier a acceptat deja AWB-ul " + awbNr)) << note.toStdString();
        dialogs.answerConfirm(true);
        const int before = sent;
        const QString msg = failureOf([&] { press(window); });
        ASSERT_EQ(dialogs.confirmations().size(), 1);
        EXPECT_TRUE(dialogs.confirmations()[0].startsWith("Renuntati la AWB-ul " + awbNr + "?"));
        EXPECT_EQ(msg.toStdString(),
                  ("Ati renuntat la AWB-ul " + awbNr + " de la FAN Courier. Nu s-a trimis nimic.").toStdString());
        EXPECT_EQ(sent, before);
        EXPECT_EQ(value("select stare from lucru_extern"), "renuntat");
        EXPECT_TRUE(journalFiles().isEmpty());
        EXPECT_EQ(stored(), "0/0");
    }
}

// A reply kept in this user's journal and recorded meanwhile from another machine (whose window
// found it in the row): the documents are not said to have an AWB waiting to be recorded, the
// entry goes, and the next press sends nothing.
TEST_F(AwbSendingTest, AJournalReplyRecordedFromAnotherMachineIsNotPending)
{
    failureOf([&] { press(); });
    ASSERT_EQ(journalFiles().size(), 1);
    // the other machine's window records the row; its own journal is elsewhere
    failLines = false;
    sql("begin; update lucru_extern set stare = 'inregistrat'; commit");
    record(QStringLiteral("2001"), false);
    sql("update doc_poz set awb = '2001', firma_curier = 'Fan Courier' where nr_doc = 'DS-1'"); // all its lines

    awb::AwbSending window;
    EXPECT_EQ(window.open(*dmCon->conQiv, docs()).toStdString(), "");
    EXPECT_FALSE(window.hasPendingReply());
    EXPECT_TRUE(journalFiles().isEmpty());
    const QString msg = failureOf([&] { press(window); });
    EXPECT_TRUE(msg.contains("are deja AWB-ul 2001")) << msg.toStdString();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/2");
}

// Pending work over two documents, one of them deleted since: it is settled from the one that
// remains, with a message; a list that still names the deleted one cannot be chosen.
TEST_F(AwbSendingTest, PendingWorkOverADeletedDocumentIsSettledFromTheRest)
{
    failLines = false;
    doc("2025-03-02", "AVZ_C", "DS-2", "D-Firma SRL");
    const outside::DocKey f2{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), QStringLiteral("DS-2")};
    failureOf([&] {
        sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, {docs()[0], f2}, {}, {}},
                    [](outside::Call &call) -> QString {
                        call.creating();
                        throw net::NetError(QStringLiteral("Operation timed out"), 28);
                    },
                    [](const QString &r) { return r; });
    });
    ASSERT_EQ(value("select stare from lucru_extern"), "necunoscut");
    sql("delete from doc where nr_doc = 'DS-2'");
    dialogs.answerConfirm(true);
    EXPECT_EQ(failureOf([&] { press(); }), "");
    ASSERT_EQ(dialogs.confirmations().size(), 1);
    EXPECT_TRUE(dialogs.confirmations()[0].contains(
        "Documentele AVZ_C DS-2 nu mai exista (au fost sterse intre timp); trimiterea neterminata se incheie pentru "
        "documentele ramase."))
        << dialogs.confirmations()[0].toStdString();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "renuntat,inregistrat");
}

// A reply kept in this user's journal whose documents were all deleted since: no window can open
// on them any more, so the start asks whether to give it up. No keeps it as it was; Yes gives it
// up from the state it was shown in, and a row settled while the question was on screen is said
// as found. While one of its documents remains, a window settles it and the start does not ask.
TEST_F(AwbSendingTest, AJournalReplyWhoseDocumentsAreAllGoneIsOfferedToBeGivenUpAtStart)
{
    const outside::DocKey f2{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), QStringLiteral("DS-2")};
    struct Case
    {
        const char *what;
        const char *deleted;   // the documents deleted after the reply was kept
        bool yes;              // the answer
        const char *meanwhile; // another session's step while the question is on screen
        const char *said;      // the start of the line the start reports (%1: the AWB)
        const char *state;     // the claim afterwards
        int files;             // journal files afterwards
    };
    const Case cases[] = {
        {"No keeps it", "'DS-1', 'DS-2'", false, "", "AWB-ul %1 de la FAN Courier nu a putut fi inregistrat: ",
         "acceptat", 1},
        {"Yes gives it up", "'DS-1', 'DS-2'", true, "",
         "Ati renuntat la AWB-ul %1 de la FAN Courier. Nu s-a trimis nimic.", "renuntat", 0},
        {"Yes, recorded meanwhile", "'DS-1', 'DS-2'", true, "update lucru_extern set stare = 'inregistrat'",
         "AWB-ul %1 de la FAN Courier a fost inregistrat intre timp; nu s-a renuntat la nimic.", "inregistrat", 0},
        {"one document remains", "'DS-2'", true, "", "AWB-ul %1 de la FAN Courier nu a putut fi inregistrat: ",
         "acceptat", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("delete from lucru_extern; delete from doc where nr_doc like 'DS-%'");
        QDir(outside::Ledger::journalDir()).removeRecursively();
        dialogs.clear();
        doc("2025-03-02", "AVZ_C", nr, "D-Firma SRL");
        awbdlgtest::line("2025-03-02", "AVZ_C", nr, 1);
        doc("2025-03-02", "AVZ_C", "DS-2", "D-Firma SRL");
        failLines = true;
        awb::AwbSending window;
        const QString first = failureOf([&] {
            window.run(*dmCon->conQiv, {outside::kAwb, kCourier, {docs()[0], f2}, {}, {}}, courier,
                        [](const QString &reply) { return reply.mid(8, 4); });
        });
        const QString awbNr = QString::number(2000 + sent);
        ASSERT_EQ(value("select count(*) from lucru_extern"), "1") << first.toStdString();
        ASSERT_EQ(value("select stare from lucru_extern"), "acceptat");
        sql(QStringLiteral("delete from doc where nr_doc in (%1)").arg(QString::fromLatin1(c.deleted)));

        dialogs.answerConfirm(c.yes);
        const QStringList said = outside::Ledger(*dmCon->conQiv).recordJournal([&](const QString &question, const ui::MessageText &context) {
            if (*c.meanwhile)
                sql(QString::fromLatin1(c.meanwhile));
            return ui::confirm(question, context);
        });
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].startsWith(QString::fromLatin1(c.said).arg(awbNr))) << said[0].toStdString();
        EXPECT_EQ(value("select stare from lucru_extern"), c.state);
        EXPECT_EQ(journalFiles().size(), c.files);
        EXPECT_EQ(stored(), "0/0");
        if (QByteArray(c.deleted) == "'DS-2'") {
            EXPECT_TRUE(dialogs.confirmations().isEmpty()) << "a window settles it from the document that remains";
            continue;
        }
        ASSERT_EQ(dialogs.confirmations().size(), 1);
        EXPECT_EQ(dialogs.confirmations()[0].toStdString(),
                  QStringLiteral("Renuntati la AWB-ul %1 de la FAN Courier? Renuntati doar daca AWB-ul %1 a fost anulat "
                                 "la FAN Courier sau nu mai trebuie; cu Nu, raspunsul ramane pastrat si este aratat din "
                                 "nou la fiecare pornire.\n\nAWB-ul %1 nu mai poate fi inregistrat: documentele AVZ_C "
                                 "DS-1, AVZ_C DS-2 nu mai exista (au fost sterse intre timp).")
                      .arg(awbNr)
                      .toStdString())
            << "the question is shown whole";
    }
    EXPECT_EQ(sent, 4) << "one send per case; the start sends nothing";
}

// A journal reply whose sender is not done (another instance of the program for this user, still
// at it or cut off from the database before its deadline) is that sender's: the user reads that
// the reply is kept and will be recorded once that sender is done or gone, not that it may still
// come; a discard of it changes nothing, and the journal file, the only copy of the reply, stays.
TEST_F(AwbSendingTest, AJournalReplyWhoseSenderIsNotDoneIsToldKeptAndIsNotDiscarded)
{
    struct Case
    {
        const char *sender;
        bool holdsLock;
        QString told;
    };
    const Case cases[] = {
        {"live", true,
         "FAN Courier a acceptat AWB-ul 2001 pentru aceste documente (trimis de d-tester la %1). Raspunsul este "
         "pastrat in jurnalul acestui utilizator si va fi inregistrat dupa ce programul care l-a trimis termina "
         "trimiterea sau nu mai poate trimite.\nNu se trimite nimic."},
        {"cut off", false,
         "FAN Courier a acceptat AWB-ul 2001 pentru aceste documente (trimis de d-tester la %1). Raspunsul este "
         "pastrat in jurnalul acestui utilizator si va fi inregistrat dupa ce programul care l-a trimis termina "
         "trimiterea sau nu mai poate trimite (apasati din nou de la %2).\nNu se trimite nimic."},
    };
    failureOf([&] { press(); }); // accepted, not recorded: the reply is in the journal
    // as the sender wrote it before keeping it in the row, and the row as that sender's
    const QJsonObject entry = rewriteJournalEntry(false);
    const QString written = QDateTime::fromString(entry.value("created").toString(), Qt::ISODate)
                                .toLocalTime()
                                .toString("dd.MM.yyyy HH:mm");
    sql("update lucru_extern set stare = 'trimis', raspuns_pana = date_trunc('minute', now()) + interval '1 hour 20 s'");
    // 20 s into a minute: a press goes from the next one
    const QString from = QDateTime::fromSecsSinceEpoch(
                             value("select extract(epoch from date_trunc('minute', now()) + interval '1 hour 1 minute')"
                                   "::bigint")
                                 .toLongLong())
                             .toLocalTime()
                             .toString("HH:mm");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sender);
        data::Connection sender;
        wqivtest::pointAtCompany(&sender);
        sender.open();
        if (c.holdsLock)
            sender.exec(QStringLiteral("select pg_advisory_lock(%1, cast(id % 2147483647 as integer)) from lucru_extern")
                            .arg(outside::Ledger::kLockClass)
                            .toUtf8());
        outside::Ledger ledger(*dmCon->conQiv);
        const auto p = ledger.pendingFor(outside::kAwb, docs());
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->inJournal);
        EXPECT_EQ(p->state, outside::State::Sending);
        const QString told = c.told.arg(written, from);
        awb::AwbSending window; // opened now on the documents
        EXPECT_EQ(window.open(*dmCon->conQiv, docs()).toStdString(), told.toStdString());
        EXPECT_EQ(failureOf([&] { press(window); }).toStdString(), told.toStdString());
        EXPECT_FALSE(ledger.discard(*p));
        EXPECT_EQ(journalFiles().size(), 1) << "the only copy of the reply stays";
        EXPECT_EQ(value("select stare from lucru_extern"), "trimis");
        EXPECT_EQ(sent, 1);
    }
}

// The states the client knows are the ones the table of states lists, with the same open flags;
// the row's state is one of them by a foreign key, and o_lucru_extern_deschis() reads the flags.
TEST_F(AwbSendingTest, TheClientsStatesAreTheTables)
{
    QStringList mine;
    for (const QString &s : outside::stateNames())
        mine << s + u':' + (outside::stateIsOpen(*outside::stateOf(s)) ? "true" : "false");
    mine.sort();
    EXPECT_EQ(value("select string_agg(stare || ':' || deschis, ',' order by stare) from lucru_extern_stari"),
              mine.join(','));
    EXPECT_EQ(value("select string_agg(stare || ':' || o_lucru_extern_deschis(stare), ',' order by stare)"
                    " from lucru_extern_stari"),
              mine.join(','));
    try {
        dmCon->conQiv->exec("insert into lucru_extern (domeniu, serviciu, stare, utilizator)"
                            " values ('AWB', 'x', 'pierdut', 'x')");
        ADD_FAILURE() << "a state the table does not list was stored";
    } catch (const data::DataError &e) {
        EXPECT_EQ(e.sqlState(), "23503") << e.what();
    }
}

// A database put back from an older copy hands the same claim ids out again: a journal entry is
// matched to its own claim only, by its token.
TEST_F(AwbSendingTest, AJournalEntryMatchesOnlyItsOwnClaimInADatabasePutBack)
{
    failureOf([&] { press(); });
    const QString id = value("select id from lucru_extern");
    failLines = false;
    for (const char *state : {"inregistrat", "acceptat", "trimis"}) {
        SCOPED_TRACE(state);
        sql(QStringLiteral("delete from lucru_extern; insert into lucru_extern (id, domeniu, serviciu, stare,"
                           " utilizator, jeton, referinta) values (%1, 'AWB', 'FAN Courier', '%2', 'altcineva',"
                           " 'alt-jeton', '9999')")
                .arg(id, QString::fromLatin1(state)));
        const QStringList said = outside::Ledger(*dmCon->conQiv).recordJournal();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains("nu mai apare in baza de date")) << said[0].toStdString();
        EXPECT_EQ(value("select stare || ' ' || referinta from lucru_extern"), QString::fromLatin1(state) + " 9999");
        EXPECT_EQ(stored(), "0/0");
        EXPECT_EQ(journalFiles().size(), 1);
    }
    // a new claim given the same id (another document's) keeps a journal file of its own
    const QString before = journalFiles().value(0);
    sql(QStringLiteral("delete from lucru_extern; select setval('lucru_extern_id_seq', %1, false)").arg(id));
    doc("2025-03-02", "AVZ_C", "DS-2", "D-Firma SRL");
    failLines = true;
    awb::AwbSending window;
    const QString fresh = failureOf([&] {
        window.run(*dmCon->conQiv,
                    {outside::kAwb, kCourier, {{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), QStringLiteral("DS-2")}}, {}, {}},
                    courier, [](const QString &reply) { return reply.mid(8, 4); });
    });
    EXPECT_TRUE(fresh.startsWith("AWB-ul 2002 a fost creat")) << fresh.toStdString();
    EXPECT_EQ(value("select id || ' ' || stare from lucru_extern"), id + " acceptat");
    EXPECT_EQ(journalFiles().size(), 2);
    EXPECT_TRUE(journalFiles().contains(before));
}

// The courier accepted, then the reply could be kept neither in the journal (its folder cannot
// be written) nor in the database (the connection lost): the message names the AWB to note and
// does not advise a press that could not record it.
TEST_F(AwbSendingTest, AReplyKeptNowhereIsNamedToBeNotedAndNoPressIsAdvised)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString dir = outside::Ledger::journalDir();
    QDir().mkpath(QFileInfo(dir).path());
    QFile blocker(dir); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sql(R"sql(create function t_taie() returns trigger language plpgsql as
              $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;
              create trigger t_taie before update on lucru_extern for each row
                when (new.stare is distinct from old.stare) execute function t_taie();)sql");
    const QString msg = failureOf([&] { press(); });
    sql("drop trigger t_taie on lucru_extern; drop function t_taie()");
    qputenv("XDG_DATA_HOME", oldHome);
    EXPECT_TRUE(msg.startsWith("AWB-ul 2001 a fost creat la FAN Courier, dar nu a fost inregistrat: ")) << msg.toStdString();
    EXPECT_TRUE(msg.contains("nu a putut fi pastrat nici in baza de date, nici in jurnal")) << msg.toStdString();
    EXPECT_TRUE(msg.contains("Notati AWB-ul 2001")) << msg.toStdString();
    EXPECT_FALSE(msg.contains("Apasati din nou")) << msg.toStdString();
    EXPECT_EQ(sent, 1);
}

// Work is settled for exactly its own documents: a list that only partly covers kept work is
// refused, naming both, and nothing is sent or recorded.
TEST_F(AwbSendingTest, AListThatPartlyCoversKeptWorkIsRefused)
{
    doc("2025-03-02", "AVZ_C", "DS-2", "D-Firma SRL");
    doc("2025-03-02", "AVZ_C", "DS-3", "D-Firma SRL");
    const outside::DocKey f2{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), QStringLiteral("DS-2")};
    const outside::DocKey f3{QDate(2025, 3, 2), QStringLiteral("AVZ_C"), QStringLiteral("DS-3")};
    failureOf([&] {
        sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, {docs()[0], f2}, {}, {}}, courier,
                    [](const QString &reply) { return reply.mid(8, 4); });
    });
    ASSERT_EQ(value("select stare from lucru_extern"), "acceptat");
    failLines = false;
    for (const auto &asked : {QList<outside::DocKey>{f2, f3}, QList<outside::DocKey>{f2},
                              QList<outside::DocKey>{docs()[0], f2, f3}}) {
        awb::AwbSending window;
        window.open(*dmCon->conQiv, asked);
        const QString msg = failureOf([&] {
            window.run(*dmCon->conQiv, {outside::kAwb, kCourier, asked, {}, {}}, courier,
                       [](const QString &reply) { return reply.mid(8, 4); });
        });
        EXPECT_TRUE(msg.startsWith("Documentele AVZ_C DS-1, AVZ_C DS-2 au o trimitere catre FAN Courier neterminata "
                                   "(AWB-ul 2001), iar cele alese sunt "))
            << msg.toStdString();
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "0/0");
    EXPECT_EQ(value("select stare from lucru_extern"), "acceptat");
}

// A session frozen inside a transaction on the document (a laptop put to sleep in the middle of
// a recording) makes a recording give up with a message after the lock time-out, and the server
// ends that session by itself after the idle-in-transaction time-out, freeing the document.
TEST_F(AwbSendingTest, ASessionFrozenOnTheDocumentBoundsTheWaitAndIsEndedByTheServer)
{
    failureOf([&] { press(); });
    failLines = false;
    const QByteArray oldLock = qgetenv("WQIV_TIMEOUT_DATABASE_LOCK");
    qputenv("WQIV_TIMEOUT_DATABASE_LOCK", "0.5");
    auto frozen = dmCon->conQiv->twin();
    frozen->setIdleInTransactionTimeout(1500);
    frozen->begin();
    frozen->exec("select 1 from doc_poz where nr_doc = 'DS-1' for update");

    QElapsedTimer t;
    t.start();
    const QString msg = failureOf([&] { press(); });
    EXPECT_LT(t.elapsed(), 10000) << "the press gives up instead of hanging";
    EXPECT_TRUE(msg.contains("Documentele sunt blocate de alta sesiune de lucru")) << msg.toStdString();
    EXPECT_EQ(stored(), "0/0");

    QThread::msleep(2500); // the server ends the frozen session
    EXPECT_EQ(failureOf([&] { press(); }), "");
    qputenv("WQIV_TIMEOUT_DATABASE_LOCK", oldLock);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "1/1");
    EXPECT_ANY_THROW(frozen->commit());
}

// A claim lost to a session that recorded at once is told in words, naming what was recorded.
TEST_F(AwbSendingTest, AClaimLostToASessionThatRecordedAtOnceIsToldInWords)
{
    failLines = false;
    press();
    ASSERT_EQ(value("select stare from lucru_extern"), "inregistrat");
    // the other session's claim was open when this one's was refused, and recorded before this
    // one could look at it
    sql(R"sql(create function t_luat() returns trigger language plpgsql as
              $$ begin raise unique_violation using message = 'duplicate key value violates unique constraint'; end $$;
              create trigger t_luat before insert on lucru_extern_doc for each row execute function t_luat();)sql");
    const QString msg = failureOf([&] { press(); });
    sql("drop trigger t_luat on lucru_extern_doc; drop function t_luat()");
    EXPECT_EQ(msg, "Documentele tocmai au fost trimise catre FAN Courier de alta sesiune (AWB-ul 2001, de "
                   "d-tester); nu s-a trimis nimic.");
    EXPECT_EQ(sent, 1);
}

// Another session's claim on the document is accepted just as this press claims it, and this
// press cannot record that reply: it says in words what happened and what to do (the server's
// text behind "Detalii"), sends nothing, and the next press records the reply, still sending nothing.
TEST_F(AwbSendingTest, AClaimLostToAReplyThatCannotBeRecordedIsToldInWords)
{
    // the press's claim waits, once it has started, until the other session's claim is in
    sql(R"sql(create function t_asteapta() returns trigger language plpgsql as $$
              begin
                  for i in 1..500 loop
                      exit when exists (select 1 from lucru_extern where id = 999999);
                      perform pg_sleep(0.01);
                  end loop;
                  return new;
              end $$;
              create trigger t_asteapta before insert on lucru_extern_doc for each row
                  when (new.id_lucru <> 999999) execute function t_asteapta();)sql");
    std::thread other([] {
        data::Connection con;
        wqivtest::pointAtCompany(&con);
        for (int i = 0; i < 500 && value("select count(*) from pg_stat_activity where wait_event = 'PgSleep'") == "0";
             ++i)
            QThread::msleep(10);
        con.begin();
        con.exec("insert into lucru_extern (id, domeniu, serviciu, stare, utilizator, jeton, referinta, raspuns,"
                 " context, creat) values (999999, 'AWB', 'FAN Courier', 'acceptat', 'altcineva', 'alt-jeton', '2999',"
                 " '{\"awb\":\"2999\"}', '{}', '2025-03-02 10:00')");
        con.exec("insert into lucru_extern_doc (id_lucru, domeniu, data_doc, tip_doc, nr_doc)"
                 " values (999999, 'AWB', '2025-03-02', 'AVZ_C', 'DS-1')");
        con.commit();
    });
    const wqivtest::ShownFailure told = wqivtest::shownFailureOf([&] { press(); });
    other.join();
    sql("drop trigger t_asteapta on lucru_extern_doc; drop function t_asteapta()");
    EXPECT_TRUE(told.text.startsWith(
        "FAN Courier tocmai a acceptat AWB-ul 2999 pentru aceste documente (trimis de altcineva la "))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.endsWith(
        "dar AWB-ul nu a putut fi inregistrat acum. Nu s-a trimis nimic.\nApasati din nou butonul pentru a "
        "reincerca doar inregistrarea (fara un AWB nou)."))
        << told.text.toStdString();
    EXPECT_FALSE(told.details.isEmpty()) << "the server's text is behind \"Detalii\"";
    EXPECT_FALSE(told.text.contains(told.details)) << told.text.toStdString();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(value("select string_agg(stare, ',' order by id) from lucru_extern"), "acceptat");

    failLines = false;
    EXPECT_EQ(failureOf([&] { press(); }), "");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(value("select stare || ' ' || referinta from lucru_extern"), "inregistrat 2999");
    EXPECT_EQ(stored(), "1/1");
}

// A sender that wakes (a computer put to sleep during the call) with its reply after another
// user gave the claim up, and whose sessions died meanwhile, so that the reply could not be
// noted in the row at once: it is told as arrived late, as when the row got it, and kept.
TEST_F(AwbSendingTest, ALateReplyToAClaimGivenUpIsToldSoWhenTheRowWasNotReached)
{
    failLines = false;
    // both sessions the sender keeps the reply on are found dead, as after a sleep
    sql(R"sql(create function t_adormit() returns trigger language plpgsql as
              $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;
              create trigger t_adormit before update on lucru_extern for each row
                when (old.stare = 'renuntat' and new.raspuns is distinct from old.raspuns)
                execute function t_adormit();)sql");
    courier = [&](outside::Call &call) {
        call.creating();
        sql("update lucru_extern set stare = 'renuntat', eroare = 'renuntat de altcineva'"); // the other user's Yes
        return QStringLiteral("{\"awb\":\"%1\"}").arg(2000 + ++sent);
    };
    const QString mine = failureOf([&] { press(); });
    sql("drop trigger t_adormit on lucru_extern; drop function t_adormit()");
    EXPECT_EQ(mine.toStdString(),
              "FAN Courier a acceptat AWB-ul 2001, dar intre timp s-a renuntat la aceasta trimitere din alta sesiune; "
              "nu a fost inregistrat. Raspunsul este pastrat. Verificati la FAN Courier daca documentele au acum alt "
              "AWB si anulati ce este de prisos.");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(stored(), "0/0");
    EXPECT_EQ(value("select stare || ' ' || coalesce(referinta, '-') from lucru_extern"), "renuntat -");
    EXPECT_EQ(journalFiles().size(), 1) << "the accepted reply is kept";
}

// A server status that does not say the request was not acted on (a gateway's, a proxy's, known or
// not) and a success reply that cannot be read leave the outcome unknown (the next press asks
// first); a refusal (4xx, 501, 503) does not.
TEST_F(AwbSendingTest, GatewayFailuresAndUnreadableRepliesAreUnknownRefusalsAreNot)
{
    failLines = false;
    struct Case
    {
        const char *what;
        std::function<QString()> send;
        std::function<QString(const QString &)> awbOf;
        const char *state;
    };
    const auto status = [](int code) {
        return [code]() -> QString { throw net::HttpStatusError(code, "Failed Here", "<html>down</html>"); };
    };
    const auto awbOf = [](const QString &reply) { return reply.mid(8, 4); };
    const Case cases[] = {
        {"500", status(500), awbOf, "necunoscut"},
        {"502", status(502), awbOf, "necunoscut"},
        {"504", status(504), awbOf, "necunoscut"},
        {"520", status(520), awbOf, "necunoscut"},
        {"524", status(524), awbOf, "necunoscut"},
        {"598", status(598), awbOf, "necunoscut"},
        {"599", status(599), awbOf, "necunoscut"},
        {"503", status(503), awbOf, "esuat"},
        {"501", status(501), awbOf, "esuat"},
        {"400", status(400), awbOf, "esuat"},
        {"200 not JSON", [] { return QStringLiteral("<html>ok</html>"); },
         [](const QString &reply) -> QString { throw awb::unreadableReply(QStringLiteral("FAN Courier"), reply); },
         "necunoscut"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("delete from lucru_extern");
        const QString msg = failureOf([&] {
            sending.run(*dmCon->conQiv, {outside::kAwb, kCourier, docs(), {}, {}},
                        [&](outside::Call &call) {
                            call.creating();
                            return c.send();
                        },
                        c.awbOf);
        });
        EXPECT_EQ(value("select stare from lucru_extern"), c.state);
        EXPECT_EQ(msg.contains("Nu se stie daca FAN Courier a creat AWB-ul."), QString::fromLatin1(c.state) == "necunoscut")
            << msg.toStdString();
    }
    EXPECT_EQ(stored(), "0/0");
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
