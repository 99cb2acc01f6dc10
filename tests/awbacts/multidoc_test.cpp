// The multi-document AWB screen: the list of documents still to ship from yesterday on, ticks,
// the filter, and the document-key list handed to the three shipment dialogs.

#include "database/u_dmAWB.h"
#include "forms/u_mFilterDs.h"
#include "program/u_wMenuQIV.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbMultiDoc.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"

#include "platform/ui/DateEdit.h"

#include "AwbActsTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using awbactstest::ago;
using awbactstest::sql;
using wqivtest::failureOf;

namespace {

class MultiDocTest : public ::testing::Test
{
protected:
    // Each test starts from the shared screen with only the five W- documents below, and with no
    // AWBs for any of them.
    void SetUp() override
    {
        w = wAwbMultiDoc;
        // Hidden first so that the show() at the end runs the show handler again for this test.
        w->hide();
        // Closing the queries leaves dsDocFaraAwb inactive, which the refusal test checks before
        // its first search.
        wqivtest::closeQueries(dmAWB);
        sql(QStringLiteral("delete from awb where nr_doc like 'W-%'; delete from doc where nr_doc like 'W-%'"));
        // list order: partner, then date, kind and number
        doc(1, QStringLiteral("AVZ_C"), QStringLiteral("W-X1"), QStringLiteral("W-Alt Client SRL"));
        // Expected list order from yesterday on: W-Alt Client SRL sorts before W-Client SRL, so
        // W-X1 comes first, then W-X3 (yesterday) and W-X2 (today).
        doc(0, QStringLiteral("FactCI"), QStringLiteral("W-X2"), QStringLiteral("W-Client SRL"));
        doc(1, QStringLiteral("AVZ_C"), QStringLiteral("W-X3"), QStringLiteral("W-Client SRL"));
        // Three days back, so it appears only in the seven-day search, between W-X1 and W-X3.
        doc(3, QStringLiteral("AVZ_C"), QStringLiteral("W-X4"), QStringLiteral("W-Client SRL")); // before yesterday
        doc(0, QStringLiteral("FactCI"), QStringLiteral("W-X5"), QStringLiteral("W-Client SRL")); // from a note
        // Links W-X3 as the source of invoice W-X5; the tests expect W-X5 never to be listed.
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values (%1, 'AVZ_C', 'W-X3', %2, 'FactCI', 'W-X5')")
                .arg(ago(1), ago(0)));
        w->show(); // its show handler: yesterday, nothing listed
    }
    void TearDown() override { w->hide(); }

    // Each document gets one line of W-Greu: quantity 1 at 2.5 kg, price 10 and 0% VAT. So each
    // ticked document adds 2.5 kg and 10 to the totals, and three documents give 7.5 and 30. The
    // delivery mode 'Curier <nr>' shows which document's value reached a dialog. The value from
    // ago() is spliced in unquoted, as a SQL expression.
    static void doc(int days, const QString &kind, const QString &nr, const QString &partner)
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda, mod_livrare_marfa) values (%1, '%2', '%3', 'w-tester', 'w-tester', '%4', 'WM1',"
                           " 'Lei', 'Curier %3');"
                           "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva)"
                           " values (%1, '%2', '%3', 'W-Greu', 1, 10, 0)")
                .arg(ago(days), kind, nr, partner));
    }
    // Built from today's date, so it matches a document inserted with ago(days) on the same day.
    static TdmAWB::DocKey key(int days, const char *kind, const char *nr)
    {
        return {QDate::currentDate().addDays(-days), QString::fromLatin1(kind), QString::fromLatin1(nr)};
    }
    // An ASSERT failure here returns only from tick, not from the calling test. The test keeps
    // running and then fails on its own expectations.
    static void tick(const QString &nr)
    {
        data::Query *q = dmAWB->dsDocFaraAwb;
        ASSERT_TRUE(q->locate(QStringLiteral("nr_doc"), nr)) << nr.toStdString();
        q->edit();
        q->fieldByName(QStringLiteral("selected")).setValue(true);
        q->post();
    }
    // Only the rows the dataset currently shows, so an active filter narrows this list.
    static QStringList listed() { return wqivtest::shown(dmAWB->dsDocFaraAwb, QStringLiteral("nr_doc")); }

    TwAwbMultiDoc *w = nullptr;
    // Records each modal opened and each error shown, and answers the modals of a named form with
    // the handler given to onModal.
    ui::ScriptedDialogs dialogs;
};

TEST_F(MultiDocTest, TheMainMenuShowsTheScreenFromYesterday)
{
    // Hidden and set to an old date, so the menu click must both show the screen and reset the
    // start date.
    w->hide();
    EXPECT_FALSE(wMenuQIV->AwbMultiDocument->isHidden());
    EXPECT_EQ(wMenuQIV->AwbMultiDocument->text(0), "Awb - MultiDocument");
    w->DateEditDataIncep->setDate(QDate(2020, 1, 1));
    wMenuQIV->ItemClick(wMenuQIV->AwbMultiDocument);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->DateEditDataIncep->date(), QDate::currentDate().addDays(-1));
}

TEST_F(MultiDocTest, BeforeTheFirstSearchNothingIsListedAndEveryActionRefuses)
{
    EXPECT_EQ(w->DateEditDataIncep->date(), QDate::currentDate().addDays(-1));
    EXPECT_FALSE(dmAWB->dsDocFaraAwb->active());
    EXPECT_EQ(failureOf([&] { w->ButtonFilterClick(); }), "Apasati butonul \"Cauta\"");
    // All three courier buttons give the same refusal before any search, and none of them opens a
    // dialog.
    for (const auto &emite : {std::function<void()>([&] { w->ButtonGenAWBClick(); }),
                             std::function<void()>([&] { w->ButtonGenAwbDPDClick(); }),
                             std::function<void()>([&] { w->ButtonGenAwbSMDClick(); })})
        EXPECT_EQ(failureOf(emite), "Apasati butonul \"Cauta\".");
    EXPECT_TRUE(dialogs.modals().isEmpty());

    // searched, but nothing ticked
    w->ButtonCautaClick();
    EXPECT_EQ(failureOf([&] { w->ButtonGenAwbDPDClick(); }), TwAwbMultiDoc::msgNiciUnDocument);
    EXPECT_TRUE(dialogs.modals().isEmpty());
}

TEST_F(MultiDocTest, TickedDocumentsGoInListOrderOnlyWhileShownAndAnewSearchClearsTheTicks)
{
    w->DateEditDataIncep->setDate(QDate::currentDate().addDays(-7));
    w->ButtonCautaClick();
    EXPECT_EQ(listed(), (QStringList{"W-X1", "W-X4", "W-X3", "W-X2"}));
    // Calling the show handler resets the date but does not search again; only the next search
    // drops W-X4.
    w->FormShow(); // each showing goes back to yesterday, the list stays
    EXPECT_EQ(w->DateEditDataIncep->date(), QDate::currentDate().addDays(-1));
    w->ButtonCautaClick();
    EXPECT_EQ(listed(), (QStringList{"W-X1", "W-X3", "W-X2"}));

    QString sent;
    dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [&](QDialog *) {
        sent = wAwbDpdTrimite->paramDocumente;
        return int(ui::mrCancel);
    });
    // Ticked out of order on purpose: the documents sent follow the list order W-X1, W-X3, W-X2.
    tick(QStringLiteral("W-X2"));
    tick(QStringLiteral("W-X3"));
    tick(QStringLiteral("W-X1"));
    w->ButtonGenAwbDPDClick();
    // each document with the lines still to ship, which the totals are of
    EXPECT_EQ(awbactstest::documentLines(sent), (QStringList{"AVZ_C W-X1: 1", "AVZ_C W-X3: 1", "FactCI W-X2: 1"}));
    // Three documents at 2.5 kg and 10 each.
    EXPECT_DOUBLE_EQ(wAwbDpdTrimite->paramGreutateTotala, 7.5);
    EXPECT_DOUBLE_EQ(wAwbDpdTrimite->paramRamburs, 30);

    // a ticked row the filter hides stays home; the filter dialog works on this list
    w->ButtonFilterClick();
    EXPECT_EQ(mFilterDs->windowTitle(), "Filtru - AWB MultiDocument");
    EXPECT_EQ(mFilterDs->lk, w->LinkGridToDataSourceBindSourceDB1);
    EXPECT_EQ(mFilterDs->LabelFilter, w->LabelFilterF);
    mFilterDs->hide();
    // This filter hides the W-Alt Client SRL row, so the ticked W-X1 is left out of what is sent.
    dmAWB->dsDocFaraAwb->setFilter(QStringLiteral("partener = 'W-Client SRL'"));
    dmAWB->dsDocFaraAwb->setFiltered(true);
    w->ButtonGenAwbDPDClick();
    EXPECT_EQ(awbactstest::documentLines(sent), (QStringList{"AVZ_C W-X3: 1", "FactCI W-X2: 1"}));

    // searching again keeps the filter and clears every tick
    w->ButtonCautaClick();
    EXPECT_EQ(listed(), (QStringList{"W-X3", "W-X2"}));
    dmAWB->dsDocFaraAwb->setFiltered(false);
    // Once the filter is off, W-X1 is visible again but unticked, which shows that the search
    // cleared every tick.
    EXPECT_EQ(failureOf([&] { w->ButtonGenAwbDPDClick(); }), TwAwbMultiDoc::msgNiciUnDocument);
    EXPECT_EQ(dialogs.modals(), (QStringList{"wAwbDpdTrimite", "wAwbDpdTrimite"}));
}

TEST_F(MultiDocTest, FanTakesTheLastTickedDocumentInListOrderAndSamedayNoBaseDocument)
{
    w->ButtonCautaClick();
    // With a search from yesterday the list is W-X1, W-X3, W-X2, so W-X3 is the last ticked
    // document in list order and supplies the number, kind and date (yesterday).
    tick(QStringLiteral("W-X3")); // ticked first, but last in the list
    tick(QStringLiteral("W-X1"));
    TwAwbFanCourierTrimite *f = wAwbFanCourierTrimite;
    // Filled beforehand so the test can show that the screen clears these two fields and sets
    // paramMultiDoc.
    f->paramSecvente = QStringLiteral("1, 2");
    f->paramNrDocBaza = QStringLiteral("B1, C9");
    f->paramMultiDoc = false;
    dialogs.onModal(QStringLiteral("wAwbFanCourierTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonGenAWBClick();
    EXPECT_TRUE(f->paramMultiDoc);
    EXPECT_EQ(awbactstest::documentLines(f->paramDocumente), (QStringList{"AVZ_C W-X1: 1", "AVZ_C W-X3: 1"}));
    EXPECT_EQ(f->paramNrDoc, "W-X3");
    EXPECT_EQ(f->paramTipDoc, "AVZ_C");
    EXPECT_EQ(f->paramDataDoc, QDate::currentDate().addDays(-1));
    EXPECT_EQ(f->paramSecvente, "");
    EXPECT_EQ(f->paramNrDocBaza, "");
    // Two documents: 2 × 2.5 kg and 2 × 10.
    EXPECT_DOUBLE_EQ(f->paramGreutateTotala, 5);
    EXPECT_DOUBLE_EQ(f->paramRamburs, 20);
    EXPECT_EQ(f->paramModLivrareMarfaDoc, "Curier W-X1"); // the first document's, as the server gives it

    // a Sameday AWB for several documents names no base document, whatever came before
    wAwbSamedayTrimite->paramNrDocBaza = QStringLiteral("B7, C12");
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonGenAwbSMDClick();
    EXPECT_EQ(wAwbSamedayTrimite->paramNrDocBaza, "");
    EXPECT_EQ(wAwbSamedayTrimite->paramDocumente, f->paramDocumente);
    // given up: the ticks stay
    EXPECT_EQ(wqivtest::shown(dmAWB->dsDocFaraAwb, QStringLiteral("selected")),
              (QStringList{"true", "true", "false"}));
}

TEST_F(MultiDocTest, AfterAnAwbIsRecordedTheListIsReadAgain)
{
    w->ButtonCautaClick();
    tick(QStringLiteral("W-X1"));
    tick(QStringLiteral("W-X2"));
    // The handler writes the AWB for both ticked documents itself and returns mrOk, standing in
    // for a dialog that recorded one.
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), [](QDialog *) {
        // what the dialog's recording does
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("pjsondocs"), wAwbSamedayTrimite->paramDocumente);
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("pjsonawb"), QStringLiteral("{\"awbNumber\":\"W77\"}"));
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("pfirmacurier"), QStringLiteral("SameDay"));
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("ptipfluxawb"), QStringLiteral("trimitere"));
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("ptipawb"), QStringLiteral("7"));
        dmAWB->o_awb_multi_doc_scrie_awb_gen->setParam(QStringLiteral("plocemitereawb"), QStringLiteral("W-Cont Sameday"));
        dmAWB->o_awb_multi_doc_scrie_awb_gen->execute();
        return int(ui::mrOk);
    });
    w->ButtonGenAwbSMDClick();
    // Reading the list again drops W-X1 and W-X2, which now have an AWB; the grid follows with one
    // row.
    EXPECT_EQ(listed(), QStringList{"W-X3"});
    EXPECT_EQ(w->LinkGridToDataSourceBindSourceDB1->rowCount(), 1);
    // the dialog closed without a word: the screen names what was made
    EXPECT_EQ(w->LabelStatus->text(), "S-a emis AWB-ul W77 pentru 2 documente.");

    // a dialog closed without writing changes nothing
    tick(QStringLiteral("W-X3"));
    // Cancelled without writing: the status from the earlier AWB stays.
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonGenAwbSMDClick();
    EXPECT_EQ(w->LabelStatus->text(), "S-a emis AWB-ul W77 pentru 2 documente.");
}

// The status names what the last emission made until a later one fails, in the dialog or before.
TEST_F(MultiDocTest, ALaterFailedEmissionClearsTheStatusOfTheEarlierOne)
{
    w->ButtonCautaClick();
    // Builds a handler that records an AWB with the given number for the ticked documents and
    // closes with mrOk.
    const auto writes = [](const QString &awbNr) {
        return [awbNr](QDialog *) {
            data::StoredProc *p = dmAWB->o_awb_multi_doc_scrie_awb_gen;
            p->setParam(QStringLiteral("pjsondocs"), wAwbSamedayTrimite->paramDocumente);
            p->setParam(QStringLiteral("pjsonawb"), QStringLiteral("{\"awbNumber\":\"%1\"}").arg(awbNr));
            p->setParam(QStringLiteral("pfirmacurier"), QStringLiteral("SameDay"));
            p->setParam(QStringLiteral("ptipfluxawb"), QStringLiteral("trimitere"));
            p->setParam(QStringLiteral("ptipawb"), QStringLiteral("7"));
            p->setParam(QStringLiteral("plocemitereawb"), QStringLiteral("W-Cont Sameday"));
            p->execute();
            return int(ui::mrOk);
        };
    };
    tick(QStringLiteral("W-X1"));
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), writes(QStringLiteral("W78")));
    // Clicking the button itself, not calling its slot, also exercises the button's connection.
    w->ButtonGenAwbSMD->click();
    EXPECT_EQ(w->LabelStatus->text(), "S-a emis AWB-ul W78 pentru un document.");

    // the send fails in the dialog, which says so; the user then closes it
    tick(QStringLiteral("W-X2"));
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), [](QDialog *) {
        // The error is raised and shown inside the dialog, which then closes with mrCancel.
        ui::runGuarded([] { throw ui::UserError(QStringLiteral("Error Message = refuzat")); });
        return int(ui::mrCancel);
    });
    w->ButtonGenAwbSMD->click();
    EXPECT_EQ(w->LabelStatus->text(), "");

    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), writes(QStringLiteral("W79")));
    w->ButtonGenAwbSMD->click();
    EXPECT_EQ(w->LabelStatus->text(), "S-a emis AWB-ul W79 pentru un document.");
    // refused before any dialog: nothing ticked any more
    dialogs.clear();
    w->ButtonGenAwbDPD->click();
    EXPECT_EQ(dialogs.errors(), QStringList{TwAwbMultiDoc::msgNiciUnDocument});
    EXPECT_EQ(w->LabelStatus->text(), "");
}

// Another user ships a ticked document after the search: every emit is refused before a courier
// dialog opens (an AWB made at the courier could not be recorded), and the ticks stay.
TEST_F(MultiDocTest, ADocumentShippedSinceTheSearchIsRefusedBeforeAnyDialog)
{
    w->ButtonCautaClick();
    tick(QStringLiteral("W-X1"));
    tick(QStringLiteral("W-X3"));
    // Another account records an AWB for W-X3 (yesterday's AVZ_C) directly, after the search has
    // already listed it as still to ship.
    sql(QStringLiteral("select o_awb_multi_doc_scrie_awb('%1', 'W88', 'trimitere', 'Standard', 'W-Alt cont')")
            .arg(TdmAWB::docKeyList({key(1, "AVZ_C", "W-X3")})));
    for (const auto &emite : {std::function<void()>([&] { w->ButtonGenAWBClick(); }),
                             std::function<void()>([&] { w->ButtonGenAwbDPDClick(); }),
                             std::function<void()>([&] { w->ButtonGenAwbSMDClick(); })}) {
        const QString err = failureOf(emite);
        EXPECT_EQ(err, QStringLiteral("Documentul AVZ_C nr. W-X3 are deja AWB pe toate pozitiile; nu se mai emite AWB."));
    }
    EXPECT_TRUE(dialogs.modals().isEmpty());
    // The rows are W-X1, W-X3 and W-X2 in list order, and both ticks survive the refusals.
    EXPECT_EQ(wqivtest::shown(dmAWB->dsDocFaraAwb, QStringLiteral("selected")),
              (QStringList{"true", "true", "false"}));
}

} // namespace
