// The browser's document state actions against the test company database: the timestamps a
// click sets or clears, the refusals and the status line, the dialogs opened (scripted) and
// the lists re-read afterwards.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"
#include "screens/documents/u_wCopiereDocRosuNegru.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wGenereazaDocDinDocClient.h"
#include "screens/documents/u_wNirDinAvzC.h"
#include "screens/documents/u_wVizualizareScanari.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "TestDatabases.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

namespace {

// sql runs statements on the test company database, and value reads one result as text. ago builds
// a server-side date expression, e.g. ago(2) gives current_date - 2, while agoDate(2) is the same
// day computed on the client. Comparisons between them hold while both clocks agree on the date.
void sql(const QString &text) { wqivtest::companySql(text); }
QString value(const QString &text) { return wqivtest::companyValue(text); }
QString ago(int days) { return QStringLiteral("current_date - %1").arg(days); }
QDate agoDate(int days) { return QDate::currentDate().addDays(-days); }

// A global test environment for the whole program, running the session as user s-user. It fills
// the reference data and makes only the instances listed in createInstances.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_state", QStringLiteral("s-user")) {}

protected:
    void createReference() override
    {
        // The reference rows are inserted once and never removed by SetUp, which deletes only
        // documents. SMX belongs to the outside service S-WMS, and SMP is flagged da_nu_pos. NIR
        // numbering stands at 41 for SMD and 7 for SMP, so the next numbers proposed are SN42 and
        // SP8.
        sql(R"sql(
            insert into partener (partener, da_nu_persoana_juridica) values ('S-CLIENT SRL', true);
            insert into wms_serviciu (wms_serviciu) values ('S-WMS');
            insert into magazie (magazie, den_magazie) values ('SM1', 'Depozit propriu');
            insert into magazie (magazie, den_magazie, wms_serviciu) values ('SMX', 'Depozit extern', 'S-WMS');
            insert into magazie (magazie, den_magazie) values ('SMD', 'Destinatie');
            insert into magazie (magazie, den_magazie, da_nu_pos) values ('SMP', 'Magazin', true);
            insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva) values
                ('S-Serviciu', false, 'SS1', 'buc', 19), ('S-Marfa', true, 'SM1', 'buc', 19);
            insert into emitent (emitent, operator_parola) values ('s-user', 'x');
            insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('NIR', 'SMD', 'SN', 41);
            insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('NIR', 'SMP', 'SP', 7);
        )sql");
    }
    // Only the data module, the document browser and the dialogs its actions open are made here.
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(wDocsClienti);
        instances.make(wGenereazaDocDinDocClient);
        instances.make(wCopiereDocRosuNegru);
        instances.make(wAvzCNefactUnPartener);
        instances.make(wDocVerificaPret);
        instances.make(wNirDinAvzC);
    }
};

// Registration happens during static initialisation, before main runs the tests. Google Test takes
// ownership of the environment, and g_env only keeps the call from being dropped.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

class StateTest : public ::testing::Test
{
protected:
    // The browser is hidden and its queries closed before the delete, so no open list holds the
    // rows being removed. Documents made by tests are removed too: the S- ones, and every NIR and
    // CmdWmsR, since those get server-proposed numbers.
    void SetUp() override
    {
        w = wDocsClienti;
        w->hide();
        wqivtest::closeQueries(dmQiv_cl);
        // operated documents cannot be deleted: the mark goes first
        sql(QStringLiteral("update doc set data_stoc = null where nr_doc like 'S-%' or tip_doc in ('NIR', 'CmdWmsR');"
                           " delete from doc where nr_doc like 'S-%' or tip_doc in ('NIR', 'CmdWmsR')"));
        // FormCreate, the first tab, the right to change data_listare and a fresh set of scripted
        // dialogs give every test the same start. Tests that revoke the right set it back
        // themselves.
        w->FormCreate();
        w->TabControl1->setCurrentIndex(0);
        dmCon->glEuDaNuModifDataListare = true;
        seam = std::make_unique<ui::ScriptedDialogs>();
        w->show(); // the details open with their masters
    }
    // Scripted answers and collected errors end with the test, and SetUp makes new ones.
    void TearDown() override { seam.reset(); }

    // Inserts a document dated ago(2), issued by s-user for S-CLIENT SRL in Lei, from warehouse
    // mag. extraCols and extraVals are pasted into the SQL as they are, so text values carry their
    // own quotes, e.g. doc("AVZ_C", "S-A1", "magazie_dest", "'SMD'").
    static void doc(const QString &kind, const QString &nr, const QString &extraCols = {},
                    const QString &extraVals = {}, const QString &mag = QStringLiteral("SM1"))
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda%4) values (%1, '%2', '%3', 's-user', 's-user', 'S-CLIENT SRL', '%5', 'Lei'%6)")
                .arg(ago(2), kind, nr, extraCols.isEmpty() ? QString() : ", " + extraCols, mag,
                     extraVals.isEmpty() ? QString() : ", " + extraVals));
    }
    // One line of quantity 1. The first arg fills %1 to %3, then pret fills %4 and articol fills
    // %5. For example, line("AVZ_C", "S-A1", 10, "S-Marfa") inserts S-Marfa at price 10.
    static void line(const QString &kind, const QString &nr, double pret = 10,
                     const QString &articol = QStringLiteral("S-Serviciu"))
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                           " values (%1, '%2', '%3', '%5', 1, %4)")
                .arg(ago(2), kind, nr).arg(pret).arg(articol));
    }
    // Records that the document kind/nr was made from srcKind/srcNr. Both are dated ago(2),
    // because %1 is used twice.
    static void made(const QString &srcKind, const QString &srcNr, const QString &kind, const QString &nr)
    {
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values (%1, '%2', '%3', %1, '%4', '%5')")
                .arg(ago(2), srcKind, srcNr, kind, nr));
    }
    // the stored column of a document, "" for null
    static QString stored(const QString &kind, const QString &nr, const QString &col)
    {
        // coalesce turns null into an empty string, so isEmpty() on the result means the column is
        // unset.
        return value(QStringLiteral("select coalesce(%1::text, '') from doc where tip_doc = '%2' and nr_doc = '%3'")
                         .arg(col, kind, nr));
    }
    // Returns an empty string for a closed or empty list instead of reading a field that has no
    // row.
    static QString currentNr(data::Dataset *ds)
    {
        return ds->active() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("nr_doc")).asString() : QString();
    }
    // A list never searched gives an empty result rather than being read while closed.
    static QStringList shownNrs(data::Dataset *ds, const QString &field = QStringLiteral("nr_doc"))
    {
        return ds->active() ? wqivtest::shown(ds, field) : QStringList();
    }
    QStringList errors() const { return seam->errors(); }
    // the error box of a click, and nothing else shown
    QString errorOf(QAbstractButton *b)
    {
        seam->clear();
        b->click();
        return seam->errors().join('\n');
    }
    // Runs a menu entry through the browser's own handler, the way a click in the tree does.
    QString errorOfMenu(QTreeWidgetItem *item)
    {
        seam->clear();
        w->MenuItemClick(item);
        return seam->errors().join('\n');
    }
    // Runs the three searches so all three master lists are open. The ASSERT here ends only this
    // helper, not the calling test, which goes on and then shows as failed.
    void searchAll()
    {
        seam->clear();
        w->Button1Cauta->click();
        w->Button2Cauta->click();
        w->Button3Cauta->click();
        ASSERT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    }

    TwDocsClienti *w = nullptr;
    std::unique_ptr<ui::ScriptedDialogs> seam;
};

} // namespace

// Checks that every state button and menu entry is enabled at start.
TEST_F(StateTest, StateButtonsAndMenuEntriesAreEnabled)
{
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             w->ButtonCmdIncepeScan, w->ButtonAvzIncepeScan, w->ButtonFactIncepeScan, w->ButtonCmdVeziScanari,
             w->ButtonAvzVeziScanari, w->ButtonFactVeziScanari, w->ButtonCmdVerificaPret, w->ButtonAvzVerificaPret,
             w->ButtonFactVerificaPret, w->ButtonCmdDtInchidere, w->ButtonCmdAnulareDtInchidere, w->ButtonGenDoc,
             w->ButtonCmdDocAsocSterg, w->Button16})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (QTreeWidgetItem *i : {w->TreeViewItemMenuAvizAnularePrint, w->TreeViewItemMenuFactAnuleazaPrint,
                               w->TreeViewItemMenuAvizAnuleazaAviz, w->TreeViewItemMenuFactAnuleazaFactura,
                               w->TreeViewItemMenuAvizDezAnuleazaAviz, w->TreeViewItemMenuFactDezAnuleazaFactura,
                               w->TreeViewItemMenuAvizCopiazaAvizInRosu, w->TreeViewItemMenuAvizCopiazaAvizInNegru,
                               w->TreeViewItemMenuFactCopiazaFacturaInRosu,
                               w->TreeViewItemMenuFactCopiazaFacturaInNegru, w->TreeViewItemMenuAvizEmitereNir,
                               w->TreeViewItemMenuAvizGenerareCmdWmsR})
        EXPECT_FALSE(i->isDisabled()) << i->text(0).toStdString();
}

// Each variant: the first click changes the stored timestamp and reports; the second is refused
// after the re-read, with the status cleared; the grid shows the stored state.
TEST_F(StateTest, TimestampVariantsSetThenRefuse)
{
    // One document of each kind, so each master list has a current row after the search.
    doc("Cmd_C", "S-C1");
    doc("AVZ_C", "S-A1");
    doc("FactCI", "S-F1");
    searchAll();

    // setsIt is true for actions that fill the column and false for those that clear it. menu is
    // the expander holding the entry, or null for a button.
    struct Case
    {
        const char *name;
        std::function<void()> click;
        data::Query *master;
        const char *kind, *nr, *col;
        bool setsIt;
        const char *outcome, *refusal;
        ui::Expander *menu;
    };
    // The order matters: each clearing case follows the case that filled the same column on the
    // same document, so there is something to clear.
    const Case cases[] = {
        {"scan Cmd", [&] { w->ButtonCmdIncepeScan->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "S-C1",
         "data_incepe_scanare", true, "Data_incepe_scanare a fost completata.",
         "Documentul are deja completata data_incepe_scanare", nullptr},
        {"scan Avz", [&] { w->ButtonAvzIncepeScan->click(); }, dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "S-A1",
         "data_incepe_scanare", true, "Data_incepe_scanare a fost completata.",
         "Documentul are deja completata data_incepe_scanare", nullptr},
        {"scan Fact", [&] { w->ButtonFactIncepeScan->click(); }, dmQiv_cl->dsDocClientiFactCI, "FactCI", "S-F1",
         "data_incepe_scanare", true, "Data_incepe_scanare a fost completata.",
         "Documentul are deja completata data_incepe_scanare", nullptr},
        {"inchide", [&] { w->ButtonCmdDtInchidere->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "S-C1",
         "data_inchidere", true, "Data_inchidere a fost completata.",
         "Documentul are deja completata data_inchidere.", nullptr},
        {"anulare inchidere", [&] { w->ButtonCmdAnulareDtInchidere->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C",
         "S-C1", "data_inchidere", false, "Data_inchidere a fost anulata.",
         "Documentul nu are completata data_inchidere.", nullptr},
        {"anuleaza aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnuleazaAviz); }, dmQiv_cl->dsDocClientiAvzC,
         "AVZ_C", "S-A1", "data_anulare", true, "Avizul a fost anulat.", "Document deja anulat...",
         w->ExpanderMenuAvz},
        {"dezanuleaza aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizDezAnuleazaAviz); },
         dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "S-A1", "data_anulare", false, "Avizul a fost dezanulat.",
         "Document nu este anulat...", w->ExpanderMenuAvz},
        {"anuleaza factura", [&] { w->MenuItemClick(w->TreeViewItemMenuFactAnuleazaFactura); },
         dmQiv_cl->dsDocClientiFactCI, "FactCI", "S-F1", "data_anulare", true, "Factura a fost anulata.",
         "Document deja anulat...", w->ExpanderMenuFactCI},
        {"dezanuleaza factura", [&] { w->MenuItemClick(w->TreeViewItemMenuFactDezAnuleazaFactura); },
         dmQiv_cl->dsDocClientiFactCI, "FactCI", "S-F1", "data_anulare", false, "Factura a fost dezanulata.",
         "Document nu este anulat...", w->ExpanderMenuFactCI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expander is opened first, so that its closing after a successful action can be seen.
        if (c.menu)
            c.menu->setExpanded(true);
        seam->clear();
        c.click();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        // The stored column is empty exactly when the action clears it.
        EXPECT_EQ(stored(c.kind, c.nr, c.col).isEmpty(), !c.setsIt);
        // Read from the grid's dataset, so this passes only if the list was re-read after the
        // write.
        EXPECT_EQ(c.master->fieldByName(c.col).isNull(), !c.setsIt) << "grid re-read after the change";
        EXPECT_EQ(w->status(), c.outcome);
        if (c.menu) {
            EXPECT_FALSE(c.menu->isExpanded());
        }

        // The second click finds the state already changed. It must name why, clear the status and
        // keep the stored value as it was.
        const QString before = stored(c.kind, c.nr, c.col);
        seam->clear();
        c.click();
        EXPECT_EQ(errors(), QStringList{c.refusal});
        EXPECT_EQ(w->status(), QString()) << "the earlier outcome does not stay beside the refusal";
        EXPECT_EQ(stored(c.kind, c.nr, c.col), before);
    }
    // the start of scanning is never cleared by these actions
    EXPECT_FALSE(stored("Cmd_C", "S-C1", "data_incepe_scanare").isEmpty());
}

// What another session stored counts, not what the grid showed.
TEST_F(StateTest, PreconditionIsTestedOnTheStoredRow)
{
    // A document is searched, then another session fills data_inchidere behind the grid. The
    // status is set so that its clearing by the refusal can be seen.
    doc("Cmd_C", "S-C1");
    searchAll();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->fieldByName("data_inchidere").isNull());
    sql("update doc set data_inchidere = now() where nr_doc = 'S-C1'");
    w->setStatus("Data_incepe_scanare a fost completata.");

    EXPECT_EQ(errorOf(w->ButtonCmdDtInchidere), "Documentul are deja completata data_inchidere.");
    EXPECT_EQ(w->status(), QString());
    EXPECT_FALSE(dmQiv_cl->dsDocClientiCmdC->fieldByName("data_inchidere").isNull()) << "grid reloaded";
}

TEST_F(StateTest, IncepeScanareaRefusesAnOutsideWarehouseBeforeAnything)
{
    // The note comes from SMX, which belongs to the outside service S-WMS. The refusal names both,
    // and the status set to old must survive.
    doc("AVZ_C", "S-AX", {}, {}, "SMX");
    searchAll();
    w->setStatus("old");
    EXPECT_EQ(errorOf(w->ButtonAvzIncepeScan),
              "Magazia sursa a documentului = SMX, este o magazie externalizata S-WMS. La magaziile exernalizate nu "
              "se completeaza data_incepe_scanare.");
    EXPECT_EQ(stored("AVZ_C", "S-AX", "data_incepe_scanare"), QString());
    EXPECT_EQ(w->status(), "old") << "refused before the re-read";
}

// An unposted edit of the master refuses every state change, and nothing is written.
TEST_F(StateTest, EditedDocumentIsRefused)
{
    doc("Cmd_C", "S-C1");
    // The note is already printed, so the print-cancelling entry would have something to clear.
    // The last check shows it is still set.
    doc("AVZ_C", "S-A1", "data_listare", "now()");
    doc("FactCI", "S-F1");
    searchAll();

    struct Case
    {
        const char *name;
        data::Query *master;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"scan", dmQiv_cl->dsDocClientiCmdC, [&] { w->ButtonCmdIncepeScan->click(); }},
        {"inchide", dmQiv_cl->dsDocClientiCmdC, [&] { w->ButtonCmdDtInchidere->click(); }},
        {"vezi scanari", dmQiv_cl->dsDocClientiCmdC, [&] { w->ButtonCmdVeziScanari->click(); }},
        {"anuleaza aviz", dmQiv_cl->dsDocClientiAvzC, [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnuleazaAviz); }},
        {"anuleaza print", dmQiv_cl->dsDocClientiAvzC,
         [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnularePrint); }},
        {"anuleaza factura", dmQiv_cl->dsDocClientiFactCI,
         [&] { w->MenuItemClick(w->TreeViewItemMenuFactAnuleazaFactura); }},
    };
    // Each click on vezi scanari makes a new window and stores it in wVizualizareScanari. An
    // unchanged pointer therefore means no window was opened.
    TwVizualizareScanari *const scanBefore = wVizualizareScanari;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The master is put into edit, and each action must refuse with the commit or cancel
        // message and leave the edit open. cancel ends it so the next case starts clean.
        c.master->edit();
        seam->clear();
        c.click();
        EXPECT_EQ(errors(), QStringList{"Apasati tasta comit sau cancel!"});
        EXPECT_TRUE(c.master->isEditing());
        c.master->cancel();
    }
    EXPECT_EQ(wVizualizareScanari, scanBefore) << "no scan window opened";
    // None of the timestamp columns was written for any test document.
    EXPECT_EQ(value("select count(*) from doc where nr_doc like 'S-%' and (data_incepe_scanare is not null"
                    " or data_inchidere is not null or data_anulare is not null)"),
              "0");
    EXPECT_FALSE(stored("AVZ_C", "S-A1", "data_listare").isEmpty());
}

TEST_F(StateTest, AnuleazaPrintRightsTextAndClearing)
{
    doc("AVZ_C", "S-A1");
    doc("AVZ_C", "S-A2", "data_listare", "now()");
    doc("FactCI", "S-F1");
    searchAll();
    // S-A1 is the note without data_listare, used for the checks on rights and on not being
    // printed.
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("S-A1")));

    // the right is tested first, even while the row is being edited
    dmCon->glEuDaNuModifDataListare = false;
    dmQiv_cl->dsDocClientiAvzC->edit();
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizAnularePrint), "Nu aveti drepturi de a modifica data_listarii!");
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuFactAnuleazaPrint), "Nu aveti drepturi de a modifica data_listarii!");
    dmQiv_cl->dsDocClientiAvzC->cancel();
    dmCon->glEuDaNuModifDataListare = true;

    // The aviz message ends with the document number and the factura message does not. The invoice
    // S-F1 is not printed either.
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizAnularePrint), "Document nu este printat...S-A1");
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuFactAnuleazaPrint), "Document nu este printat...");

    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("S-A2")));
    // S-A2 carries data_listare. The expander is opened so its closing after success can be
    // checked.
    w->ExpanderMenuAvz->setExpanded(true);
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizAnularePrint), QString());
    EXPECT_EQ(stored("AVZ_C", "S-A2", "data_listare"), QString());
    // After the re-read the cursor is still on S-A2, and its data_listare shows null.
    EXPECT_EQ(currentNr(dmQiv_cl->dsDocClientiAvzC), "S-A2");
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_listare").isNull());
    EXPECT_EQ(w->status(), "Printare anulata");
    EXPECT_FALSE(w->ExpanderMenuAvz->isExpanded());
}

TEST_F(StateTest, VeziScanariOpensOneMoreWindowPerClick)
{
    doc("FactCI", "S-F1");
    searchAll();
    // A second click makes a second window, and the first one stays open and visible.
    w->ButtonFactVeziScanari->click();
    TwVizualizareScanari *first = wVizualizareScanari;
    w->ButtonFactVeziScanari->click();
    TwVizualizareScanari *second = wVizualizareScanari;
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    for (TwVizualizareScanari *s : {first, second}) {
        EXPECT_TRUE(s->isVisible());
        // Both windows were given the document's date, kind and number.
        EXPECT_EQ(s->pDataDoc, agoDate(2));
        EXPECT_EQ(s->pTipDoc, "FactCI");
        EXPECT_EQ(s->pNrDoc, "S-F1");
    }
    // Both are hidden so that they do not stay on screen for later tests.
    first->hide();
    second->hide();
}

TEST_F(StateTest, VerificaPreturiReReadsTheLinesOnlyOnOk)
{
    // Before any search the action refuses and opens no dialog.
    EXPECT_EQ(errorOf(w->ButtonAvzVerificaPret), "Apasati butonul \"Cauta\".");
    EXPECT_TRUE(seam->modals().isEmpty());

    doc("AVZ_C", "S-A1");
    line("AVZ_C", "S-A1", 10);
    searchAll();
    ASSERT_EQ(shownNrs(dmQiv_cl->dsDocPozClientiAvzC, "pret"), QStringList{"10"});

    // result is captured by reference, so the same handler answers Cancel first and OK later.
    int result = ui::mrCancel;
    seam->onModal("wDocVerificaPret", [&](QDialog *) {
        EXPECT_EQ(wDocVerificaPret->pTipDoc, "AVZ_C");
        EXPECT_EQ(wDocVerificaPret->pNrDoc, "S-A1");
        EXPECT_EQ(wDocVerificaPret->pDataDoc, agoDate(2));
        // Each time the dialog runs, the stored price rises by 1. After Cancel the grid still
        // shows 10 while 11 is stored. After OK the second run stores 12 and the re-read shows it.
        sql("update doc_poz set pret = pret + 1 where nr_doc = 'S-A1'");
        return result;
    });
    EXPECT_EQ(errorOf(w->ButtonAvzVerificaPret), QString());
    EXPECT_EQ(seam->modals(), QStringList{"wDocVerificaPret"});
    EXPECT_EQ(shownNrs(dmQiv_cl->dsDocPozClientiAvzC, "pret"), QStringList{"10"}) << "cancel changes nothing";

    result = ui::mrOk;
    EXPECT_EQ(errorOf(w->ButtonAvzVerificaPret), QString());
    EXPECT_EQ(shownNrs(dmQiv_cl->dsDocPozClientiAvzC, "pret"), QStringList{"12"});
}

TEST_F(StateTest, GenereazaDocGuardsAndRefreshAfterGeneration)
{
    // Before a search the action refuses. After one, a document without lines is refused too, and
    // no dialog opens.
    EXPECT_EQ(errorOf(w->ButtonGenDoc), "Apasati butonul \"Cauta\"");
    doc("Cmd_C", "S-C1");
    searchAll();
    EXPECT_EQ(errorOf(w->ButtonGenDoc), "Documentul nu are pozitii!");
    EXPECT_TRUE(seam->modals().isEmpty());

    line("Cmd_C", "S-C1");
    // The search is run again so the document's new line is seen before generating.
    w->Button1Cauta->click();
    bool generate = false;
    int n = 0;
    // Each run makes and links a note numbered S-G1, S-G2 and so on. pDocGenerat and the answer
    // tell the browser whether anything was generated.
    seam->onModal("wGenereazaDocDinDocClient", [&](QDialog *) {
        EXPECT_EQ(wGenereazaDocDinDocClient->pNrDoc, "S-C1");
        EXPECT_EQ(wGenereazaDocDinDocClient->pTipDoc, "Cmd_C");
        EXPECT_EQ(wGenereazaDocDinDocClient->pDataDoc, agoDate(2));
        const QString nr = QStringLiteral("S-G%1").arg(++n);
        doc("AVZ_C", nr);
        made("Cmd_C", "S-C1", "AVZ_C", nr);
        wGenereazaDocDinDocClient->pDocGenerat = generate;
        return generate ? ui::mrOk : ui::mrCancel;
    });
    EXPECT_EQ(errorOf(w->ButtonGenDoc), QString());
    // After Cancel, S-G1 is stored and linked but the linked list was not re-read, so it still
    // shows nothing.
    EXPECT_EQ(shownNrs(dmQiv_cl->dsCmdRefAvzFact), QStringList()) << "nothing generated: nothing re-read";

    generate = true;
    EXPECT_EQ(errorOf(w->ButtonGenDoc), QString());
    QStringList linked = shownNrs(dmQiv_cl->dsCmdRefAvzFact);
    linked.sort();
    // After OK the re-read shows S-G1 from the cancelled run and S-G2. They are sorted because the
    // list order is not fixed.
    EXPECT_EQ(linked, (QStringList{"S-G1", "S-G2"}));
    EXPECT_EQ(w->Grid1->model()->rowCount(), 2);
}

TEST_F(StateTest, StergDocGuardsConfirmationAndDeletion)
{
    doc("Cmd_C", "S-C1");
    line("Cmd_C", "S-C1");
    searchAll();
    // Nothing is linked to the order yet, so there is nothing to delete.
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg), "Nu aveti documente de sters.");

    // The linked note is operated in stock. The refusal comes before any confirmation is asked.
    doc("AVZ_C", "S-A1", "data_stoc", "now()");
    made("Cmd_C", "S-C1", "AVZ_C", "S-A1");
    w->ButtonCmdDocAsocRefresh->click();
    ASSERT_EQ(shownNrs(dmQiv_cl->dsCmdRefAvzFact), QStringList{"S-A1"});
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg),
              "Documentul este operat in stoc, anulati operarea ca sa-l puteti sterge.");
    EXPECT_TRUE(seam->confirmations().isEmpty());

    sql("update doc set data_stoc = null where nr_doc = 'S-A1'");
    w->ButtonCmdDocAsocRefresh->click();
    // Answering No keeps the note and reports the cancelled deletion in the status line.
    seam->answerConfirm(false);
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg), QString());
    EXPECT_EQ(seam->confirmations(), QStringList{"Doriti sa stergeti documentul?"});
    EXPECT_EQ(w->status(), "Stergere anulata.");
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'S-A1'"), "1");

    seam->clear();
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg), QString()) << "no answer scripted: the default No";
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'S-A1'"), "1");

    // Answering Yes deletes the note, empties the linked list and its grid, and keeps the order as
    // the current document.
    seam->answerConfirm(true);
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg), QString());
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'S-A1'"), "0");
    EXPECT_EQ(shownNrs(dmQiv_cl->dsCmdRefAvzFact), QStringList());
    EXPECT_EQ(w->Grid1->model()->rowCount(), 0);
    EXPECT_EQ(currentNr(dmQiv_cl->dsDocClientiCmdC), "S-C1");
    EXPECT_EQ(w->status(), "Documentul a fost sters");
}

// The linked note is renumbered by another user between the list's read and the click: the
// delete finds nothing, so no deletion is claimed; the lists show what is stored.
TEST_F(StateTest, StergDocOfADocumentChangedMeanwhileClaimsNothing)
{
    doc("Cmd_C", "S-C1");
    line("Cmd_C", "S-C1");
    doc("AVZ_C", "S-A1");
    made("Cmd_C", "S-C1", "AVZ_C", "S-A1");
    searchAll();
    ASSERT_EQ(shownNrs(dmQiv_cl->dsCmdRefAvzFact), QStringList{"S-A1"});
    sql("update doc set nr_doc = 'S-A9' where tip_doc = 'AVZ_C' and nr_doc = 'S-A1'"); // another session
    w->setStatus("old");

    // Yes is scripted so that the outcome comes from the delete finding no row, not from the
    // question. The message formats the date with shortDateFormat.
    seam->answerConfirm(true);
    EXPECT_EQ(errorOf(w->ButtonCmdDocAsocSterg),
              QStringLiteral("Documentul AVZ_C nr. S-A1 din %1 nu mai este in lista: a fost sters sau modificat"
                             " intre timp. Nu s-a modificat nimic.")
                  .arg(agoDate(2).toString(data::shortDateFormat())));
    EXPECT_EQ(w->status(), QString());
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc = 'S-A9'"), "1");
    // The lists are re-read and show the renumbered note as stored.
    EXPECT_EQ(shownNrs(dmQiv_cl->dsCmdRefAvzFact), QStringList{"S-A9"});
}

TEST_F(StateTest, GenFactDinAvizeleParteneruluiReReadsWhateverTheResult)
{
    doc("AVZ_C", "S-A1");
    searchAll();
    // The dialog's handler stores a second note and an invoice made from S-A1, then cancels. The
    // lists show both only because they are re-read after every result.
    seam->onModal("wAvzCNefactUnPartener", [&](QDialog *) {
        EXPECT_EQ(wAvzCNefactUnPartener->pPartener, "S-CLIENT SRL");
        doc("AVZ_C", "S-A2"); // appears in the list only if it is re-read
        doc("FactCI", "S-F9");
        made("AVZ_C", "S-A1", "FactCI", "S-F9");
        return ui::mrCancel;
    });
    EXPECT_EQ(errorOf(w->Button16), QString());
    EXPECT_EQ(seam->modals(), QStringList{"wAvzCNefactUnPartener"});
    QStringList notes = shownNrs(dmQiv_cl->dsDocClientiAvzC);
    notes.sort();
    EXPECT_EQ(notes, (QStringList{"S-A1", "S-A2"}));
    EXPECT_EQ(w->Grid7->model()->rowCount(), 2);
    // The invoice made from the note appears in the note's associated documents.
    EXPECT_TRUE(shownNrs(dmQiv_cl->dsDocAsocAvzC, "nr_doc_asoc").contains("S-F9"));
}

TEST_F(StateTest, CopyInRedOrBlackPassesTheKindAndReReadsOnOk)
{
    doc("FactCI", "S-F1");
    searchAll();
    int result = ui::mrCancel;
    // The handler removes S-F2 before inserting it, so running it twice does not insert the same
    // document twice.
    seam->onModal("wCopiereDocRosuNegru", [&](QDialog *) {
        sql("delete from doc where nr_doc = 'S-F2'");
        doc("FactCI", "S-F2");
        return result;
    });
    struct Case
    {
        QTreeWidgetItem *item;
        bool rosu;
        int result;
    };
    // Holds how many invoices the list showed after the last case. Cancel must not re-read, so the
    // count stays 1 while S-F2 is stored. OK re-reads and shows 2. The expander closes only after
    // OK.
    int made = 1;
    for (const Case &c : {Case{w->TreeViewItemMenuFactCopiazaFacturaInRosu, true, ui::mrCancel},
                          Case{w->TreeViewItemMenuFactCopiazaFacturaInNegru, false, ui::mrOk}}) {
        sql("delete from doc where nr_doc = 'S-F2'");
        result = c.result;
        w->ExpanderMenuFactCI->setExpanded(true);
        EXPECT_EQ(errorOfMenu(c.item), QString());
        EXPECT_EQ(wCopiereDocRosuNegru->pInRosu, c.rosu);
        EXPECT_EQ(wCopiereDocRosuNegru->pNrDoc, "S-F1");
        EXPECT_EQ(wCopiereDocRosuNegru->pTipDoc, "FactCI");
        EXPECT_EQ(wCopiereDocRosuNegru->pDataDoc, agoDate(2));
        const bool ok = c.result == ui::mrOk;
        EXPECT_EQ(w->ExpanderMenuFactCI->isExpanded(), !ok);
        EXPECT_EQ(shownNrs(dmQiv_cl->dsDocClientiFactCI).size(), ok ? 2 : made);
        made = int(shownNrs(dmQiv_cl->dsDocClientiFactCI).size());
    }

    // the delivery-note entries open the same dialog with the note
    doc("AVZ_C", "S-A1");
    // Only the notes are searched, so S-A1 is current. Cancel re-reads nothing, and only the
    // parameters passed are checked.
    w->Button2Cauta->click();
    result = ui::mrCancel;
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizCopiazaAvizInRosu), QString());
    EXPECT_TRUE(wCopiereDocRosuNegru->pInRosu);
    EXPECT_EQ(wCopiereDocRosuNegru->pNrDoc, "S-A1");
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizCopiazaAvizInNegru), QString());
    EXPECT_FALSE(wCopiereDocRosuNegru->pInRosu);
}

TEST_F(StateTest, EmitereNirGuardsNumberAndGeneration)
{
    doc("AVZ_C", "S-A1");
    line("AVZ_C", "S-A1", 10, "S-Marfa");
    searchAll();
    // The dialog would answer OK, but the checks come first. The note must be operated in stock,
    // then have a destination, and no dialog opens for either.
    seam->onModal("wNirDinAvzC", [](QDialog *) { return ui::mrOk; });
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), "Operati avizul in stoc!");
    sql("update doc set data_stoc = now() where nr_doc = 'S-A1'");
    w->Button2Cauta->click();
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), "Completati magazie destinatie!");
    EXPECT_TRUE(seam->modals().isEmpty());

    sql("update doc set magazie_dest = 'SMD' where nr_doc = 'S-A1'");
    w->Button2Cauta->click();

    // the number proposed is the server's for NIR in the destination; emptied by the user
    seam->onModal("wNirDinAvzC", [](QDialog *) {
        // SN42 is series SN followed by the number after 41 in the numbering set for SMD. The date
        // proposed is the note's own.
        EXPECT_EQ(wNirDinAvzC->EditNrDoc->text(), "SN42");
        EXPECT_EQ(wNirDinAvzC->DateEdit1->date(), agoDate(2));
        // Clearing the proposed number makes the action refuse with no NIR written.
        wNirDinAvzC->EditNrDoc->clear();
        return ui::mrOk;
    });
    w->setStatus("old");
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), "Numar NIR necompletat!");
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR'"), "0");

    // cancelled: nothing
    seam->onModal("wNirDinAvzC", [](QDialog *) { return ui::mrCancel; });
    // Cancel writes nothing, reports no error and leaves the status as it was.
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), QString());
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR'"), "0");
    EXPECT_EQ(w->status(), "old");

    // OK with a changed date: generated from the note, operated in stock at once
    seam->onModal("wNirDinAvzC", [](QDialog *) {
        // The date is changed to yesterday. The stored NIR must carry it, come from SMD, be issued
        // and operated by s-user, be in stock and be based on S-A1. t is how the server writes
        // true as text.
        wNirDinAvzC->DateEdit1->setDate(agoDate(1));
        return ui::mrOk;
    });
    w->ExpanderMenuAvz->setExpanded(true);
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), QString());
    EXPECT_EQ(value("select data_doc = current_date - 1 and magazie_sursa = 'SMD' and emitent = 's-user'"
                    " and operator = 's-user' and data_stoc is not null and nr_doc_baza = 'S-A1'"
                    " from doc where tip_doc = 'NIR' and nr_doc = 'SN42'"),
              "t");
    // Exactly one line: the note's S-Marfa at price 10. The float8 cast writes it as 10.
    EXPECT_EQ(value("select string_agg(articol || ':' || pret::float8, ',') from doc_poz where tip_doc = 'NIR'"),
              "S-Marfa:10");
    EXPECT_EQ(w->status(), "S-a generat si operat NIR-ul SN42");
    EXPECT_TRUE(w->ExpanderMenuAvz->isExpanded()) << "the menu stays open";

    // a server refusal ends the action with the database's text
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir).contains("are deja NIR generat"), true);
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR'"), "1");
}

// A number typed with spaces around it is the number without them; spaces alone are no number.
TEST_F(StateTest, EmitereNirTakesTheTypedNumberWithoutSurroundingSpaces)
{
    doc("AVZ_C", "S-A1", "magazie_dest", "'SMD'");
    line("AVZ_C", "S-A1", 10, "S-Marfa");
    sql("update doc set data_stoc = now() where nr_doc = 'S-A1'");
    searchAll();

    seam->onModal("wNirDinAvzC", [](QDialog *) {
        // Spaces only count as no number.
        wNirDinAvzC->EditNrDoc->setText("   ");
        return ui::mrOk;
    });
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), "Numar NIR necompletat!");
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR'"), "0");

    seam->onModal("wNirDinAvzC", [](QDialog *) {
        // The number is stored as SN50 without the spaces, and in stock. A boolean joined to text
        // reads as true.
        wNirDinAvzC->EditNrDoc->setText(" SN50 ");
        return ui::mrOk;
    });
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), QString());
    EXPECT_EQ(value("select string_agg(nr_doc || ':' || (data_stoc is not null), ',') from doc where tip_doc = 'NIR'"),
              "SN50:true");
    EXPECT_EQ(w->status(), "S-a generat si operat NIR-ul SN50");
}

// The note is generated and put into stock in one transaction: when putting it into stock
// fails, no note is left behind, and the user's next try is not refused as "already generated".
TEST_F(StateTest, EmitereNirLeavesNothingWhenPuttingIntoStockFails)
{
    doc("AVZ_C", "S-A1", "magazie_dest", "'SMD'");
    line("AVZ_C", "S-A1", 10, "S-Marfa");
    sql("update doc set data_stoc = now() where nr_doc = 'S-A1'");
    // The trigger fails any update that puts a NIR into stock. Generating still succeeds, so the
    // failure comes from the step that operates it.
    sql(R"sql(
        create or replace function s_refuse_nir_stock() returns trigger language plpgsql as $$
        begin
            raise exception 'Stoc blocat pentru inventar';
        end $$;
        create trigger s_refuse_nir_stock before update of data_stoc on doc for each row
            when (new.tip_doc = 'NIR' and new.data_stoc is not null) execute function s_refuse_nir_stock();
    )sql");
    searchAll();
    seam->onModal("wNirDinAvzC", [](QDialog *) { return ui::mrOk; });
    w->setStatus("old");
    const QString error = errorOfMenu(w->TreeViewItemMenuAvizEmitereNir);
    // The trigger is dropped before any check, so the retry below and later tests run without it.
    sql("drop trigger s_refuse_nir_stock on doc");
    EXPECT_TRUE(error.contains("Stoc blocat pentru inventar")) << error.toStdString();
    // The note, its lines and its creation link are all absent, so generation was rolled back with
    // the failed stock step.
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR'"), "0");
    EXPECT_EQ(value("select count(*) from doc_poz where tip_doc = 'NIR'"), "0");
    EXPECT_EQ(value("select count(*) from doc_creare where tip_doc = 'NIR'"), "0");
    EXPECT_EQ(w->status(), "old") << "no success reported";

    // the cause removed, the same action goes through (with the number the server proposes now)
    QString nr;
    // The number is taken from the dialog's field, since the server may propose another after the
    // rollback.
    seam->onModal("wNirDinAvzC", [&nr](QDialog *) {
        nr = wNirDinAvzC->EditNrDoc->text();
        return ui::mrOk;
    });
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), QString());
    EXPECT_TRUE(nr.startsWith("SN")) << nr.toStdString();
    EXPECT_EQ(w->status(), "S-a generat si operat NIR-ul " + nr);
    EXPECT_EQ(stored("NIR", nr, "data_stoc").isEmpty(), false);
}

// The test replaces o_gen_generare_nir_adaos with a wrapper that records its tenth argument in
// s_probe and then calls o_gen_nir_din_avz.
TEST_F(StateTest, EmitereNirIntoAShopUsesTheMarkUpVariant)
{
    // which generator ran, and with what mark-up, is recorded by a probe around the server's own
    sql(R"sql(
        create table if not exists s_probe (fn text, p10 float8);
        create or replace function o_gen_generare_nir_adaos(p1 date, p2 text, p3 text, p4 text, p5 text, p6 text,
                                                            p7 date, p8 text, p9 text, p10 double precision)
        returns boolean language plpgsql as $$
        begin
            insert into s_probe values ('adaos', p10);
            return o_gen_nir_din_avz(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10::numeric);
        end $$;
    )sql");
    // SMP is the warehouse flagged da_nu_pos. Its NIR numbering stands at 7, so the note proposed
    // is SP8.
    doc("AVZ_C", "S-A1", "magazie_dest", "'SMP'");
    line("AVZ_C", "S-A1", 10, "S-Marfa");
    sql("update doc set data_stoc = now() where nr_doc = 'S-A1'");
    searchAll();
    seam->onModal("wNirDinAvzC", [](QDialog *) { return ui::mrOk; });
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizEmitereNir), QString());
    EXPECT_EQ(w->status(), "S-a generat si operat NIR-ul SP8");
    // With mark-up 0 the line keeps the note's price of 10.
    EXPECT_EQ(value("select string_agg(pret::float8::text, ',') from doc_poz where tip_doc = 'NIR' and nr_doc = 'SP8'"),
              "10") << "mark-up 0";
    EXPECT_EQ(stored("NIR", "SP8", "data_stoc").isEmpty(), false);
    // A single probe row adaos:0 shows the mark-up generator ran once, with mark-up 0.
    EXPECT_EQ(value("select string_agg(fn || ':' || p10, ',') from s_probe"), "adaos:0");
}

TEST_F(StateTest, GenerareCmdWmsR)
{
    // S-A1 goes to SMD, which has no WMS service. S-A2 goes to SMX, which belongs to S-WMS.
    doc("AVZ_C", "S-A1", "magazie_dest", "'SMD'");
    doc("AVZ_C", "S-A2", "magazie_dest", "'SMX'");
    searchAll();

    // the server refuses a destination that is not an outside warehouse
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("S-A1")));
    w->setStatus("old");
    // The refusal comes from the server's text, and the status keeps old.
    EXPECT_TRUE(errorOfMenu(w->TreeViewItemMenuAvizGenerareCmdWmsR).contains("nu este o magazie externalizata"));
    EXPECT_EQ(w->status(), "old");

    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("S-A2")));
    EXPECT_EQ(errorOfMenu(w->TreeViewItemMenuAvizGenerareCmdWmsR), QString());
    // One CmdWmsR issued by s-user and based on S-A2 is stored. It then shows among the note's
    // associated documents.
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'CmdWmsR' and emitent = 's-user'"
                    " and nr_doc_baza = 'S-A2'"),
              "1");
    EXPECT_TRUE(shownNrs(dmQiv_cl->dsDocAsocAvzC, "tip_doc_asoc").contains("CmdWmsR"));
    EXPECT_EQ(w->status(), "S-a generat CmdWmsR, vedeti numarul documentului in documente asociate");
}

// Two users act on the same document at once: the other user's change is still in its open
// transaction when this one clicks, so the re-read still shows the old state. The click waits
// for it, then refuses; the other user's timestamp stays as they set it.
TEST_F(StateTest, SimultaneousStateChangeIsRefusedNotOverwritten)
{
    // Each action is paired with the column the other session fills and the refusal expected once
    // that session commits.
    struct Case
    {
        const char *name;
        std::function<void()> click;
        const char *kind, *col, *refusal;
    };
    const Case cases[] = {
        {"inchide", [&] { w->ButtonCmdDtInchidere->click(); }, "Cmd_C", "data_inchidere",
         "Documentul are deja completata data_inchidere."},
        {"anuleaza aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnuleazaAviz); }, "AVZ_C", "data_anulare",
         "Document deja anulat..."},
        {"scan Fact", [&] { w->ButtonFactIncepeScan->click(); }, "FactCI", "data_incepe_scanare",
         "Documentul are deja completata data_incepe_scanare"},
    };
    doc("Cmd_C", "S-C1");
    doc("AVZ_C", "S-A1");
    doc("FactCI", "S-F1");
    searchAll();

    auto &dbs = wqivtest::TestDatabases::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate libpq connection stands for the other user.
        PGconn *other = dbs.newSession(dbs.companyDb());
        // The transaction is opened and left uncommitted. The test document of this kind stays
        // locked, with the column set to 2020-01-02 03:04:05.
        const QByteArray change = QStringLiteral("begin; update doc set %1 = '2020-01-02 03:04:05'"
                                                 " where tip_doc = '%2' and nr_doc like 'S-%'")
                                      .arg(c.col, c.kind)
                                      .toUtf8();
        PGresult *r = PQexec(other, change.constData());
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        // This thread commits after 400 ms while the click runs on the main thread. It is joined
        // before PQfinish so the connection is not closed while the thread still uses it.
        std::thread commitLater([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            PQclear(PQexec(other, "commit"));
        });
        w->setStatus("old");
        seam->clear();
        c.click();
        commitLater.join();
        PQfinish(other);

        EXPECT_EQ(errors(), QStringList{c.refusal});
        EXPECT_EQ(w->status(), QString());
        // The stored value is still the other session's literal, so the click did not overwrite
        // it.
        EXPECT_EQ(value(QStringLiteral("select %1::text from doc where tip_doc = '%2' and nr_doc like 'S-%'")
                            .arg(c.col, c.kind)),
                  "2020-01-02 03:04:05")
            << "the other user's time is kept";
    }
}

// Before the first search there is no document: nothing changes and no success is reported.
TEST_F(StateTest, NoDocumentNoChangeNoOutcome)
{
    // The documents are stored but never searched, so the masters stay closed and no click has a
    // current document.
    doc("Cmd_C", "S-C1");
    doc("AVZ_C", "S-A1");
    for (const auto &click : std::initializer_list<std::function<void()>>{
             [&] { w->ButtonCmdIncepeScan->click(); }, [&] { w->ButtonCmdDtInchidere->click(); },
             [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnuleazaAviz); }}) {
        w->setStatus("old");
        seam->clear();
        click();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        EXPECT_EQ(w->status(), QString());
    }
    // Not one timestamp was written.
    EXPECT_EQ(value("select count(*) from doc where nr_doc like 'S-%' and (data_incepe_scanare is not null"
                    " or data_inchidere is not null or data_anulare is not null)"),
              "0");
    EXPECT_FALSE(dmQiv_cl->dsDocClientiCmdC->active()) << "an unsearched list stays closed";
}

// The document chosen in the grid is deleted by another session before the click: the re-read
// must not move the action onto the row that took its place. Every timestamp action refuses,
// names the document, clears the status and changes nothing.
TEST_F(StateTest, TimestampActionRefusesWhenTheChosenDocumentWasDeleted)
{
    struct Case
    {
        const char *name;
        std::function<void()> click;
        data::Query *master;
        const char *kind, *col;
        bool preset; // the timestamp already filled on both documents (the action clears it)
    };
    const Case cases[] = {
        {"scan Cmd", [&] { w->ButtonCmdIncepeScan->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C",
         "data_incepe_scanare", false},
        {"scan Avz", [&] { w->ButtonAvzIncepeScan->click(); }, dmQiv_cl->dsDocClientiAvzC, "AVZ_C",
         "data_incepe_scanare", false},
        {"scan Fact", [&] { w->ButtonFactIncepeScan->click(); }, dmQiv_cl->dsDocClientiFactCI, "FactCI",
         "data_incepe_scanare", false},
        {"inchide", [&] { w->ButtonCmdDtInchidere->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "data_inchidere",
         false},
        {"anulare inchidere", [&] { w->ButtonCmdAnulareDtInchidere->click(); }, dmQiv_cl->dsDocClientiCmdC, "Cmd_C",
         "data_inchidere", true},
        {"anuleaza aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnuleazaAviz); }, dmQiv_cl->dsDocClientiAvzC,
         "AVZ_C", "data_anulare", false},
        {"dezanuleaza aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizDezAnuleazaAviz); },
         dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "data_anulare", true},
        {"anuleaza factura", [&] { w->MenuItemClick(w->TreeViewItemMenuFactAnuleazaFactura); },
         dmQiv_cl->dsDocClientiFactCI, "FactCI", "data_anulare", false},
        {"dezanuleaza factura", [&] { w->MenuItemClick(w->TreeViewItemMenuFactDezAnuleazaFactura); },
         dmQiv_cl->dsDocClientiFactCI, "FactCI", "data_anulare", true},
        {"anuleaza print aviz", [&] { w->MenuItemClick(w->TreeViewItemMenuAvizAnularePrint); },
         dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "data_listare", true},
        {"anuleaza print factura", [&] { w->MenuItemClick(w->TreeViewItemMenuFactAnuleazaPrint); },
         dmQiv_cl->dsDocClientiFactCI, "FactCI", "data_listare", true},
    };
    const QString date = agoDate(2).toString(data::shortDateFormat());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from three fresh documents. When preset, each gets the column set to
        // now(), so the clearing actions have something to clear.
        sql("delete from doc where nr_doc like 'S-%'");
        for (const char *nr : {"S-D1", "S-D2", "S-D3"}) {
            if (c.preset)
                doc(c.kind, nr, c.col, "now()");
            else
                doc(c.kind, nr);
        }
        searchAll();
        // S-D2 sits between the other two, so after its deletion a neighbour on either side could
        // take its place in the re-read.
        ASSERT_TRUE(c.master->locate(QStringLiteral("nr_doc"), QStringLiteral("S-D2")));
        sql("delete from doc where nr_doc = 'S-D2'"); // another session
        // The stored state of the remaining documents. For a case that is not preset it reads
        // S-D1:true,S-D3:true.
        const QString before = value(QStringLiteral("select string_agg(nr_doc || ':' || (%1 is null), ',' order by nr_doc)"
                                                    " from doc where nr_doc like 'S-%'")
                                         .arg(c.col));
        w->setStatus("old");

        seam->clear();
        c.click();
        // The refusal names the kind, the number and the date in the short date format, and says
        // nothing was changed.
        EXPECT_EQ(errors(), QStringList{QStringLiteral("Documentul %1 nr. S-D2 din %2 nu mai este in lista: a"
                                                       " fost sters sau modificat intre timp. Nu s-a modificat nimic.")
                                            .arg(c.kind, date)});
        EXPECT_EQ(w->status(), QString());
        EXPECT_EQ(value(QStringLiteral("select string_agg(nr_doc || ':' || (%1 is null), ',' order by nr_doc)"
                                       " from doc where nr_doc like 'S-%'")
                            .arg(c.col)),
                  before)
            << "the neighbours keep their state";
        // After the re-read the list holds the two documents still stored.
        EXPECT_EQ(shownNrs(c.master).size(), 2) << "the list shows what is stored";

        // the same action on a document that is still there works on that one
        ASSERT_TRUE(c.master->locate(QStringLiteral("nr_doc"), QStringLiteral("S-D3")));
        seam->clear();
        c.click();
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
        // On S-D3 the column ends set, or cleared when preset. S-D1 keeps its starting state, so
        // the action touched only the chosen row.
        EXPECT_EQ(stored(c.kind, "S-D3", c.col).isEmpty(), c.preset);
        EXPECT_EQ(stored(c.kind, "S-D1", c.col).isEmpty(), !c.preset);
    }
}
