// The AWB panels of the documents browser: the guards before an emit, what the FAN Courier line
// choice hands its dialog, the DPD and Sameday totals, and print, status and deletion of the AWB
// selected in the panel's grid, against the courier fakes.

#include "database/u_dmAWB.h"
#include "database/u_dmQiv_cl.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "../dpd/FakeCouriers.h"
#include "../fan/FakeFanCourier.h"
#include "AwbActsTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using awbactstest::ago;
using awbactstest::sql;
using awbactstest::value;
using wqivtest::failureOf;

namespace {

// Each expected refusal is compared whole with what failureOf returns, so any change to the
// screen's wording has to be copied here. A cancelled document is refused by all three emit
// buttons of both lists.
const QString kCancelled = QStringLiteral("Document anulat, nu se trimite AWB!");
// the refusals name the source document, not the table that told
const QString kRepServ = QStringLiteral("Nu se admite emitere AWB! Factura este generata din RepServ R1.");
// W-AOK appears here because the guards test adds a doc_creare row that records FactCI W-FDC as
// created from AVZ_C W-AOK.
const QString kDocCreare = QStringLiteral("Nu se admite AWB! Factura este generata din AVZ_C W-AOK.");
// W-AOK is named because the guards test sets tip_doc_initial, nr_doc_initial and scv_initial on
// the only line of W-FTI so that it points to that delivery note.
const QString kTipDocInitial = QStringLiteral("Nu se admite AWB! Factura are pozitii din AVZ_C W-AOK.");
// Raised after the line dialog returns OK with no ticked line left. This covers both a user who
// unticks everything and a document whose lines all already carry an AWB.
const QString kNoLines = QStringLiteral("Nu ati selectat nici un articol stocabil sau nu aveti articole de selectat.");

// Each test drives the shared wDocsClienti screen against the test company database. It seeds "W-"
// documents through SQL and checks the texts recorded by ScriptedDialogs: modal names, messages,
// confirmations, errors and opened files.
class BrowserAwbTest : public ::testing::Test
{
protected:
    // Each test starts from a freshly created and shown screen with none of this binary's rows
    // left over.
    void SetUp() override
    {
        w = wDocsClienti;
        // Open datasets of both data modules are closed before the rows are deleted, so no grid
        // keeps a row from an earlier test.
        wqivtest::closeQueries(dmQiv_cl);
        wqivtest::closeQueries(dmAWB);
        // AWB rows are removed first and documents second. The 'W-%' pattern restricts the
        // deletion to rows seeded by this binary.
        sql(QStringLiteral("delete from awb where nr_doc like 'W-%'; delete from doc where nr_doc like 'W-%'"));
        // FormCreate comes before FormShow, as the screen itself requires; the datasets stay
        // unopened until a search button is clicked.
        w->FormCreate();
        w->FormShow();
    }

    // Inserts a document dated yesterday with fixed partner, store and currency. The optional
    // cols/vals are appended after a leading comma. For example, cols "data_anulare" and vals
    // "localtimestamp" produce a cancelled document.
    static void doc(const QString &kind, const QString &nr, const QString &cols = {}, const QString &vals = {})
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda%1) values (%2, '%3', '%4', 'w-tester', 'w-tester', 'W-Client SRL', 'WM1', 'Lei'%5)")
                .arg(cols.isEmpty() ? QString() : u',' + cols, ago(1), kind, nr,
                     vals.isEmpty() ? QString() : u',' + vals));
    }
    // Inserts one line with VAT at 0. Quantities and prices use 10 significant digits, so 10.004
    // reaches the database unchanged. When awb is given, the line is marked as already shipped
    // with 'Fan Courier'. An empty awb stores null in both awb and firma_curier.
    static void line(const QString &kind, const QString &nr, const QString &articol, double cant, double pret,
                     const QString &awb = {})
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva, awb,"
                           " firma_curier) values (%1, '%2', '%3', '%4', %5, %6, 0, %7, %8)")
                .arg(ago(1), kind, nr, articol, QString::number(cant, 'g', 10), QString::number(pret, 'g', 10),
                     awb.isEmpty() ? QStringLiteral("null") : u'\'' + awb + u'\'',
                     awb.isEmpty() ? QStringLiteral("null") : QStringLiteral("'Fan Courier'")));
    }
    // Inserts a 'trimitere' AWB row for the document, dated today while the document is dated
    // yesterday. The cont argument is stored in loc_emitere_awb.
    static void awb(const QString &kind, const QString &nr, const QString &awbNr, const QString &firma,
                    const QString &cont)
    {
        sql(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb,"
                           " loc_emitere_awb) values ('%1', '%2', %3, '%4', '%5', current_date, 'trimitere', '%6')")
                .arg(awbNr, firma, ago(1), kind, nr, cont));
    }
    // Both lists searched, the current document the one named.
    void select(bool facturi, const QString &nr)
    {
        // The search button of the chosen list opens its dataset, and only then can locate make
        // the document current. The Button*Cauta handlers fill the datasets that the emit buttons
        // read.
        if (facturi)
            w->Button3CautaClick();
        else
            w->Button2CautaClick();
        data::Query *ds = facturi ? dmQiv_cl->dsDocClientiFactCI : dmQiv_cl->dsDocClientiAvzC;
        ASSERT_TRUE(ds->locate(QStringLiteral("nr_doc"), nr)) << nr.toStdString();
    }
    // Returns the database id as text. Tests use it to build the expected ", C<id>" suffix of
    // paramNrDocBaza.
    static QString docId(const QString &nr)
    {
        return value(QStringLiteral("select doc_id from doc where nr_doc = '%1'").arg(nr));
    }

    // Points at the global screen instance. It is not owned here, and one instance serves every
    // test in the binary.
    TwDocsClienti *w = nullptr;
    // Records every dialog the screen raises and answers modals according to the handlers
    // registered with onModal and answerConfirm. clear() empties the recorded lists between cases.
    ui::ScriptedDialogs dialogs;
};

// ---- guards

TEST_F(BrowserAwbTest, EmitGuardsRefuseCancelledAndGeneratedDocumentsWithAnEmptyStatus)
{
    // W-AAN is cancelled (data_anulare set) and W-AOK is the plain delivery note that every button
    // must accept.
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-AAN"), QStringLiteral("data_anulare"), QStringLiteral("localtimestamp"));
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-AOK"));
    doc(QStringLiteral("FactCI"), QStringLiteral("W-FAN"), QStringLiteral("data_anulare"), QStringLiteral("localtimestamp"));
    // W-FRS has base document RepServ R1, which the refusal text names.
    doc(QStringLiteral("FactCI"), QStringLiteral("W-FRS"), QStringLiteral("tip_doc_baza, nr_doc_baza"),
        QStringLiteral("'RepServ', 'R1'"));
    doc(QStringLiteral("FactCI"), QStringLiteral("W-FDC"));
    doc(QStringLiteral("FactCI"), QStringLiteral("W-FTI"));
    doc(QStringLiteral("FactCI"), QStringLiteral("W-FOK"));
    for (const char *nr : {"W-AAN", "W-AOK"})
        line(QStringLiteral("AVZ_C"), QString::fromLatin1(nr), QStringLiteral("W-Greu"), 1, 10);
    for (const char *nr : {"W-FAN", "W-FRS", "W-FDC", "W-FTI", "W-FOK"})
        line(QStringLiteral("FactCI"), QString::fromLatin1(nr), QStringLiteral("W-Greu"), 1, 10);
    // Two markers of generated invoices. A doc_creare row ties W-FDC to W-AOK, and W-FTI's line
    // gets an initial document. W-FOK has neither and is the control case.
    sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)"
                       " values (%1, 'AVZ_C', 'W-AOK', %1, 'FactCI', 'W-FDC');"
                       "update doc_poz set tip_doc_initial = 'AVZ_C', data_doc_initial = %1, nr_doc_initial = 'W-AOK',"
                       " scv_initial = 1 where nr_doc = 'W-FTI'")
            .arg(ago(1)));

    enum Button { Fan, Dpd, Smd };
    // Each row gives the list (facturi selects the invoice list), the document and the courier
    // button. The expected refusal reads row by row. The Sameday button accepts W-FRS, W-FDC and
    // W-FTI even though FAN and DPD refuse them.
    const struct Case
    {
        bool facturi;
        const char *nr;
        Button button;
        QString refusal; // empty: accepted, the dialog is shown
    } cases[] = {
        {false, "W-AAN", Fan, kCancelled},    {false, "W-AAN", Dpd, kCancelled}, {false, "W-AAN", Smd, kCancelled},
        {true, "W-FAN", Fan, kCancelled},     {true, "W-FAN", Smd, kCancelled},
        {true, "W-FRS", Fan, kRepServ},       {true, "W-FRS", Dpd, kRepServ},    {true, "W-FRS", Smd, {}},
        {true, "W-FDC", Fan, kDocCreare},     {true, "W-FDC", Dpd, kDocCreare},  {true, "W-FDC", Smd, {}},
        {true, "W-FTI", Fan, kTipDocInitial}, {true, "W-FTI", Dpd, kTipDocInitial}, {true, "W-FTI", Smd, {}},
        {true, "W-FOK", Fan, {}},             {true, "W-FOK", Dpd, {}},          {false, "W-AOK", Fan, {}},
        {false, "W-AOK", Dpd, {}},            {false, "W-AOK", Smd, {}},
    };
    // Indexed by Button. This is the modal each button opens when its guards pass; for FAN it is
    // checked only as the first modal, the line dialog.
    const char *const dialogOf[] = {"wAwbTrimite", "wAwbDpdTrimite", "wAwbSamedayTrimite"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.nr) + " button " + std::to_string(c.button));
        select(c.facturi, QString::fromLatin1(c.nr));
        // Modal lists and the status are reset for each case, so a refusal can be told apart from
        // an accepted click that opens a dialog.
        dialogs.clear();
        // A known status is set first: an accepted click must leave it untouched, while a refused
        // one must clear it to an empty string.
        w->setStatus(QStringLiteral("ultima actiune"));
        // The bool facturi indexes the first dimension (0 = delivery notes, 1 = invoices) and
        // Button indexes the second. For example, {true, "W-FTI", Dpd} calls
        // ButtonEmiteAwbFactCIDpdClick.
        const std::function<void()> click[2][3] = {
            {[&] { w->ButtonEmiteAwbAvzCClick(); }, [&] { w->ButtonEmiteAwbAvzCDpdClick(); },
             [&] { w->ButtonEmiteAwbAvzCSmdClick(); }},
            {[&] { w->ButtonEmiteAwbFactCIClick(); }, [&] { w->ButtonEmiteAwbFactCIDpdClick(); },
             [&] { w->ButtonEmiteAwbFactCISmdClick(); }}};
        // failureOf yields the text of the error the click raised, or an empty string when nothing
        // was raised. This allows a direct comparison with the empty refusal of accepted cases.
        const QString got = failureOf(click[c.facturi][c.button]);
        EXPECT_EQ(got, c.refusal);
        if (c.refusal.isEmpty()) {
            // Only the courier dialog opens here because ScriptedDialogs has no handler registered
            // for it and the FAN line dialog is not scripted in this test.
            EXPECT_EQ(dialogs.modals(), QStringList{QString::fromLatin1(dialogOf[c.button])});
            EXPECT_EQ(w->status(), "ultima actiune");
        } else {
            EXPECT_TRUE(dialogs.modals().isEmpty());
            EXPECT_EQ(w->status(), "");
        }
    }
}

TEST_F(BrowserAwbTest, EmitBeforeSearchOrWhileEditingIsRefused)
{
    // No search has been run yet, so the dataset is not open and the DPD button refuses with the
    // screen's own msgApasatiCauta.
    EXPECT_EQ(failureOf([&] { w->ButtonEmiteAwbAvzCDpdClick(); }), TwDocsClienti::msgApasatiCauta);
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-E1"));
    select(false, QStringLiteral("W-E1"));
    // A dataset left in edit mode blocks every emit until it is posted or cancelled. It is
    // cancelled afterwards so the screen is not left editing.
    dmQiv_cl->dsDocClientiAvzC->edit();
    EXPECT_EQ(failureOf([&] { w->ButtonEmiteAwbAvzCClick(); }), TwDocsClienti::msgComitSauCancel);
    dmQiv_cl->dsDocClientiAvzC->cancel();
    EXPECT_TRUE(dialogs.modals().isEmpty());
}

// ---- FAN Courier: the chosen lines

TEST_F(BrowserAwbTest, FanHandsTheTickedLinesWithWeightRoundedUpAndCashOnDeliveryToTheCent)
{
    // Each line is given as an article code, a quantity and a unit price. Rows are numbered from 1
    // (scv) in insertion order.
    struct Line
    {
        const char *articol;
        double cant, pret;
    };
    const struct Case
    {
        const char *nr;
        std::vector<Line> lines;
        QList<int> untick;
        double greutate, ramburs;
        QString secvente, continut;
    } cases[] = {
        {"W-S1", {{"W-Greu", 1, 10.004}, {"W-Mediu", 1, 0}}, {}, 4, 10.00, "1, 2", "Greu, Mediu"},
        {"W-S2", {{"W-Greu", 1, 10.006}, {"W-Mediu2", 1, 0}}, {}, 5, 10.01, "1, 2", "Greu, W-Mediu2"},
        {"W-S3",
         {{"W-Usor", 1, 5}, {"W-Greu", -1, 10.006}, {"W-Usor", 3, 1}, {"W-Usor", 1, 1}, {"W-Mediu", 1, 0}},
         {1, 3, 4},
         4,
         -10.01,
         "2, 5",
         "Greu, Mediu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        const QString nr = QString::fromLatin1(c.nr);
        // mod_livrare_marfa 'Express' is set so the test can check that the document's delivery
        // mode is passed through as paramModLivrareMarfaDoc.
        doc(QStringLiteral("AVZ_C"), nr, QStringLiteral("mod_livrare_marfa"), QStringLiteral("'Express'"));
        for (const Line &l : c.lines)
            line(QStringLiteral("AVZ_C"), nr, QString::fromLatin1(l.articol), l.cant, l.pret);
        select(false, nr);

        dialogs.clear();
        // The handler plays the line dialog: it edits dmAWB->dsAwbPoz directly, posting selectat =
        // false for each listed scv, then answers OK so the screen reads back the rows still
        // ticked.
        dialogs.onModal(QStringLiteral("wAwbTrimite"), [&](QDialog *) {
            data::Query *q = dmAWB->dsAwbPoz;
            for (int scv : c.untick) {
                EXPECT_TRUE(q->locate(QStringLiteral("scv"), scv));
                q->edit();
                q->fieldByName(QStringLiteral("selectat")).setValue(false);
                q->post();
            }
            return int(ui::mrOk);
        });
        TwAwbFanCourierTrimite *d = wAwbFanCourierTrimite;
        // Stale values left from a multi-document emit. The single-document path must reset
        // paramMultiDoc to false and paramDocumente to an empty string, as checked below.
        d->paramMultiDoc = true;
        d->paramDocumente = QStringLiteral("[stale]");
        // The shipment dialog is cancelled, so only the parameters it received are checked and
        // nothing reaches a courier.
        dialogs.onModal(QStringLiteral("wAwbFanCourierTrimite"), [](QDialog *) { return int(ui::mrCancel); });
        w->ButtonEmiteAwbAvzCClick();

        EXPECT_EQ(dialogs.modals(), (QStringList{"wAwbTrimite", "wAwbFanCourierTrimite"}));
        EXPECT_FALSE(d->paramMultiDoc);
        EXPECT_EQ(d->paramDocumente, "");
        // Cash on delivery is the sum of quantity × price over the ticked lines, rounded to the
        // cent. For W-S1 that is 10.004 + 0, which gives 10.00; for W-S2, 10.006 gives 10.01.
        EXPECT_DOUBLE_EQ(d->paramGreutateTotala, c.greutate);
        EXPECT_DOUBLE_EQ(d->paramRamburs, c.ramburs);
        EXPECT_EQ(d->paramSecvente, c.secvente);
        EXPECT_EQ(d->paramDenScurtaAgg, c.continut);
        // The document has no nr_doc_baza, so the string starts with an empty base number followed
        // by ", C" and the document id.
        EXPECT_EQ(d->paramNrDocBaza, ", C" + docId(nr)); // no base document
        EXPECT_EQ(d->paramModLivrareMarfaDoc, "Express");
        EXPECT_EQ(d->paramTipDoc, "AVZ_C");
        EXPECT_EQ(d->paramNrDoc, nr);
        EXPECT_EQ(d->paramDataDoc, QDate::currentDate().addDays(-1));
        // the line list names exactly the ticked lines, "scv" as text
        EXPECT_TRUE(d->paramUnDocCuScv.contains(QStringLiteral("\"nrDoc\":\"%1\",\"secvente\":[").arg(nr)));
        // Each remaining scv must appear as a JSON string, and the count of "scv" keys must equal
        // the number of ticked lines. Together these rule out extra lines.
        for (const QString &scv : c.secvente.split(QStringLiteral(", ")))
            EXPECT_TRUE(d->paramUnDocCuScv.contains(QStringLiteral("{\"scv\":\"%1\"").arg(scv)));
        EXPECT_EQ(d->paramUnDocCuScv.count(QStringLiteral("\"scv\"")), c.secvente.split(QStringLiteral(", ")).size());
    }
}

TEST_F(BrowserAwbTest, FanWithNoLineTickedOrNoneLeftToShipShowsNoShipmentDialog)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("W-N1"));
    line(QStringLiteral("FactCI"), QStringLiteral("W-N1"), QStringLiteral("W-Greu"), 1, 10);
    doc(QStringLiteral("FactCI"), QStringLiteral("W-N2"));
    // W-N2's only line already travels with AWB W9, so even with the line dialog answered OK there
    // is nothing left to ship.
    line(QStringLiteral("FactCI"), QStringLiteral("W-N2"), QStringLiteral("W-Greu"), 1, 10, QStringLiteral("W9"));

    // Unticks every row of dsAwbPoz, walking with first/eof/next and posting each edit, then
    // answers OK.
    dialogs.onModal(QStringLiteral("wAwbTrimite"), [](QDialog *) {
        data::Query *q = dmAWB->dsAwbPoz;
        for (q->first(); !q->eof(); q->next()) {
            q->edit();
            q->fieldByName(QStringLiteral("selectat")).setValue(false);
            q->post();
        }
        return int(ui::mrOk);
    });
    for (const char *nr : {"W-N1", "W-N2"}) {
        SCOPED_TRACE(nr);
        select(true, QString::fromLatin1(nr));
        dialogs.clear();
        EXPECT_EQ(failureOf([&] { w->ButtonEmiteAwbFactCIClick(); }), kNoLines);
        EXPECT_EQ(dialogs.modals(), QStringList{"wAwbTrimite"});
    }

    // the line dialog given up: nothing more
    dialogs.onModal(QStringLiteral("wAwbTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    select(true, QStringLiteral("W-N1"));
    dialogs.clear();
    EXPECT_EQ(failureOf([&] { w->ButtonEmiteAwbFactCIClick(); }), "");
    EXPECT_EQ(dialogs.modals(), QStringList{"wAwbTrimite"});
}

// ---- DPD and Sameday: the server's totals of the one document

TEST_F(BrowserAwbTest, DpdAndSamedayGetTheDocumentTotalsFromTheServer)
{
    // nr_doc_baza 'CB7' becomes the first part of paramNrDocBaza, as in "CB7, C<id>" below.
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-D1"), QStringLiteral("nr_doc_baza"), QStringLiteral("'CB7'"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-D1"), QStringLiteral("W-Greu"), 2, 10.005);
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-D1"), QStringLiteral("W-Usor"), 1, 1);
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-D1"), QStringLiteral("W-Mediu"), 1, 3, QStringLiteral("W8"));
    select(false, QStringLiteral("W-D1"));
    // the document with the lines still to ship, which the totals are of
    const QStringList list{"AVZ_C W-D1: 1,2"}; // line 3 travels with W8

    dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    dialogs.onModal(QStringLiteral("wAwbSamedayTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonEmiteAwbAvzCDpdClick();
    EXPECT_EQ(awbactstest::documentLines(wAwbDpdTrimite->paramDocumente), list);
    EXPECT_DOUBLE_EQ(wAwbDpdTrimite->paramGreutateTotala, 5.1); // the line already shipped is left out
    EXPECT_DOUBLE_EQ(wAwbDpdTrimite->paramRamburs, 21.01);
    EXPECT_EQ(wAwbDpdTrimite->paramDenScurtaAgg, "Greu, Usor");

    w->ButtonEmiteAwbAvzCSmdClick();
    EXPECT_EQ(awbactstest::documentLines(wAwbSamedayTrimite->paramDocumente), list);
    EXPECT_DOUBLE_EQ(wAwbSamedayTrimite->paramGreutateTotala, 5.1);
    EXPECT_DOUBLE_EQ(wAwbSamedayTrimite->paramRamburs, 21.01);
    EXPECT_EQ(wAwbSamedayTrimite->paramNrDocBaza, "CB7, C" + docId(QStringLiteral("W-D1")));
    EXPECT_EQ(dialogs.modals(), (QStringList{"wAwbDpdTrimite", "wAwbSamedayTrimite"}));

    // every line already gone with an AWB: refused before a courier is asked for one it could
    // not record
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-D2"));
    // Every line of W-D2 already has an AWB, so both DPD and Sameday refuse before any dialog
    // opens.
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-D2"), QStringLiteral("W-Greu"), 1, 1, QStringLiteral("W9"));
    select(false, QStringLiteral("W-D2"));
    dialogs.clear();
    for (const auto &emite : {std::function<void()>([&] { w->ButtonEmiteAwbAvzCDpdClick(); }),
                             std::function<void()>([&] { w->ButtonEmiteAwbAvzCSmdClick(); })})
        EXPECT_EQ(failureOf(emite),
                  "Documentul AVZ_C nr. W-D2 are deja AWB pe toate pozitiile; nu se mai emite AWB.");
    EXPECT_TRUE(dialogs.modals().isEmpty());
}

TEST_F(BrowserAwbTest, AWrittenAwbIsNamedInTheStatusUntilTheUserMovesToAnotherDocument)
{
    for (const char *nr : {"W-E1", "W-E2"}) {
        doc(QStringLiteral("AVZ_C"), QString::fromLatin1(nr));
        line(QStringLiteral("AVZ_C"), QString::fromLatin1(nr), QStringLiteral("W-Greu"), 1, 10);
    }
    // W890 exists before the emit. The status must name the AWB written during the dialog, not any
    // AWB the document already had.
    awb(QStringLiteral("AVZ_C"), QStringLiteral("W-E1"), QStringLiteral("W890"), QStringLiteral("DPD"),
        QStringLiteral("Vanzari")); // an older AWB of the document is not the new one
    select(false, QStringLiteral("W-E1"));
    // the dialog writes its AWB and closes with OK, saying nothing itself
    const auto writes = [&](const char *dialog, const char *awbNr, const char *firma) {
        dialogs.onModal(QString::fromLatin1(dialog), [=](QDialog *) {
            awb(QStringLiteral("AVZ_C"), QStringLiteral("W-E1"), QString::fromLatin1(awbNr), QString::fromLatin1(firma),
                QStringLiteral("Vanzari"));
            return int(ui::mrOk);
        });
    };
    writes("wAwbDpdTrimite", "W901", "DPD");
    w->ButtonEmiteAwbAvzCDpdClick();
    EXPECT_EQ(w->status(), "S-a emis AWB-ul W901.");
    writes("wAwbSamedayTrimite", "W902", "SameDay");
    w->ButtonEmiteAwbAvzCSmdClick();
    EXPECT_EQ(w->status(), "S-a emis AWB-ul W902.");
    // The FAN path opens the line dialog first. Answering OK keeps every line ticked, so the FAN
    // shipment dialog follows.
    dialogs.onModal(QStringLiteral("wAwbTrimite"), [](QDialog *) { return int(ui::mrOk); }); // the lines as ticked
    writes("wAwbFanCourierTrimite", "W903", "Fan Courier");
    w->ButtonEmiteAwbAvzCClick();
    EXPECT_EQ(w->status(), "S-a emis AWB-ul W903.");

    // re-reading the same document keeps it; another document clears it
    data::Query *docs = dmQiv_cl->dsDocClientiAvzC;
    // Refreshing and relocating the same document keeps the status, while moving the cursor to
    // W-E2 clears it.
    docs->refresh();
    ASSERT_TRUE(docs->locate(QStringLiteral("nr_doc"), QStringLiteral("W-E1")));
    EXPECT_EQ(w->status(), "S-a emis AWB-ul W903.");
    ASSERT_TRUE(docs->locate(QStringLiteral("nr_doc"), QStringLiteral("W-E2")));
    EXPECT_EQ(w->status(), "");

    // a dialog closed without an AWB leaves the status alone
    w->setStatus(QStringLiteral("ultima actiune"));
    dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonEmiteAwbAvzCDpdClick();
    EXPECT_EQ(w->status(), "ultima actiune");
}

// The status line lies under every tab: it names a new AWB only while the document's tab shows
// and no later AWB action has failed.
TEST_F(BrowserAwbTest, AnAwbNamedInTheStatusGoesWithAnotherTabOrALaterFailure)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-G1"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-G1"), QStringLiteral("W-Greu"), 1, 10);
    doc(QStringLiteral("FactCI"), QStringLiteral("W-G2"));
    // Both lists are searched, so switching to the invoice tab shows a current document. The
    // delivery note list is selected last, making W-G1 current there.
    select(true, QStringLiteral("W-G2"));
    select(false, QStringLiteral("W-G1"));
    // Gives each emit a fresh AWB number (W920, W921, ...), so every expected status is distinct
    // from the one before it.
    int next = 920;
    // the DPD dialog writes an AWB and closes with OK
    const auto emits = [&] {
        w->TabControl1->setCurrentIndex(TwDocsClienti::tabAvize);
        const QString nr = QStringLiteral("W%1").arg(next++);
        dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [=](QDialog *) {
            awb(QStringLiteral("AVZ_C"), QStringLiteral("W-G1"), nr, QStringLiteral("DPD"), QStringLiteral("Vanzari"));
            return int(ui::mrOk);
        });
        // The button is clicked through Qt rather than by calling the slot. This exercises the
        // signal path, where failures are shown as errors instead of being thrown.
        w->ButtonEmiteAwbAvzCDpd->click();
        return QStringLiteral("S-a emis AWB-ul %1.").arg(nr);
    };

    // For each other tab, the news disappears on leaving the delivery note tab and does not return
    // on coming back.
    for (const int tab : {int(TwDocsClienti::tabComenzi), int(TwDocsClienti::tabFacturi)}) {
        SCOPED_TRACE(tab);
        const QString said = emits();
        EXPECT_EQ(w->status(), said);
        w->TabControl1->setCurrentIndex(tab);
        EXPECT_EQ(w->status(), "");
        w->TabControl1->setCurrentIndex(TwDocsClienti::tabAvize); // and it does not come back
        EXPECT_EQ(w->status(), "");
    }

    // given up in the dialog, nothing failed: still the news
    const QString said = emits();
    // Cancelled with nothing failing: the status from the emit just above must remain.
    dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [](QDialog *) { return int(ui::mrCancel); });
    w->ButtonEmiteAwbAvzCDpd->click();
    EXPECT_EQ(w->status(), said);
    // a send that failed in the dialog (shown there, the dialog then closed)
    dialogs.onModal(QStringLiteral("wAwbDpdTrimite"), [](QDialog *) {
        // runGuarded shows the UserError inside the dialog, so the screen sees only a cancel. The
        // status must still be cleared because an AWB action failed after the news.
        ui::runGuarded([] { throw ui::UserError(QStringLiteral("Eroare de la DPD= refuzat")); });
        return int(ui::mrCancel);
    });
    w->ButtonEmiteAwbAvzCDpd->click();
    EXPECT_EQ(w->status(), "");
    // a later action that fails on its own
    emits();
    dialogs.clear();
    // GetStatus on the DPD AWB is not implemented. Clicked through the button, the failure lands
    // in dialogs.errors() and clears the news.
    w->ButtonGetStatusAwbAvzC->click();
    EXPECT_EQ(dialogs.errors(), QStringList{"Get Status nu a fost implementat pentru firma de curier DPD."});
    EXPECT_EQ(w->status(), "");
}

// ---- print, status, delete

TEST_F(BrowserAwbTest, PanelActionsWithoutAnAwbAndOnADpdAwb)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-P0"));
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-P1"));
    awb(QStringLiteral("AVZ_C"), QStringLiteral("W-P1"), QStringLiteral("W500"), QStringLiteral("DPD"),
        QStringLiteral("Vanzari"));

    select(false, QStringLiteral("W-P0"));
    // W-P0 has no AWB, so each panel action refuses with its own text. No delete confirmation may
    // be asked.
    EXPECT_EQ(failureOf([&] { w->ButtonPrintAwbPdfAvzCClick(); }), "Nu aveti AWB.");
    EXPECT_EQ(failureOf([&] { w->ButtonPrintAwbHtmlAvzCClick(); }), "Nu aveti AWB.");
    EXPECT_EQ(failureOf([&] { w->ButtonGetStatusAwbAvzCClick(); }), "Acest document nu are AWB.");
    EXPECT_EQ(failureOf([&] { w->ButtonDeleteAwbAvzCClick(); }), "Nu aveti AWB-uri de sters.");
    EXPECT_TRUE(dialogs.confirmations().isEmpty());

    select(false, QStringLiteral("W-P1"));
    // The AWB grid of the delivery note list must hold exactly the one DPD row before the
    // DPD-specific refusals are checked.
    ASSERT_EQ(dmQiv_cl->dsAwbAvzC->recordCount(), 1);
    w->ButtonPrintAwbHtmlAvzCClick();
    // HTML printing of a DPD AWB only shows a message pointing to the PDF button, and no file is
    // opened.
    EXPECT_EQ(dialogs.messages(), QStringList{"Awb-urile de la DPD se pot printa doar in format PDF. Folositi butonul "
                                              "\"Print AWB - PDF\""});
    EXPECT_TRUE(dialogs.opened().isEmpty());
    EXPECT_EQ(failureOf([&] { w->ButtonGetStatusAwbAvzCClick(); }),
              "Get Status nu a fost implementat pentru firma de curier DPD.");
}

TEST_F(BrowserAwbTest, DeleteAnsweredNoKeepsTheAwb)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("W-R1"));
    line(QStringLiteral("FactCI"), QStringLiteral("W-R1"), QStringLiteral("W-Greu"), 1, 10, QStringLiteral("W600"));
    awb(QStringLiteral("FactCI"), QStringLiteral("W-R1"), QStringLiteral("W600"), QStringLiteral("Fan Courier"),
        QStringLiteral("W-Cont Fan"));
    select(true, QStringLiteral("W-R1"));
    // Answering No must leave both the awb row and the doc_poz line that refers to W600 in place,
    // and the status says the deletion was cancelled.
    dialogs.answerConfirm(false);
    w->ButtonDeleteAwbFactCIClick();
    EXPECT_EQ(dialogs.confirmations(), QStringList{"Doriti sa stergeti AWB-ul W600 (Fan Courier)?"});
    EXPECT_EQ(w->status(), "Stergere anulata.");
    EXPECT_EQ(value(QStringLiteral("select count(*) from awb where awb = 'W600'")), "1");
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc_poz where awb = 'W600'")), "1");
}

// Print, status and delete against the FAN Courier fake.
class BrowserAwbFanTest : public BrowserAwbTest
{
protected:
    // Extends the base setup with a FAN Courier fake that knows one account, plus a temporary
    // directory for downloaded labels. The firma_servicii_web row of 'Fan Courier' is pointed at
    // the fake's host.
    void SetUp() override
    {
        BrowserAwbTest::SetUp();
        // An invalid temporary directory fails SetUp, and the test body does not run.
        ASSERT_TRUE(labels.isValid());
        fake = std::make_unique<fantest::FakeFanCourier>(QStringLiteral("fan user"), QStringLiteral("fan pass"),
                                                         QStringLiteral("7032158"));
        // The API host and the common data directory are read from the environment. TearDown
        // unsets both so they do not leak into later test classes.
        qputenv("WQIV_FAN_API_HOST", fake->host().toUtf8());
        qputenv("WQIV_COMMON_DATA_DIR", labels.path().toUtf8());
        // Options are reset before verifyPeer is turned off, so nothing from an earlier test
        // carries over.
        fmxProcAWB->httpOptions = {};
        fmxProcAWB->httpOptions.verifyPeer = false; // the fake's certificate is self-signed
        sql(QStringLiteral("update firma_servicii_web set adresa_ip = '%1' where firma = 'Fan Courier'")
                .arg(fake->host()));
    }
    void TearDown() override
    {
        qunsetenv("WQIV_FAN_API_HOST");
        qunsetenv("WQIV_COMMON_DATA_DIR");
    }
    // The AWB numbers the fake was asked about, in order (login left out).
    QStringList asked() const
    {
        // Formats each request to the fake as "METHOD path query" in arrival order and skips
        // /login, so tests see only the calls made for a specific AWB.
        QStringList out;
        for (const auto &r : fake->requests())
            if (r.path() != "/login")
                out << QString::fromLatin1(r.method + ' ' + r.path() + ' ' + r.query());
        return out;
    }

    // Label files written during the test end up here; they are removed when the directory goes
    // out of scope.
    QTemporaryDir labels;
    std::unique_ptr<fantest::FakeFanCourier> fake;
};

TEST_F(BrowserAwbFanTest, SeveralAwbsOnOneDocumentTheActionsTakeTheSelectedRow)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-M1"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-M1"), QStringLiteral("W-Greu"), 1, 10, QStringLiteral("W100"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-M1"), QStringLiteral("W-Usor"), 1, 10, QStringLiteral("W200"));
    // Each AWB is recorded in the database and also registered with the fake, so the courier knows
    // both.
    for (const char *a : {"W100", "W200"}) {
        awb(QStringLiteral("AVZ_C"), QStringLiteral("W-M1"), QString::fromLatin1(a), QStringLiteral("Fan Courier"),
            QStringLiteral("W-Cont Fan"));
        fake->addAwb(QString::fromLatin1(a));
    }
    select(false, QStringLiteral("W-M1"));
    data::Query *awbs = dmQiv_cl->dsAwbAvzC;
    ASSERT_EQ(awbs->recordCount(), 2);
    // W200 is made current in the AWB grid, and every action below must use W200 and leave W100
    // alone.
    ASSERT_TRUE(awbs->locate(QStringLiteral("awb"), QStringLiteral("W200")));

    w->ButtonPrintAwbPdfAvzCClick();
    w->ButtonPrintAwbHtmlAvzCClick();
    w->ButtonGetStatusAwbAvzCClick();
    // The PDF and HTML prints each open one file. The status reply appears as a message, so two
    // files are expected in total.
    ASSERT_EQ(dialogs.opened().size(), 2);
    EXPECT_TRUE(dialogs.opened()[0].endsWith("awb.pdf"));
    EXPECT_TRUE(dialogs.opened()[1].endsWith("awb.html"));
    EXPECT_EQ(wqivtest::readFile(dialogs.opened()[0]), fantest::FakeFanCourier::pdfFor(QStringLiteral("W200")));
    ASSERT_EQ(dialogs.messages().size(), 1); // the tracking reply
    EXPECT_TRUE(dialogs.messages()[0].contains("W200"));
    EXPECT_FALSE(dialogs.messages()[0].contains("W100"));
    const QStringList q = asked();
    // Three non-login requests are expected: PDF label, HTML label and tracking, each naming W200.
    ASSERT_EQ(q.size(), 3);
    for (const QString &r : q) {
        EXPECT_TRUE(r.contains("W200")) << r.toStdString();
        EXPECT_FALSE(r.contains("W100")) << r.toStdString();
    }

    // After confirmation, the fake forgets W200, the grid keeps only W100, and W200's line in
    // doc_poz loses its AWB. "W100,-" is ordered by scv.
    dialogs.answerConfirm(true);
    w->ButtonDeleteAwbAvzCClick();
    EXPECT_EQ(w->status(), "AWB-ul W200 a fost sters.");
    EXPECT_EQ(fake->awbs(), QSet<QString>{"W100"});
    EXPECT_EQ(wqivtest::shown(awbs, QStringLiteral("awb")), QStringList{"W100"});
    // the line of the deleted AWB is to be shipped again
    EXPECT_EQ(value(QStringLiteral("select string_agg(coalesce(awb, '-'), ',' order by scv) from doc_poz"
                                   " where nr_doc = 'W-M1'")),
              "W100,-");
}

TEST_F(BrowserAwbFanTest, RefusedDeletionShowsTheCourierAndLeavesTheAwb)
{
    // W400 is never added to the fake, so the courier refuses the deletion. Its reply is shown as
    // a message, and the row stays in the grid.
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-M3"));
    awb(QStringLiteral("AVZ_C"), QStringLiteral("W-M3"), QStringLiteral("W400"), QStringLiteral("Fan Courier"),
        QStringLiteral("W-Cont Fan"));
    // the courier does not know it
    select(false, QStringLiteral("W-M3"));
    dialogs.answerConfirm(true);
    w->ButtonDeleteAwbAvzCClick();
    EXPECT_EQ(w->status(), "Stergerea AWB-ului W400: Eroare la stergere AWB = W400");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Mesaj de la FanCourier la stergerea AWB="));
    EXPECT_EQ(wqivtest::shown(dmQiv_cl->dsAwbAvzC, QStringLiteral("awb")), QStringList{"W400"});
}

TEST_F(BrowserAwbFanTest, DeletedAtTheCourierButNotHereSaysSoAndNamesTheAwb)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-M2"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("W-M2"), QStringLiteral("W-Greu"), 1, 10, QStringLiteral("W300"));
    awb(QStringLiteral("AVZ_C"), QStringLiteral("W-M2"), QStringLiteral("W300"), QStringLiteral("Fan Courier"),
        QStringLiteral("W-Cont Fan"));
    fake->addAwb(QStringLiteral("W300"));
    // the database refuses the removal
    sql(QStringLiteral(R"sql(
        create or replace function w_refuza_stergere() returns trigger language plpgsql as $$
        begin
            raise exception 'AWB blocat de contabilitate';
        end $$;
        create trigger w_refuza_stergere before delete on awb for each row when (old.awb = 'W300')
            execute function w_refuza_stergere();
    )sql"));
    select(false, QStringLiteral("W-M2"));
    w->setStatus(QStringLiteral("ultima actiune"));
    dialogs.answerConfirm(true);
    const QString msg = failureOf([&] { w->ButtonDeleteAwbAvzCClick(); });
    // The trigger is dropped immediately after the action, before any expectation, so it cannot
    // remain in the shared database for later tests.
    sql(QStringLiteral("drop trigger w_refuza_stergere on awb"));

    EXPECT_TRUE(msg.startsWith("AWB-ul W300 a fost sters la Fan Courier, dar a ramas in baza de date: "))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains("AWB blocat de contabilitate")) << msg.toStdString();
    EXPECT_TRUE(fake->awbs().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from awb where awb = 'W300'")), "1");
    // not reported as deleted: the status tells what happened to this deletion
    EXPECT_EQ(w->status(), "Stergerea AWB-ului W300: " + msg);
}

TEST_F(BrowserAwbFanTest, ALoginRefusedByFanIsTheDeletionsOutcome)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("W-M4"));
    awb(QStringLiteral("AVZ_C"), QStringLiteral("W-M4"), QStringLiteral("W500"), QStringLiteral("Fan Courier"),
        QStringLiteral("W-Cont Fan"));
    fake->addAwb(QStringLiteral("W500"));
    // A wrong password makes the fake refuse the login. It is restored right after the action so
    // later tests log in normally.
    sql(QStringLiteral("update firma_servicii_web set user_pass = 'gresita' where firma = 'Fan Courier'"));
    select(false, QStringLiteral("W-M4"));
    // A status left by an earlier deletion must be replaced by this deletion's failure.
    w->setStatus(QStringLiteral("AWB-ul W1 a fost sters."));
    dialogs.answerConfirm(true);
    const QString msg = failureOf([&] { w->ButtonDeleteAwbAvzCClick(); });
    sql(QStringLiteral("update firma_servicii_web set user_pass = 'fan pass' where firma = 'Fan Courier'"));
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_EQ(w->status(), "Stergerea AWB-ului W500: " + msg);
    EXPECT_TRUE(fake->awbs().contains(QStringLiteral("W500")));
}

} // namespace

namespace {

// Print, status and delete of DPD and Sameday AWBs against their fakes.
class BrowserAwbDpdSamedayTest : public BrowserAwbTest
{
protected:
    // Adds one fake server for both DPD and Sameday, pointing both firms' addresses at its port.
    // XDG_DATA_HOME is redirected to a temporary directory, where saved label files go.
    void SetUp() override
    {
        BrowserAwbTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // TearDown unsets this variable, so the redirection lasts only for one test.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        fake = std::make_unique<dpdtest::FakeCouriers>();
        sql(QStringLiteral("update firma_servicii_web set adresa_ip = '127.0.0.1:%1' where firma in ('DPD', 'SameDay')")
                .arg(fake->port()));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    QTemporaryDir home;
    std::unique_ptr<dpdtest::FakeCouriers> fake;
};

TEST_F(BrowserAwbDpdSamedayTest, LabelStatusAndDeletionGoToTheCourierOfTheSelectedAwb)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("W-K1"));
    line(QStringLiteral("FactCI"), QStringLiteral("W-K1"), QStringLiteral("W-Greu"), 1, 10);
    awb(QStringLiteral("FactCI"), QStringLiteral("W-K1"), QStringLiteral("W701"), QStringLiteral("DPD"),
        QStringLiteral("Vanzari"));
    awb(QStringLiteral("FactCI"), QStringLiteral("W-K1"), QStringLiteral("W702"), QStringLiteral("SameDay"),
        QStringLiteral("W-Cont Sameday"));
    // The awb_colete row gives the DPD AWB one parcel, W701-1. The PDF the fake returns for that
    // parcel is kPdf followed by its number.
    sql(QStringLiteral("insert into awb_colete (awb, firma_curier, nr_colet) values ('W701', 'DPD', 'W701-1')"));
    fake->addAwb(QStringLiteral("W701"));
    // The fake reports status "Livrat" for W702. GetStatus must write it, and the grid must
    // re-read it.
    fake->addAwb(QStringLiteral("W702"), QStringLiteral("Livrat"));
    select(true, QStringLiteral("W-K1"));
    data::Query *awbs = dmQiv_cl->dsAwbFactCI;

    ASSERT_TRUE(awbs->locate(QStringLiteral("awb"), QStringLiteral("W701")));
    w->ButtonPrintAwbPdfFactCIClick();
    ASSERT_EQ(dialogs.opened().size(), 1);
    EXPECT_EQ(wqivtest::readFile(dialogs.opened()[0]), dpdtest::kPdf + "W701-1");

    ASSERT_TRUE(awbs->locate(QStringLiteral("awb"), QStringLiteral("W702")));
    w->ButtonPrintAwbHtmlFactCIClick();
    ASSERT_EQ(dialogs.opened().size(), 2);
    EXPECT_TRUE(dialogs.opened()[1].endsWith("Awb_W702.html"));
    w->ButtonGetStatusAwbFactCIClick();
    // The grid is reloaded after the status is written, so W702 is located again before its status
    // field is read.
    ASSERT_TRUE(awbs->locate(QStringLiteral("awb"), QStringLiteral("W702")));
    EXPECT_EQ(awbs->fieldByName(QStringLiteral("status")).asString(), "Livrat"); // read again after the write

    dialogs.answerConfirm(true);
    w->ButtonDeleteAwbFactCIClick();
    EXPECT_EQ(w->status(), "AWB-ul W702 a fost sters.");
    EXPECT_FALSE(fake->hasAwb(QStringLiteral("W702")));
    EXPECT_TRUE(fake->hasAwb(QStringLiteral("W701")));
    EXPECT_EQ(wqivtest::shown(awbs, QStringLiteral("awb")), QStringList{"W701"});

    // a DPD refusal: the AWB stays, and the status says so instead of the earlier deletion
    fake->fail("/shipment/cancel", dpdtest::Fault::Body, 200, R"({"error":{"message":"Shipment not found"}})");
    dialogs.answerConfirm(true);
    const QString msg = failureOf([&] { w->ButtonDeleteAwbFactCIClick(); });
    EXPECT_TRUE(msg.startsWith("Eroare de la DPD= ")) << msg.toStdString();
    EXPECT_EQ(w->status(), "Stergerea AWB-ului W701: " + msg);
    EXPECT_EQ(wqivtest::shown(awbs, QStringLiteral("awb")), QStringList{"W701"});
}

TEST_F(BrowserAwbDpdSamedayTest, AFailedDeletionSaysSoUntilTheUserMovesToAnotherDocument)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("W-K2"));
    doc(QStringLiteral("FactCI"), QStringLiteral("W-K3"));
    awb(QStringLiteral("FactCI"), QStringLiteral("W-K2"), QStringLiteral("W801"), QStringLiteral("DPD"),
        QStringLiteral("Vanzari"));
    awb(QStringLiteral("FactCI"), QStringLiteral("W-K2"), QStringLiteral("W802"), QStringLiteral("SameDay"),
        QStringLiteral("W-Cont Sameday"));
    fake->addAwb(QStringLiteral("W801"));
    fake->addAwb(QStringLiteral("W802"));
    // The server listens and is then closed, which frees a local port with no listener. Connecting
    // to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();

    // Each case has an arrange step that makes one courier fail. An empty status means only that
    // the status must repeat the failure message, whatever it is.
    struct Case
    {
        const char *what;
        const char *awb;
        std::function<void()> arrange;
        QString status; // after "Stergerea AWB-ului <awb>: "; empty: the message box's text
    };
    const Case cases[] = {
        {"DPD refusal", "W801",
         [&] { fake->fail("/shipment/cancel", dpdtest::Fault::Body, 200, R"({"error":{"message":"Interzis"}})"); },
         {}},
        {"Sameday refusal", "W802", [&] { fake->fail("/api/awb", dpdtest::Fault::Status, 400, "{}"); }, {}},
        {"DPD unreachable", "W801",
         [&] {
             sql(QStringLiteral("update firma_servicii_web set adresa_ip = '127.0.0.1:%1' where firma = 'DPD'")
                     .arg(refusedPort));
         },
         QStringLiteral("DPD: conexiunea a fost refuzata. Verificati adresa si conexiunea la retea.")},
    };
    data::Query *awbs = dmQiv_cl->dsAwbFactCI;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The address is read when the AWB list is loaded, so the database update in the
        // unreachable case must happen before the search.
        c.arrange(); // before the search: the AWB list carries its account's address
        select(true, QStringLiteral("W-K2"));
        ASSERT_TRUE(awbs->locate(QStringLiteral("awb"), QString::fromLatin1(c.awb)));
        w->setStatus(QStringLiteral("AWB-ul W1 a fost sters.")); // an earlier deletion's word
        dialogs.clear();
        dialogs.answerConfirm(true);
        const QString msg = failureOf([&] { w->ButtonDeleteAwbFactCIClick(); });
        ASSERT_FALSE(msg.isEmpty());
        // The confirmation names the AWB and the courier read from the located grid row.
        EXPECT_EQ(dialogs.confirmations().value(0),
                  QStringLiteral("Doriti sa stergeti AWB-ul %1 (%2)?")
                      .arg(QString::fromLatin1(c.awb), awbs->fieldByName(QStringLiteral("firma_curier")).asString()));
        if (!c.status.isEmpty()) {
            EXPECT_EQ(msg, c.status);
        }
        EXPECT_EQ(w->status(), QStringLiteral("Stergerea AWB-ului %1: ").arg(QString::fromLatin1(c.awb)) + msg);
        // After any of these failures, the AWB remains at the fake and in the database.
        EXPECT_TRUE(fake->hasAwb(QString::fromLatin1(c.awb)));
        EXPECT_EQ(value(QStringLiteral("select count(*) from awb where awb = '%1'").arg(QString::fromLatin1(c.awb))),
                  "1");
        // another document: the outcome no longer applies
        ASSERT_TRUE(dmQiv_cl->dsDocClientiFactCI->locate(QStringLiteral("nr_doc"), QStringLiteral("W-K3")));
        EXPECT_EQ(w->status(), "");
    }
}

} // namespace
