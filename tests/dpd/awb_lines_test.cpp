// Which document lines a DPD shipment's AWB goes on when the document changes after the dialog
// was prepared: before the press, and while DPD answers (the fake holds its reply until the test
// has changed the lines). Line numbers are reused: a deleted line's number goes to the next line
// added.

#include "database/u_dmAWB.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"

#include "DpdTestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace dpdtest;
using wqivtest::failureOf;

namespace {

class AwbLinesTest : public ShipmentDialogTest
{
protected:
    TwAwbDpdTrimite *dlg() { return wAwbDpdTrimite; }

    // The dialog as the documents browser prepares it: the lines still to ship pinned, and
    // their totals.
    void prepare(const QString &nr) { prepare(QStringList{nr}); }
    void prepare(const QStringList &nrs)
    {
        QStringList kindNr;
        for (const QString &nr : nrs)
            kindNr << "AVZ_C " + nr;
        const TdmAWB::InfoCurier info = dmAWB->getInfoCurier(keys(kindNr));
        dlg()->paramDocumente = info.documente;
        dlg()->paramGreutateTotala = info.greutateTotala;
        dlg()->paramRamburs = info.valRamburs;
        dlg()->paramDenScurtaAgg = info.denScurtaAgg;
        dlg()->FormShow();
        dlg()->EditGrTotala->setText(QStringLiteral("1")); // D-Art has no weight of its own
    }
    // Presses "Scrie AWB"; `meanwhile` runs while DPD holds its answer. The failure, or empty.
    QString pressWhileDpdAnswers(const std::function<void()> &meanwhile)
    {
        return pressWhileHeld([this] { dlg()->ButtonTrimiteAwbClick(); }, meanwhile);
    }
    QString pressWhileHeld(const std::function<void()> &press, const std::function<void()> &meanwhile)
    {
        fake->holdShipments();
        bool changed = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!changed && fake->heldShipments() > 0) {
                changed = true;
                meanwhile();
                fake->release();
            }
        });
        watch.start();
        const QString failure = failureOf(press);
        fake->release();
        EXPECT_TRUE(changed) << "the lines were changed while DPD held its answer";
        return failure;
    }
    // "scv:articol x cant:awb" of each line of the document, in number order.
    static QString lines(const QString &nr)
    {
        return wqivtest::companyValue(
            QStringLiteral("select string_agg(scv || ':' || articol || ' x ' || trim_scale(cant) || ':'"
                           " || coalesce(awb, '-'), ' ' order by scv) from doc_poz where nr_doc = '%1'")
                .arg(nr));
    }
    // Line 2 deleted and a line of 50 pieces added: it takes number 2.
    static void replaceLineTwo(const QString &nr)
    {
        wqivtest::companySql(QStringLiteral("delete from doc_poz where nr_doc = '%1' and scv = 2;"
                                            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                                            " select data_doc, tip_doc, nr_doc, 2, 'D-Art', 50, 5 from doc"
                                            " where nr_doc = '%1'")
                                 .arg(nr));
    }
};

TEST_F(AwbLinesTest, ALineReplacedBeforeThePressIsRefusedUntilTheWindowIsOpenedAgain)
{
    accounts();
    doc("AVZ_C", "L1", "D-Client SRL");
    prepare("L1");
    replaceLineTwo("L1");

    const QString msg = failureOf([&] { dlg()->ButtonTrimiteAwbClick(); });
    EXPECT_EQ(msg, "Documentul AVZ_C nr. L1: pozitia 2 era D-Art x 1, acum este D-Art x 50.\n"
                   "Nu s-a trimis nimic: documentul s-a schimbat de cand s-a deschis fereastra; redeschideti.");
    EXPECT_EQ(fake->shipmentRequests(), 0);
    EXPECT_FALSE(dlg()->sending.hasPendingReply());
    // a line deleted, with no line added in its place, is a change too
    wqivtest::companySql("delete from doc_poz where nr_doc = 'L1' and scv = 2");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }),
              "Documentul AVZ_C nr. L1: pozitia 2 (D-Art x 1) a fost stearsa.\n"
              "Nu s-a trimis nimic: documentul s-a schimbat de cand s-a deschis fereastra; redeschideti.");
    EXPECT_EQ(fake->shipmentRequests(), 0);

    // opened again: prepared for the lines as they are now, sent once, every line marked
    replaceLineTwo("L1");
    prepare("L1");
    EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }), "");
    EXPECT_EQ(fake->shipmentRequests(), 1);
    EXPECT_EQ(lines("L1"), "1:D-Art x 2:81000000001 2:D-Art x 50:81000000001");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

TEST_F(AwbLinesTest, ALineChangedWhileDpdAnswersNeverGetsTheAwbAndTheUserIsTold)
{
    accounts();
    struct Case
    {
        const char *what;
        std::function<void(const QString &nr)> meanwhile;
        QString lines;   // after the press
        QString missed;  // what the message says of the lines that did not get the AWB
    };
    const Case cases[] = {
        {"line 2 deleted and another added under its number", &AwbLinesTest::replaceLineTwo,
         "1:D-Art x 2:%1 2:D-Art x 50:-", "pozitia 2 era D-Art x 1, acum este D-Art x 50"},
        {"an AWB typed by hand on line 1",
         [](const QString &nr) {
             wqivtest::companySql(QStringLiteral("update doc_poz set awb = 'MANUAL-1' where nr_doc = '%1' and scv = 1")
                                      .arg(nr));
         },
         "1:D-Art x 2:MANUAL-1 2:D-Art x 1:%1", "pozitia 1 (D-Art x 2) are AWB-ul MANUAL-1 (scris de mana)"},
        {"line 1's price changed",
         [](const QString &nr) {
             wqivtest::companySql(QStringLiteral("update doc_poz set pret = 99 where nr_doc = '%1' and scv = 1").arg(nr));
         },
         "1:D-Art x 2:- 2:D-Art x 1:%1", "pozitia 1 (D-Art x 2) are alt pret, discount sau TVA"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("LC%1").arg(++n);
        doc("AVZ_C", nr, "D-Client SRL");
        prepare(nr);
        dialogs.clear();
        const int before = fake->shipmentRequests();
        EXPECT_EQ(pressWhileDpdAnswers([&] { c.meanwhile(nr); }), "");
        EXPECT_EQ(fake->shipmentRequests(), before + 1);
        const QString awb = QStringLiteral("8100000000%1").arg(n);
        EXPECT_EQ(lines(nr), c.lines.arg(awb));
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select string_agg(awb, ',') from awb where nr_doc = '%1'").arg(nr)),
                  awb);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0],
                  QStringLiteral("AWB-ul %1 de la DPD a fost inregistrat doar pe pozitiile ramase asa cum au fost "
                                 "trimise curierului. Nu l-au primit (s-au schimbat in timp ce se astepta "
                                 "raspunsul):\nDocumentul AVZ_C nr. %2: %3.\nVerificati la DPD expeditia (continut, "
                                 "greutate, ramburs) si trimiteti separat ce a ramas.")
                      .arg(awb, nr, c.missed));
        EXPECT_FALSE(dlg()->sending.hasPendingReply());
    }
}

TEST_F(AwbLinesTest, WhenNoLineIsLeftAsDpdWasToldTheReplyIsKeptAndNothingIsSentAgain)
{
    accounts();
    doc("AVZ_C", "LK", "D-Client SRL");
    prepare("LK");
    const QString msg = pressWhileDpdAnswers([] {
        wqivtest::companySql("update doc_poz set awb = 'MANUAL-2' where nr_doc = 'LK' and scv = 1");
        replaceLineTwo("LK");
    });
    EXPECT_TRUE(msg.startsWith("AWB-ul 81000000001 a fost creat la DPD, dar nu a fost inregistrat: AWB 81000000001 nu "
                               "s-a inregistrat: nicio pozitie pentru care a fost emis nu a ramas cum a fost trimisa "
                               "curierului.\nDocumentul AVZ_C nr. LK: pozitia 1 (D-Art x 2) are AWB-ul MANUAL-2 (scris "
                               "de mana); pozitia 2 era D-Art x 1, acum este D-Art x 50."))
        << msg.toStdString();
    EXPECT_EQ(lines("LK"), "1:D-Art x 2:MANUAL-2 2:D-Art x 50:-");
    EXPECT_EQ(wqivtest::companyValue("select count(*) from awb where nr_doc = 'LK'"), "0");
    ASSERT_TRUE(dlg()->sending.hasPendingReply());
    EXPECT_EQ(dlg()->sending.pendingAwb(), "81000000001");

    // the next press only tries the recording again (and asks whether to give the AWB up: No)
    EXPECT_FALSE(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }).isEmpty());
    EXPECT_EQ(fake->shipmentRequests(), 1);
    EXPECT_EQ(lines("LK"), "1:D-Art x 2:MANUAL-2 2:D-Art x 50:-");
}

// One shipment for several documents: each document's lines are pinned as the courier is told of
// them, and a document that changes does not decide for the others. A document with no line to
// ship when the dialog was prepared gets no line added later; one whose every pinned line was
// given another AWB meanwhile keeps it, and the other documents still get theirs.
TEST_F(AwbLinesTest, SeveralDocumentsTheAwbGoesOnlyOnTheLinesEachStillHasAsDpdWasTold)
{
    accounts();
    struct Case
    {
        const char *what;
        std::function<void(const QString &second)> prepareSecond; // before the dialog is prepared
        std::function<void(const QString &second)> change;
        bool duringTheCall; // else before the press
        QString secondLines; // the second document's lines afterwards
        QString note;        // what the user reads of the second document ("" no message)
        bool secondHasRow;   // the second document has an awb row (one told with no goods keeps it)
    };
    const auto emptied = [](const QString &nr) {
        wqivtest::companySql(QStringLiteral("delete from doc_poz where nr_doc = '%1'").arg(nr));
    };
    const auto lineAdded = [](const QString &nr) {
        wqivtest::companySql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                                            " select data_doc, tip_doc, nr_doc, 1, 'D-Art', 50, 5 from doc"
                                            " where nr_doc = '%1'")
                                 .arg(nr));
    };
    const auto oneLine = [](const QString &nr) {
        wqivtest::companySql(QStringLiteral("delete from doc_poz where nr_doc = '%1' and scv = 2").arg(nr));
    };
    const auto typedByHand = [](const QString &nr) {
        wqivtest::companySql(QStringLiteral("update doc_poz set awb = 'MANUAL-M' where nr_doc = '%1'").arg(nr));
    };
    const Case cases[] = {
        {"no line to ship when prepared, a line added before the press", emptied, lineAdded, false,
         "1:D-Art x 50:-", "", true},
        {"no line to ship when prepared, a line added while DPD answers", emptied, lineAdded, true,
         "1:D-Art x 50:-", "", true},
        {"its only line given an AWB by hand while DPD answers", oneLine, typedByHand, true, "1:D-Art x 2:MANUAL-M",
         "pozitia 1 (D-Art x 2) are AWB-ul MANUAL-M (scris de mana)", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString first = QStringLiteral("LM%1A").arg(n), second = QStringLiteral("LM%1B").arg(n);
        doc("AVZ_C", first, "D-Client SRL");
        doc("AVZ_C", second, "D-Client SRL");
        c.prepareSecond(second);
        prepare(QStringList{first, second});
        dialogs.clear();
        const int before = fake->shipmentRequests();
        if (c.duringTheCall) {
            EXPECT_EQ(pressWhileDpdAnswers([&] { c.change(second); }), "");
        } else {
            c.change(second);
            EXPECT_EQ(failureOf([&] { dlg()->ButtonTrimiteAwbClick(); }), "");
        }
        EXPECT_EQ(fake->shipmentRequests(), before + 1);
        const QString awb = QStringLiteral("8100000000%1").arg(n);
        // the document still as told gets the AWB; the other keeps what it has
        EXPECT_EQ(lines(first), QStringLiteral("1:D-Art x 2:%1 2:D-Art x 1:%1").arg(awb));
        EXPECT_EQ(lines(second), c.secondLines);
        EXPECT_EQ(wqivtest::companyValue(
                      QStringLiteral("select string_agg(nr_doc, ',' order by nr_doc) from awb where awb = '%1'").arg(awb)),
                  c.secondHasRow ? first + ',' + second : first);
        EXPECT_FALSE(dlg()->sending.hasPendingReply());
        if (c.note.isEmpty()) {
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("Documentul AVZ_C nr. %1: %2.").arg(second, c.note)))
                << dialogs.messages()[0].toStdString();
        }
    }
}

// Sameday's reply is recorded through the server function every other courier's goes through.
TEST_F(AwbLinesTest, ASamedayReplyGoesOnlyOnTheLinesStillAsSameDayWasTold)
{
    accounts();
    doc("AVZ_C", "LS", "D-Client SRL", {}, "Cluj", "Cluj-Napoca");
    TwAwbSamedayTrimite *sd = wAwbSamedayTrimite;
    const TdmAWB::InfoCurier info = dmAWB->getInfoCurier(keys({"AVZ_C LS"}));
    sd->paramDocumente = info.documente;
    sd->paramGreutateTotala = 1; // D-Art has no weight of its own
    sd->paramRamburs = info.valRamburs;
    sd->paramNrDocBaza.clear();
    sd->FormShow();
    EXPECT_EQ(pressWhileHeld([sd] { sd->ButtonScrieAwbClick(); }, [] { replaceLineTwo("LS"); }), "");
    EXPECT_EQ(fake->shipmentRequests(), 1);
    EXPECT_EQ(lines("LS"), "1:D-Art x 2:1SDA100001 2:D-Art x 50:-");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("AWB-ul 1SDA100001 de la SameDay a fost inregistrat doar pe "))
        << dialogs.messages()[0].toStdString();
    EXPECT_TRUE(dialogs.messages()[0].contains("pozitia 2 era D-Art x 1, acum este D-Art x 50"));
}

} // namespace
