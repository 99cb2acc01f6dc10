// The stock-documents browser against the test company database, the fake WMS and the fake
// report server: the guards of each group of actions, stock posting, printing, the outside
// warehouse, adding articles, following links, the editors, and the supplier documents' totals.

#include "database/OutsideWork.h"
#include "database/WmsOrder.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/stock/u_wDifTransferMarfa.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "screens/stock/u_wDocsStoc.h"
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/u_fmxProcWMS.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"
#include "settings/AppConfig.h"

#include "platform/data/MemTable.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "../net/FakeHttpServer.h"
#include "../wms/FakeWms.h"

#include <QThread>
#include "AppFixture.h"
#include "FakeReportServer.h"
#include "LostCommitAnswer.h"
#include "QtPrinters.h"
#include "TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using wmstest::FakeWms;
using wqivtest::companySql;
using wqivtest::companyValue;
using wqivtest::failureOf;

namespace {

// The refusal that every document action gives while no search has run yet; the two filter buttons
// expect the same text without its final period (kCautaFilter).
const QString kCauta = QStringLiteral("Apasati butonul \"Cauta\".");
const QString kCautaFilter = QStringLiteral("Apasati butonul \"Cauta\"");
// The refusal the four stock buttons give while the header grid row is in edit state;
// StockButtonsFollowTheGuardsInOrder shows this check runs after the not-a-stock-document check
// and before the posted or unposted checks.
const QString kComit = QStringLiteral("Apasati tasta comit sau cancel!");
// kNuStoc is the refusal for a kind that is not a stock document. kScazut is the refusal of the
// two posting buttons once data_stoc is set, and kNeScazut that of the two undo/view buttons while
// it is still null.
const QString kNuStoc = QStringLiteral("Nu este un document de stoc.");
const QString kScazut = QStringLiteral("Documentul este scazut din stoc.");
const QString kNeScazut = QStringLiteral("Documentul nu este scazut din stoc.");

// Seeds the shared reference rows: three warehouses (SB1 with no WMS service, SBX bound to the
// configured service with a depot code, SBZ bound to a service the browser refuses as unknown),
// one partner and three stockable articles at 19, 19 and 9 percent VAT. The static counter goes to
// wqivtest::firstUseOfDatabases, and the inserts run only when that returns true. This matters
// because the partner, warehouse and article inserts have no ON CONFLICT clause.
void createReference()
{
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    companySql(QStringLiteral(R"SQL(
        INSERT INTO wms_serviciu (wms_serviciu) VALUES ('Crosspoint'), ('Zeta WMS') ON CONFLICT DO NOTHING;
        INSERT INTO emitent (emitent, operator_parola) VALUES ('ion', 'pw-ion') ON CONFLICT DO NOTHING;
        INSERT INTO partener (partener, moneda_default) VALUES ('SB Furnizor', 'EUR');
        INSERT INTO magazie (magazie, den_magazie, wms_serviciu, wms_cod_depozit)
        VALUES ('SB1', 'Local', NULL, NULL), ('SBX', 'Crosspoint', 'Crosspoint', 'CP-1'), ('SBZ', 'Zeta', 'Zeta WMS', NULL);
        INSERT INTO articol (articol, um, da_nu_stocabil, proc_tva) VALUES
            ('SB Surub', 'buc', true, 19), ('SB Piulita', 'buc', true, 19), ('SB Saiba', 'buc', true, 9);
    )SQL"));
}

// The fixture gives each test a fresh browser over the company database, a fake report server
// (jas), an optional fake WMS (wms) and a scripted dialog seam. That seam records the messages,
// confirmations, opened files and modals that an action produces.
class StocBrowserTest : public ::testing::Test
{
protected:
    // What a log-in makes for this browser.
    void makeInstances()
    {
        // The data connection module is made first, for the operator the reference rows create,
        // and the data and service modules come after it. WmsTransmite tests that simulate a
        // program restart call this again after destroyAll, so it must stay the complete set a
        // log-in builds.
        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(dmQiv_cl);
        instances.make(dmQiv_stoc);
        instances.make(fmxProcWmsCrosspoint);
        instances.make(fmxProcedures);
        instances.make(mArticolCauta);
    }
    // Each test starts from an isolated standard-paths root with the data directory removed. Files
    // written earlier, such as a printed PDF or a journal entry, therefore cannot satisfy or break
    // the file checks.
    void SetUp() override
    {
        wqivtest::application("test_stocbrowser");
        wqivtest::isolateStandardPaths();
        QDir(AppConfig::dataDir()).removeRecursively();
        makeInstances();
        createReference();
        // Clears every SB- document along with its extern records, scans, links and lines before
        // the headers, and rewrites raport_tipizate to exactly one NIR report, so the print test
        // sees a recordCount of 1. The numbered document "123" from the print test is not matched
        // by the LIKE patterns, which is why that test deletes it itself.
        companySql(QStringLiteral(R"SQL(
            DELETE FROM doc_poz_marfa_tm WHERE nr_doc LIKE 'SB-%';
            DELETE FROM doc_stoc_extern WHERE nr_doc LIKE 'SB-%';
            DELETE FROM doc_creare WHERE nr_doc LIKE 'SB-%' OR nr_doc_sursa LIKE 'SB-%';
            DELETE FROM doc_poz WHERE nr_doc LIKE 'SB-%';
            UPDATE doc SET data_stoc = NULL WHERE nr_doc LIKE 'SB-%';
            DELETE FROM doc WHERE nr_doc LIKE 'SB-%';
            DELETE FROM raport_tipizate;
            INSERT INTO raport_tipizate (tipizat, den_raport, r_java_service, da_nu_valuta) VALUES
                ('NIR', 'Nota de receptie', 'rptNIR', false);
        )SQL"));
        // Points the report calls at jas and grants the right to change the listing date.
        // AnuleazaPrintNeedsTheRightAndAPrintedDocument turns that right off to reach the rights
        // refusal.
        dmCon->glUserPass = QStringLiteral("pw-ion");
        dmCon->glJasProtocol = QStringLiteral("http");
        dmCon->glJasIP = jas.hostAndPort();
        dmCon->glEuDaNuModifDataListare = true;
        // When the fake report server is asked to mark a report as listed, this stamps
        // data_listare on the document that the request names. dataDoc is cut to its first 10
        // characters, the yyyy-MM-dd date, to match data_doc. The print test relies on this to see
        // data_listare set after printing.
        jas.onMarkListed = [](const wqivtest::ReportRequest &r) {
            companySql(QStringLiteral("update doc set data_listare = localtimestamp where data_doc = '%1'"
                                      " and tip_doc = '%2' and nr_doc = '%3'")
                           .arg(r.params.value("dataDoc").left(10), r.params.value("tipDoc"), r.params.value("nrDoc")));
        };
        // The search starts on 1 May 2024. Documents dated 6 May (the default in doc) are found,
        // while the one dated 20 April in SyncDocFindsOnlyDocumentsOfTheSearchedPeriod falls
        // outside the period.
        w = instances.make(wDocsStoc);
        w->DateEditCautaDocs->setDate(QDate(2024, 5, 1));
    }
    void TearDown() override
    {
        // Cleared first so that no request arriving during teardown runs the SQL hook against a
        // fixture being destroyed.
        jas.onMarkListed = nullptr;
        // A test that fails while a header or line row is in edit state would otherwise leave it
        // pending when the modules are destroyed. Any pending edit is cancelled, lines before
        // headers.
        for (data::Dataset *ds : {static_cast<data::Dataset *>(dmQiv_stoc->dsDocPozStoc),
                                  static_cast<data::Dataset *>(dmQiv_stoc->dsDocStoc)})
            if (ds->isEditing())
                ds->cancel();
        // The fake WMS goes before the instances; destroyAll then tears down everything
        // makeInstances and the tests made.
        wms.reset();
        instances.destroyAll();
    }

    // A document of 6 May 2024 unless dated otherwise.
    static void doc(const QString &kind, const QString &nr, const QString &warehouse = QStringLiteral("SB1"),
                    const QString &partner = QStringLiteral("'SB Furnizor'"), const QString &date = "2024-05-06")
    {
        // The partner is spliced in without quotes, so callers pass either a quoted literal (the
        // default 'SB Furnizor') or NULL. The WMS tests pass NULL to leave out the partner
        // request. Every document is in Lei and issued by the test operator.
        companySql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa,"
                                  " partener, moneda) values ('%1', '%2', '%3', 'ion', 'ion', '%4', %5, 'Lei')")
                       .arg(date, kind, nr, warehouse, partner));
    }
    static void line(const QString &kind, const QString &nr, const QString &article, double cant, double pret,
                     const QString &date = "2024-05-06")
    {
        // The quantity's sign decides which half of a CmdWmsR order a line goes to in the WMS
        // tests. Positive lines are received and go to the return (PostReceptie), while negative
        // lines leave and go to the delivery (PostLivrare).
        companySql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                                  " values ('%1', '%2', '%3', '%4', %5, %6)")
                       .arg(date, kind, nr, article, QString::number(cant), QString::number(pret)));
    }
    // Searches and makes the document current.
    void current(const QString &kind, const QString &nr)
    {
        // Each call re-runs the search so rows inserted by SQL since the last search become
        // visible. A failed ASSERT here returns only from this helper, so the calling test carries
        // on against whatever row is current.
        w->ButtonCautaClick();
        ASSERT_TRUE(dmQiv_stoc->dsDocStoc->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{kind, nr}))
            << nr.toStdString();
    }
    // The seam's record is emptied first, so messages(), confirmations() and modals() afterwards
    // hold only what this action produced. The return value is the failure text reported by
    // failureOf, and an empty string means the action raised nothing.
    QString click(const std::function<void()> &action)
    {
        seam.clear();
        return failureOf(action);
    }
    static QString stored(const QString &sql) { return companyValue(sql); }
    void useWms()
    {
        // The fake's credentials and client code match the config_crosspoint row written next.
        // That row's base_url is the fake's own address, so every WMS call of the browser lands on
        // the fake.
        wms = std::make_unique<FakeWms>(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("CL-1"));
        companySql(QStringLiteral("delete from config_crosspoint"));
        companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms,"
                                  " cod_client_3pl) values ('Crosspoint', '%1', 'u', 'p', 'CL-1')")
                       .arg(wms->baseUrl()));
    }
    // Login requests are dropped, so tests can compare the exact sequence of partner, article and
    // order requests without counting logins, which may repeat between requests.
    QStringList wmsResources() const
    {
        QStringList out = wms->resources();
        out.removeAll(QStringLiteral("Login"));
        return out;
    }
    // The last order sent to `resource`: "<IdDocumentERP>: <the articles of its lines>".
    QString lastOrder(const QString &resource = QStringLiteral("PostLivrare")) const
    {
        // Takes the JSON body of the last request made to that resource and reports its
        // IdDocumentERP and each line's CodProdus. For example, a receipt for SB-H1 with one screw
        // line reads "2024-05-06CmdWmsRSB-H1(R): SB Surub".
        const QJsonObject o = wms->json(int(wms->resources().lastIndexOf(resource)));
        QStringList lines;
        for (const QJsonValue &l : o.value("Linii").toArray())
            lines << l.toObject().value("CodProdus").toString();
        return o.value("IdDocumentERP").toString() + ": " + lines.join(", ");
    }

    // The fake report server; SetUp reads its host and port into dmCon, and onMarkListed stamps
    // the document.
    wqivtest::FakeReportServer jas;
    // Left empty unless a test calls useWms, so tests that never reach a WMS start no fake server.
    std::unique_ptr<FakeWms> wms;
    // Records what actions show or ask, and answers queued confirmations or scripted modals.
    ui::ScriptedDialogs seam;
    wqivtest::Instances instances;
    // The browser under test, owned by instances; the restart cases replace it after destroyAll.
    TwDocsStoc *w = nullptr;
};

// ---------------------------------------------------------------- guards

TEST_F(StocBrowserTest, EveryActionRefusesBeforeTheFirstSearch)
{
    // Each case pairs an action with the refusal it must give before any search has run. Printing
    // has its own refusal because the report list is empty until a document is current.
    const struct
    {
        const char *action;
        std::function<void()> run;
        QString message;
    } cases[] = {
        {"Scade Stoc", [this] { w->Button1Click(); }, kCauta},
        {"Anuleaza Stoc", [this] { w->Button2Click(); }, kCauta},
        {"Scade Stoc Of", [this] { w->ButtonBtScadeStocOfClick(); }, kCauta},
        {"Vezi Scaderea", [this] { w->ButtonBtVeziScadereaClick(); }, kCauta},
        {"Verifica preturi", [this] { w->ButtonVerificaPreturiClick(); }, kCauta},
        {"header editor", [this] { w->ButtonStocCmdWmsRClick(); }, kCauta},
        {"line editor", [this] { w->Button3Click(); }, kCauta},
        {"Incepe Scanare", [this] { w->TreeViewItemIncepeScanareClick(); }, kCauta},
        {"WMS - transmite", [this] { w->TreeViewItemWmsTransmiteClick(); }, kCauta},
        {"WMS - anuleaza", [this] { w->TreeViewItemWmsAnuleazaClick(); }, kCauta},
        {"Filter", [this] { w->ButtonFilterClick(); }, kCautaFilter},
        {"Filter lines", [this] { w->ButtonFilterPozClick(); }, kCautaFilter},
        {"Print", [this] { w->ButtonPrintClick(); }, QStringLiteral("Nu aveti nici un raport tipizat.")},
    };
    // Every action must refuse and open no modal dialog; a refusal that came after a dialog would
    // fail the second check.
    for (const auto &c : cases) {
        EXPECT_EQ(click(c.run), c.message) << c.action;
        EXPECT_TRUE(seam.modals().isEmpty()) << c.action;
    }
    // None of the refusals may have recorded a transmission for an SB- document.
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc like 'SB-%'"), "0");
    // the three "AWB trimitere" entries are not built yet
    for (QTreeWidgetItem *item : {w->TreeViewItemAwbTrimitere, w->TreeViewItemAwbFan, w->TreeViewItemAwbNemo}) {
        // Cleared for each item so that exactly one message is expected per menu entry.
        seam.clear();
        w->MenuItemClick(item);
        EXPECT_EQ(seam.messages(), QStringList{"Functie in curs de implementare."});
    }
}

TEST_F(StocBrowserTest, StockButtonsFollowTheGuardsInOrder)
{
    // A NecCom document is not a stock kind, while the NIR document with one line can be posted
    // and unposted.
    doc("NecCom", "SB-NC");
    doc("NIR", "SB-N1");
    line("NIR", "SB-N1", "SB Surub", 5, 2);
    // Each case lists the refusal each guard must give, or nothing where that button passes the
    // guard.
    const struct
    {
        const char *action;
        std::function<void()> run;
        QString editing, notStock, posted, unposted; // empty: the guard lets it through
    } cases[] = {
        {"Scade Stoc", [this] { w->Button1Click(); }, kComit, kNuStoc, kScazut, {}},
        {"Anuleaza Stoc", [this] { w->Button2Click(); }, kComit, kNuStoc, {}, kNeScazut},
        {"Scade Stoc Of", [this] { w->ButtonBtScadeStocOfClick(); }, kComit, kNuStoc, kScazut, {}},
        {"Vezi Scaderea", [this] { w->ButtonBtVeziScadereaClick(); }, kComit, kNuStoc, {}, kNeScazut},
    };

    // On a non-stock kind all four buttons stop at the same refusal, whatever their posted or
    // unposted guard would say.
    current("NecCom", "SB-NC");
    for (const auto &c : cases)
        EXPECT_EQ(click(c.run), c.notStock) << c.action;

    // a row being edited in the grid blocks the stock buttons, but not printing nor the WMS
    current("NIR", "SB-N1");
    // With the header row in edit state, all four stock buttons give the commit-or-cancel refusal.
    // The WMS cancel below instead goes on to its own check that the document was never
    // transmitted.
    dmQiv_stoc->dsDocStoc->edit();
    for (const auto &c : cases)
        EXPECT_EQ(click(c.run), c.editing) << c.action;
    EXPECT_EQ(click([this] { w->TreeViewItemWmsAnuleazaClick(); }), "Document netransmis catre WMS.");
    // The edit is cancelled so that the remaining cases reach the posted and unposted guards.
    dmQiv_stoc->dsDocStoc->cancel();

    // not posted: the two that undo or show a posting refuse
    for (const auto &c : cases) {
        // Before posting, only the buttons with an unposted refusal (undo and view) refuse, and
        // the others are not pressed here.
        if (!c.unposted.isEmpty()) {
            EXPECT_EQ(click(c.run), c.unposted) << c.action;
        }
    }

    // Posting succeeds: the status label changes, the browser re-reads the list so the grid's
    // data_stoc is no longer null, and the stored row has a posting date.
    EXPECT_EQ(click([this] { w->Button1Click(); }), "");
    EXPECT_EQ(w->status(), "Scazut din stoc");
    EXPECT_FALSE(dmQiv_stoc->dsDocStoc->fieldByName("data_stoc").isNull()); // the list was re-read
    EXPECT_NE(stored("select data_stoc from doc where nr_doc = 'SB-N1'"), "");

    // posted: the two that post refuse
    for (const auto &c : cases) {
        // After posting, the two posting buttons refuse with kScazut.
        if (!c.posted.isEmpty()) {
            EXPECT_EQ(click(c.run), c.posted) << c.action;
        }
    }
    // No refusal in the posted round may open a modal.
    EXPECT_TRUE(seam.modals().isEmpty());

    // Undoing the posting sets the status label and leaves data_stoc null in the database.
    EXPECT_EQ(click([this] { w->Button2Click(); }), "");
    EXPECT_EQ(w->status(), "Anulat scazut din stoc");
    EXPECT_EQ(stored("select coalesce(data_stoc::text, 'null') from doc where nr_doc = 'SB-N1'"), "null");
}

// ---------------------------------------------------------------- printing

TEST_F(StocBrowserTest, PrintWritesTheFileNamedAfterTheReportKindDateAndNumber)
{
    // Numbered "123" so that the file name is plain. That number escapes SetUp's SB- cleanup,
    // which is why the test deletes the document at the end.
    doc("NIR", "123");
    current("NIR", "123");
    // SetUp leaves exactly one typed report, NIR, so printing goes straight to it without
    // choosing.
    ASSERT_EQ(w->dsRaportTipizate->recordCount(), 1);
    EXPECT_EQ(click([this] { w->ButtonPrintClick(); }), "");
    // The file is named as report kind, date and number, for example "NIR_2024-05-06_nr_123.pdf",
    // and is written under the data directory.
    const QString file = QDir(AppConfig::dataDir()).filePath("NIR_2024-05-06_nr_123.pdf");
    EXPECT_EQ(seam.opened(), QStringList{file});
    // The written bytes must be what the fake server returns for the NIR report and this document.
    EXPECT_EQ(wqivtest::readFile(file), wqivtest::FakeReportServer::pdfFor("rptNIR", "NIR", "123"));
    EXPECT_EQ(w->status(), "Printat");
    // The grid shows data_listare because the fake's onMarkListed hook stamped the row and the
    // browser re-read it.
    EXPECT_FALSE(dmQiv_stoc->dsDocStoc->fieldByName("data_listare").isNull());
    companySql("delete from doc where nr_doc = '123'");
}

TEST_F(StocBrowserTest, AnuleazaPrintNeedsTheRightAndAPrintedDocument)
{
    doc("NIR", "SB-P1");
    current("NIR", "SB-P1");
    // A prior status lets the test see which refusal keeps the label and which clears it.
    w->setStatus("earlier");

    // Without the right to change the listing date, the refusal leaves the status as it was.
    dmCon->glEuDaNuModifDataListare = false;
    EXPECT_EQ(click([this] { w->ButtonAnuleazaPrintClick(); }), "Nu aveti drepturi de a modifica data listarii!");
    EXPECT_EQ(w->status(), "earlier");

    // With the right granted but no data_listare, the refusal clears the status.
    dmCon->glEuDaNuModifDataListare = true;
    EXPECT_EQ(click([this] { w->ButtonAnuleazaPrintClick(); }), "Document nu este printat...");
    EXPECT_EQ(w->status(), "");

    // Once the document is marked printed, cancelling the print clears data_listare in the
    // database.
    companySql("update doc set data_listare = localtimestamp where nr_doc = 'SB-P1'");
    EXPECT_EQ(click([this] { w->ButtonAnuleazaPrintClick(); }), "");
    EXPECT_EQ(w->status(), "Printare anulata");
    EXPECT_EQ(stored("select coalesce(data_listare::text, 'null') from doc where nr_doc = 'SB-P1'"), "null");
}

// ---------------------------------------------------------------- scanning and the outside warehouse

TEST_F(StocBrowserTest, IncepeScanareOnceAndNeverForAnOutsideWarehouse)
{
    // SB-S1 lies in a local warehouse and SB-S2 in SBX, which is bound to a WMS service.
    doc("BC", "SB-S1");
    doc("BC", "SB-S2", "SBX");
    current("BC", "SB-S2");
    // For a warehouse bound to a WMS service, the start-of-scanning date is refused before
    // anything is written.
    EXPECT_EQ(click([this] { w->TreeViewItemIncepeScanareClick(); }),
              "Magazia sursa a documentului = SBX, este o magazie externalizata Crosspoint. La magaziile exernalizate"
              " nu se completeaza data_incepe_scanare.");
    current("BC", "SB-S1");
    // The stock menu is opened so the test can see that a successful action collapses it.
    w->ExpanderMenuStoc->setExpanded(true);
    EXPECT_EQ(click([this] { w->TreeViewItemIncepeScanareClick(); }), "");
    EXPECT_EQ(w->status(), "Data_incepe_scanare a fost completata.");
    EXPECT_FALSE(w->ExpanderMenuStoc->isExpanded());
    // A second start on the same document is refused, and that refusal clears the status.
    EXPECT_EQ(click([this] { w->TreeViewItemIncepeScanareClick(); }),
              "Documentul are deja completata data_incepe_scanare");
    EXPECT_EQ(w->status(), "");
}

TEST_F(StocBrowserTest, WmsTransmiteSendsPartnerArticlesAndOrderOnceAndRecordsIt)
{
    useWms();
    doc("CmdWmsR", "SB-W1", "SBX");
    line("CmdWmsR", "SB-W1", "SB Surub", 10, 1);
    line("CmdWmsR", "SB-W1", "SB Piulita", 5, 1);
    current("CmdWmsR", "SB-W1");
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    // The first send goes as one partner request, one article request per line (two here), and
    // then the order itself; lines with positive quantities go as a receipt.
    EXPECT_EQ(wmsResources(), (QStringList{"PostPartener", "PostProdus", "PostProdus", "PostReceptie"}));
    EXPECT_TRUE(w->status().startsWith("Comanda transmisa catre Crosspoint, raspuns=")) << w->status().toStdString();
    // A successful order is recorded in doc_stoc_extern under the service's name.
    EXPECT_EQ(stored("select firma_externalizare_stoc from doc_stoc_extern where nr_doc = 'SB-W1'"), "Crosspoint");
    // The second press is refused with the date the order was recorded, and no further request
    // reaches the fake.
    const QString again = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(again.startsWith("Document deja trimis catre Crosspoint: comanda CmdWmsR nr. SB-W1 a fost inregistrata la "))
        << again.toStdString();
    EXPECT_EQ(wmsResources().size(), 4); // nothing more sent
}

// An order renews its claim before every request it makes (partner, article, each login, the
// order), so that its sender is never taken for gone between them; a sender taken for gone
// before its order (its session ended, its deadline passed) sends no order.
TEST_F(StocBrowserTest, WmsTransmiteRenewsItsClaimBeforeEveryRequestAndAfterItWasTakenForGoneSendsNoOrder)
{
    useWms();
    doc("CmdWmsR", "SB-W8", "SBX");
    line("CmdWmsR", "SB-W8", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-W8");
    const QString deadline = "select coalesce((select extract(epoch from raspuns_pana)::text from lucru_extern"
                             " where stare = 'trimis' order by id desc limit 1), '-')";
    QList<double> deadlines;
    // Called on every request the fake receives, including logins, this samples the claim's
    // deadline at that moment, so there is one sample per request.
    wms->onRequest = [&](const QString &) { deadlines << companyValue(deadline).toDouble(); };
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_TRUE(wms->resources().endsWith("PostReceptie")) << wms->resources().join(',').toStdString();
    ASSERT_EQ(deadlines.size(), wms->resources().size());
    // Strictly rising deadlines show that the claim was renewed before each request, and not just
    // once per press.
    for (qsizetype i = 1; i < deadlines.size(); ++i)
        EXPECT_LT(deadlines[i - 1], deadlines[i]) << "renewed before request " << i;

    // taken for gone by another user while the articles were sent: the order does not go
    doc("CmdWmsR", "SB-W9", "SBX");
    line("CmdWmsR", "SB-W9", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-W9");
    const qsizetype before = wms->resources().size();
    QString otherSaw;
    // Reacts only to the article request, the only request between partner and order in this case.
    // It ends every database session holding this ledger's advisory lock class, which is the
    // browser's own claim session, and backdates the claim's deadline so the claim looks
    // abandoned.
    wms->onRequest = [&](const QString &resource) {
        if (resource != QLatin1String("PostProdus"))
            return;
        companySql(QStringLiteral("select pg_terminate_backend(pid) from pg_locks where locktype = 'advisory'"
                                  " and classid = %1 and database = (select oid from pg_database"
                                  " where datname = current_database());"
                                  " update lucru_extern set raspuns_pana = now() - interval '1 second'"
                                  " where stare = 'trimis'")
                       .arg(outside::Ledger::kLockClass));
        // Waits up to 200 × 10 ms = 2 s for the ended session's advisory locks to disappear.
        // Another connection's settle can only then treat the claim as gone.
        for (int i = 0; i < 200 && companyValue(QStringLiteral("select count(*) from pg_locks where locktype ="
                                                               " 'advisory' and classid = %1")
                                                    .arg(outside::Ledger::kLockClass)) != "0";
             ++i)
            QThread::msleep(10);
        // A second connection plays another user settling the pending work for the same document.
        // It declines every question, and its failure text is kept in otherSaw.
        data::Connection con;
        wqivtest::pointAtCompany(&con);
        outside::Ledger other(con);
        otherSaw = wqivtest::failureOf([&] {
            other.settle(*other.pendingFor(outside::kWms, {{QDate(2024, 5, 6), "CmdWmsR", "SB-W9"}}),
                         [](const QString &, const ui::MessageText &) { return false; });
        });
    };
    // The press must notice that its claim was taken away after the article request and send no
    // order.
    const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    wms->onRequest = {};
    // The other user's settle reports that nothing was sent.
    EXPECT_EQ(otherSaw, "Nu s-a trimis nimic catre Crosspoint.");
    // the partner and the articles went: only the order is said not sent
    EXPECT_TRUE(msg.contains("Trimiterea catre Crosspoint a fost luata drept oprita de alta sesiune (legatura cu baza"
                             " de date s-a pierdut); comanda nu a fost trimisa catre Crosspoint."))
        << msg.toStdString();
    // The partner and article requests may have gone; only the order must be missing from the
    // requests made after this point.
    EXPECT_FALSE(wms->resources().mid(before).contains("PostReceptie")) << wms->resources().join(',').toStdString();
    // The abandoned claim ends in 'necunoscut'.
    EXPECT_EQ(stored("select stare from lucru_extern where cerere like '%SB-W9%'"), "necunoscut");
}

// The warehouse accepted the order but it was not recorded: the refused recording, or the
// database connection lost right after the answer. Pressing again, or starting the program again,
// records it; the warehouse gets one order.
TEST_F(StocBrowserTest, WmsTransmiteAnOrderTheWarehouseAcceptedIsRecordedOnceAfterAFailedRecording)
{
    useWms();
    struct Case
    {
        const char *what;
        QString cut;   // "recording": doc_stoc_extern refuses; "connection": the session ends after the answer
        bool restart;  // taken up by a new start of the program instead of a second press
    };
    const Case cases[] = {
        {"recording refused, pressed again", "recording", false},
        {"recording refused, the program started again", "recording", true},
        {"connection lost, pressed again", "connection", false},
        {"connection lost, the program started again", "connection", true},
    };
    // Each case uses its own document, SB-R1 to SB-R4, so the cases do not see one another's
    // records.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("SB-R%1").arg(++n);
        doc("CmdWmsR", nr, "SBX");
        line("CmdWmsR", nr, "SB Surub", 10, 1);
        current("CmdWmsR", nr);
        // Logins are excluded from this baseline so that the count below is exactly the three
        // business requests.
        const qsizetype before = wmsResources().size();
        // The "recording" cut makes every insert into doc_stoc_extern raise. The "connection" cut
        // ends the session itself as soon as a claim row's state changes, which here is the update
        // after the warehouse's answer.
        if (c.cut == "recording")
            companySql(R"SQL(
                create function t_dse_refuz() returns trigger language plpgsql as
                $$ begin raise exception 'doc_stoc_extern blocat'; end $$;
                create trigger t_dse_refuz before insert on doc_stoc_extern
                    for each row execute function t_dse_refuz();)SQL");
        else
            companySql(R"SQL(
                create function t_taie() returns trigger language plpgsql as
                $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;
                create trigger t_taie before update on lucru_extern for each row
                when (new.stare is distinct from old.stare) execute function t_taie();)SQL");
        const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        // Both triggers are dropped with IF EXISTS, so the case that installed only one still
        // cleans up.
        companySql("drop trigger if exists t_dse_refuz on doc_stoc_extern; drop function if exists t_dse_refuz();"
                   " drop trigger if exists t_taie on lucru_extern; drop function if exists t_taie();");
        // The first press reports that the warehouse accepted the order but it was not recorded,
        // and nothing is in doc_stoc_extern yet.
        EXPECT_TRUE(msg.startsWith("Comanda CmdWmsR nr. " + nr +
                                   " a fost acceptata de Crosspoint, dar nu a fost inregistrata: "))
            << msg.toStdString();
        EXPECT_EQ(wmsResources().mid(before), (QStringList{"PostPartener", "PostProdus", "PostReceptie"}));
        EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = '" + nr + "'"), "0");

        // A restart destroys and rebuilds the modules the way a log-in does. recordJournal, called
        // on a ledger over the new connection, must record the kept reply and report it as taken
        // from an earlier send.
        if (c.restart) {
            // what a log-in does, on new instances
            instances.destroyAll();
            makeInstances();
            EXPECT_EQ(outside::Ledger(*dmCon->conQiv).recordJournal(),
                      QStringList{"Comanda CmdWmsR nr. " + nr + " de la Crosspoint a fost inregistrata (raspuns "
                                  "pastrat de la o trimitere anterioara)."});
            // A new browser replaces the destroyed one, with the same search date as SetUp, so the
            // document can be found again.
            w = instances.make(wDocsStoc);
            w->DateEditCautaDocs->setDate(QDate(2024, 5, 1));
            current("CmdWmsR", nr);
            const QString again = click([this] { w->TreeViewItemWmsTransmiteClick(); });
            EXPECT_TRUE(again.startsWith("Document deja trimis catre Crosspoint: comanda CmdWmsR nr. " + nr))
                << again.toStdString();
        } else {
            // A second press in the same session records the kept reply and sends nothing.
            EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
            EXPECT_EQ(w->status(), "Comanda CmdWmsR nr. " + nr +
                                       ", acceptata de Crosspoint, a fost inregistrata; nu s-a trimis nimic.");
        }
        // Whether the order was taken up by a second press or by a restart, the warehouse saw only
        // the three requests of the first press.
        EXPECT_EQ(wmsResources().size(), before + 3) << "one order at the warehouse";
        EXPECT_EQ(stored("select firma_externalizare_stoc from doc_stoc_extern where nr_doc = '" + nr + "'"),
                  "Crosspoint");
        // Once the order is recorded, nothing is left in the journal directory.
        EXPECT_TRUE(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).isEmpty());
    }
}

// A cut network may end the connection after the server committed a step and before the program
// heard it: the step reads its own row before it tells anything. A claim that never reached the
// warehouse ends failed and the next press sends without asking; an order kept or recorded is
// recorded once, and nothing says it was given up or not recorded.
TEST_F(StocBrowserTest, WmsTransmiteAStepThatDidNotHearItsCommitReadsItsRowBeforeTellingAnything)
{
    useWms();
    // the commit that claims, keeps the reply, records it: the first after which a row reads this
    for (const QString lostAt : {"trimis", "acceptat", "inregistrat"}) {
        SCOPED_TRACE(lostAt.toStdString());
        // A lost commit on the claim itself ("trimis") means the order never left, so 0 orders go
        // out at the first press. The other two states come after the warehouse's answer, so 1
        // order goes out.
        const int ordersAtFirstPress = lostAt == "trimis" ? 0 : 1;
        // The first four letters of each state keep the document numbers apart: SB-LC-trim,
        // SB-LC-acce, SB-LC-inre.
        const QString nr = "SB-LC-" + lostAt.left(4);
        doc("CmdWmsR", nr, "SBX");
        line("CmdWmsR", nr, "SB Surub", 10, 1);
        current("CmdWmsR", nr);
        const QString rowsSql = wqivtest::claimStatesSql(nr);
        // Installed on the document's claim rows for the given state, and stopped after the first
        // press; lost() confirms that a commit answer was indeed dropped.
        wqivtest::LostCommitAnswer cut(rowsSql, lostAt);
        const qsizetype before = wms->resources().count("PostReceptie");
        const QString first = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        cut.stop();
        EXPECT_TRUE(cut.lost()) << "the step's commit answer was lost";
        EXPECT_EQ(wms->resources().count("PostReceptie") - before, ordersAtFirstPress);
        // None of the phrases for giving up, not recorded, unknown outcome or a possible late
        // arrival may appear. The step must have read its own committed row instead of assuming
        // the worst.
        for (const char *false_ : {"renuntat", "nu a fost inregistrat", "Nu se stie", "poate veni"})
            EXPECT_FALSE(first.contains(QLatin1String(false_))) << first.toStdString();
        EXPECT_TRUE(seam.confirmations().isEmpty());

        // The second press asks nothing. Either it sends the order the first press never sent, or
        // it reports the order as already sent, so the warehouse ends with exactly one.
        const QString second = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        EXPECT_TRUE(seam.confirmations().isEmpty()) << "nothing is unknown";
        EXPECT_EQ(wms->resources().count("PostReceptie") - before, 1) << "one order at the warehouse";
        if (ordersAtFirstPress == 1)
            EXPECT_TRUE(second.startsWith("Document deja trimis catre Crosspoint")) << second.toStdString();
        else
            EXPECT_EQ(second, "");
        EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = '" + nr + "'"), "1");
        const QString rows = stored(rowsSql);
        // The claim rows end with exactly one 'inregistrat' and no row left in an unfinished
        // state.
        EXPECT_EQ(rows.count("inregistrat"), 1) << rows.toStdString();
        EXPECT_FALSE(rows.contains("necunoscut") || rows.contains("acceptat") || rows.contains("trimis"))
            << rows.toStdString();
        EXPECT_TRUE(QDir(outside::Ledger::journalDir()).entryList(QDir::Files).isEmpty());
    }
}

// The warehouse hung up on the order: nobody knows whether it has it. The next press asks the
// user to check there first; only a Yes sends it again.
TEST_F(StocBrowserTest, WmsTransmiteAnOrderWithoutAnAnswerIsSentAgainOnlyAfterTheUserChecked)
{
    useWms();
    doc("CmdWmsR", "SB-U1", "SBX");
    line("CmdWmsR", "SB-U1", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-U1");
    // The fake drops the connection on the order before answering, so the outcome is unknown; the
    // fault is reset right after the press.
    wms->fail("PostReceptie", wmstest::Fault::HangUp);
    const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    wms->fail("PostReceptie", wmstest::Fault::None);
    // the failure names the warehouse once; then what is not known, and what to do
    EXPECT_TRUE(msg.contains("WMS Crosspoint: conexiunea s-a intrerupt inainte de raspuns.") &&
                msg.endsWith("\nNu se stie daca Crosspoint a creat comanda. Verificati la Crosspoint inainte de a "
                             "trimite din nou."))
        << msg.toStdString();
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-U1'"), "0");
    const qsizetype before = wmsResources().size();

    // A No to the question about the unknown order sends nothing, and no request reaches the fake.
    seam.answerConfirm(false);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "Nu s-a trimis nimic catre Crosspoint.");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].contains("s-a incheiat fara raspuns")) << seam.confirmations()[0].toStdString();
    EXPECT_EQ(wmsResources().size(), before);

    // Only a Yes sends again, and it repeats the partner, article and order requests once each.
    seam.answerConfirm(true);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(wmsResources().mid(before), (QStringList{"PostPartener", "PostProdus", "PostReceptie"}));
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-U1'"), "1");
}

TEST_F(StocBrowserTest, WmsTransmiteWhileAnotherUserSendsTheSameDocumentSendsNothing)
{
    useWms();
    doc("CmdWmsR", "SB-W6", "SBX");
    line("CmdWmsR", "SB-W6", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-W6");
    // The date is taken from the grid so the other user's work names exactly this document.
    const QDate dataDoc = dmQiv_stoc->dsDocStoc->fieldByName("data_doc").asDate();
    data::Connection other;
    wqivtest::pointAtCompany(&other);
    // the other user's transmission is under way: claimed, the warehouse has not answered yet
    const auto theirs = [&](outside::Call &) -> QString {
        const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        EXPECT_TRUE(msg.startsWith("Documentele sunt trimise acum catre Crosspoint (trimisa de ")) << msg.toStdString();
        EXPECT_TRUE(wms->resources().isEmpty());
        EXPECT_EQ(w->status(), "");
        throw ui::UserError(QStringLiteral("refuzat")); // the warehouse refused theirs
    };
    // The other user's run must fail with the thrown refusal, which releases its claim.
    EXPECT_THROW(outside::Ledger(other).run(wmsOrder::work("Crosspoint", dataDoc, "CmdWmsR", "SB-W6"),
                                            {theirs, [](const QString &r) { return r; }, {}}),
                 ui::UserError);
    // once the other user is done (here: gave up), the document can be sent
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(wmsResources(), (QStringList{"PostPartener", "PostProdus", "PostReceptie"}));
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-W6'"), "1");
}

TEST_F(StocBrowserTest, WmsTransmiteSendsTheArticlesOfLinesTheLineFilterHides)
{
    useWms();
    doc("CmdWmsR", "SB-W5", "SBX", "NULL");
    line("CmdWmsR", "SB-W5", "SB Surub", 10, 1);
    line("CmdWmsR", "SB-W5", "SB Piulita", 5, 1);
    line("CmdWmsR", "SB-W5", "SB Saiba", 5, 1);
    current("CmdWmsR", "SB-W5");
    // Filtering the lines to one article leaves only the SB Piulita line visible in the dataset.
    data::Query *lines = dmQiv_stoc->dsDocPozStoc;
    lines->setFilter(QStringLiteral("articol = 'SB Piulita'"));
    lines->setFiltered(true);
    ASSERT_EQ(lines->recordCount(), 1);

    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    // All three articles are still posted, one request each. There is no partner request because
    // this document's partner is NULL.
    EXPECT_EQ(wmsResources(), (QStringList{"PostProdus", "PostProdus", "PostProdus", "PostReceptie"}));
    // the user's filter is still in force
    EXPECT_TRUE(lines->filtered());
    EXPECT_EQ(lines->recordCount(), 1);
    lines->setFiltered(false);
    lines->setFilter(QString());
}

TEST_F(StocBrowserTest, WmsTransmiteRefusalsAndWhatIsNotSent)
{
    useWms();
    // SB-W2 sits in SBZ, whose service the browser does not know. SB-W3 has no partner, and SB-W4
    // has no lines.
    doc("CmdWmsR", "SB-W2", "SBZ");
    doc("CmdWmsR", "SB-W3", "SBX", "NULL");
    line("CmdWmsR", "SB-W3", "SB Surub", 1, 1);
    doc("CmdWmsR", "SB-W4", "SBX"); // no lines: the server function makes no order

    current("CmdWmsR", "SB-W2");
    // The unknown service is refused before any request goes out.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }),
              "Serviciu WMS necunoscut = Zeta WMS  , la magazia sursa");
    EXPECT_TRUE(wms->resources().isEmpty());

    // a document recorded as sent to another service is told so before its service is judged
    doc("CmdWmsR", "SB-DSV1", "SBZ");
    line("CmdWmsR", "SB-DSV1", "SB Surub", 1, 1);
    // A record of a send to another service already exists for SB-DSV1. The refusal must name that
    // service, its recorded date formatted dd.MM.yyyy HH:mm (07.05.2024 09:15 here) and its state,
    // before SBZ's unknown service is considered.
    companySql("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc,"
               " data_comanda_livrare, stare_cmd_wms) values ('2024-05-06', 'CmdWmsR', 'SB-DSV1', 'DSV',"
               " '2024-05-07 09:15', 'transmis')");
    current("CmdWmsR", "SB-DSV1");
    w->setStatus(QStringLiteral("Printat"));
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }),
              "Document deja trimis catre DSV: comanda CmdWmsR nr. SB-DSV1 a fost inregistrata la 07.05.2024 09:15 "
              "(stare: transmis). Nu s-a trimis nimic.");
    EXPECT_EQ(w->status(), "");
    EXPECT_TRUE(wms->resources().isEmpty());
    // The refusal takes no claim.
    EXPECT_EQ(stored("select count(*) from lucru_extern_doc where nr_doc = 'SB-DSV1'"), "0") << "nothing claimed";

    current("CmdWmsR", "SB-W3"); // without partner: no partner post
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(wmsResources(), (QStringList{"PostProdus", "PostReceptie"}));

    current("CmdWmsR", "SB-W4");
    // A document without lines yields no order. The press is refused, nothing is recorded, and the
    // grid's delivery date stays null.
    const QString refusal = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(refusal.startsWith("Nu s-a generat nicio comanda pentru Crosspoint")) << refusal.toStdString();
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-W4'"), "0");
    EXPECT_TRUE(dmQiv_stoc->dsDocStoc->fieldByName("wms_data_comanda_livrare").isNull());
}

// Two windows on one document: the order goes once, and the window that comes second is told
// which order the document has. When the other window's recording lands between this window's
// look and its claim, the claim's check refuses the same way, before anything is sent.
TEST_F(StocBrowserTest, WmsTransmiteFromTwoWindowsSendsTheOrderOnce)
{
    useWms();
    doc("CmdWmsR", "SB-T1", "SBX");
    line("CmdWmsR", "SB-T1", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-T1");
    // A second browser made directly, outside instances, and owned by this unique_ptr.
    std::unique_ptr<TwDocsStoc> other(new TwDocsStoc); // a second window of the browser, on the same document
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    // After this window recorded the order, the second window is refused with the recorded date,
    // and the warehouse saw one order.
    const QString refused = click([&] { other->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(refused.startsWith("Document deja trimis catre Crosspoint: comanda CmdWmsR nr. SB-T1 a fost "
                                   "inregistrata la "))
        << refused.toStdString();
    EXPECT_EQ(wms->resources().count("PostReceptie"), 1);

    doc("CmdWmsR", "SB-T2", "SBX");
    line("CmdWmsR", "SB-T2", "SB Surub", 10, 1);
    current("CmdWmsR", "SB-T2");
    const qsizetype before = wms->resources().size();
    QString raced;
    {
        // Scoped helper for SB-T2, active only during the second window's press. Once it ends, its
        // effect is gone before the checks.
        const wqivtest::OrderRecordedAtClaim otherWindowAgain("SB-T2");
        raced = click([&] { other->TreeViewItemWmsTransmiteClick(); });
    }
    EXPECT_TRUE(raced.startsWith("Document deja trimis catre Crosspoint: comanda CmdWmsR nr. SB-T2 a fost "
                                 "inregistrata la "))
        << raced.toStdString();
    // The refusal comes at the claim, before the partner, article or order request.
    EXPECT_EQ(wms->resources().size(), before) << "no partner, article or order went";
    // The refused claim is closed as 'esuat', not left open.
    EXPECT_EQ(stored("select string_agg(l.stare, ',') from lucru_extern l join lucru_extern_doc d on d.id_lucru = l.id"
                     " where d.nr_doc = 'SB-T2'"),
              "esuat")
        << "the claim is closed";
}

// How the warehouse answers the order decides what is kept: an answer that may hide an order it
// made is unknown (the next press asks first), a refusal is failed (the next press sends without
// asking), an accepted reply is recorded whatever it lacks (the next press sends nothing).
TEST_F(StocBrowserTest, WmsTransmiteReadsTheWarehousesAnswerToTheOrderTruly)
{
    useWms();
    using wmstest::Fault;
    // Unknown means the next press asks first. Refused means it sends again without asking.
    // Recorded means it sends nothing.
    enum Then { Unknown, Refused, Recorded };
    struct Case
    {
        const char *what;
        const char *resource;
        Fault fault;
        Then then;
    };
    // Each case sets a fault on one resource. All but the last article case target the order
    // itself; "article dropped before the order" drops the connection on PostProdus, so the order
    // is never sent.
    const Case cases[] = {
        {"HTTP 500", "PostReceptie", Fault::Status500, Unknown},
        {"HTTP 502", "PostReceptie", Fault::Status502, Unknown},
        {"HTTP 504", "PostReceptie", Fault::Status504, Unknown},
        {"HTTP 520", "PostReceptie", Fault::Status520, Unknown},
        {"HTTP 524", "PostReceptie", Fault::Status524, Unknown},
        {"HTTP 598", "PostReceptie", Fault::Status598, Unknown},
        {"HTTP 599", "PostReceptie", Fault::Status599, Unknown},
        {"HTTP 303 not followed", "PostReceptie", Fault::Status303, Unknown},
        {"connection dropped", "PostReceptie", Fault::HangUp, Unknown},
        {"HTTP 200 that is not JSON", "PostReceptie", Fault::NotJson, Unknown},
        {"JSON without succes", "PostReceptie", Fault::NoSuccesKey, Unknown},
        {"succes neither true nor false", "PostReceptie", Fault::SuccesUnclear, Unknown},
        {"HTTP 503", "PostReceptie", Fault::Status503, Refused},
        {"HTTP 501", "PostReceptie", Fault::Status501, Refused},
        {"HTTP 404", "PostReceptie", Fault::Status404, Refused},
        {"succes false", "PostReceptie", Fault::Refuse, Refused},
        {"succes false without mesaj", "PostReceptie", Fault::RefusedWithoutMesaj, Refused},
        {"article dropped before the order", "PostProdus", Fault::HangUp, Refused},
        {"succes true without mesaj", "PostReceptie", Fault::AcceptedWithoutMesaj, Recorded},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("SB-K%1").arg(++n);
        doc("CmdWmsR", nr, "SBX", "NULL");
        line("CmdWmsR", nr, "SB Surub", 10, 1);
        current("CmdWmsR", nr);
        // The order count before this case. Previous cases add to the same fake.
        const qsizetype orders = wms->resources().count("PostReceptie");
        wms->fail(c.resource, c.fault);
        const QString first = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        wms->fail(c.resource, Fault::None);
        // Every claim state of the document, in claim order. After the first press there is
        // exactly one.
        const QString state = stored("select string_agg(l.stare, ',' order by l.id) from lucru_extern l"
                                     " join lucru_extern_doc d on d.id_lucru = l.id where d.nr_doc = '" + nr + "'");
        const QString unknown = "Nu se stie daca Crosspoint a creat comanda";
        switch (c.then) {
        case Unknown:
            EXPECT_EQ(state, "necunoscut");
            EXPECT_TRUE(first.contains(unknown)) << first.toStdString();
            break;
        case Refused:
            EXPECT_EQ(state, "esuat");
            EXPECT_FALSE(first.isEmpty() || first.contains(unknown)) << first.toStdString();
            break;
        case Recorded:
            EXPECT_EQ(first, "");
            EXPECT_EQ(state, "inregistrat");
            EXPECT_EQ(w->status(), "Comanda transmisa catre Crosspoint, raspuns=(acceptata, raspuns fara mesaj)");
            break;
        }
        EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = '" + nr + "'"),
                  c.then == Recorded ? "1" : "0");

        // A Yes is queued for every case; it must be consumed only where the outcome is unknown.
        seam.answerConfirm(true);
        const QString second = click([this] { w->TreeViewItemWmsTransmiteClick(); });
        EXPECT_EQ(seam.confirmations().size(), c.then == Unknown ? 1 : 0) << "asked only when the outcome is unknown";
        if (c.then == Recorded)
            EXPECT_TRUE(second.startsWith("Document deja trimis catre Crosspoint")) << second.toStdString();
        else
            EXPECT_EQ(second, "");
        // Orders received for this case are 1 for the first press when the fault was on the order
        // itself, plus 1 for the second press unless the first was recorded. For example, HTTP 500
        // gives 1+1 = 2, accepted-without-message gives 1+0 = 1, and the article fault gives 0+1 =
        // 1.
        const bool orderWentFirst = QLatin1String(c.resource) == QLatin1String("PostReceptie");
        EXPECT_EQ(wms->resources().count("PostReceptie") - orders, (orderWentFirst ? 1 : 0) + (c.then == Recorded ? 0 : 1));
        // Every case ends with exactly one recording of the document.
        EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = '" + nr + "'"), "1");
    }
}

// A document with a delivery and a return: the warehouse accepted the delivery, then the return's
// answer was lost. The delivery is recorded with its reply and never sent again; the return is
// asked about first. When the program ends between the two, the return goes at the next press
// without a question (it was never claimed).
TEST_F(StocBrowserTest, WmsTransmiteAnAcceptedDeliveryIsKeptWhateverBecomesOfTheReturn)
{
    useWms();
    doc("CmdWmsR", "SB-P1", "SBX", "NULL");
    // One document with both halves: the positive line goes in the return (PostReceptie) and the
    // negative line in the delivery (PostLivrare).
    line("CmdWmsR", "SB-P1", "SB Surub", 10, 1); // received: the return half
    line("CmdWmsR", "SB-P1", "SB Piulita", -3, 1); // leaving: the delivery half
    current("CmdWmsR", "SB-P1");
    // A 502 on the return only: the delivery is sent first and accepted, and the return's outcome
    // is unknown.
    wms->fail("PostReceptie", wmstest::Fault::Status502);
    const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    wms->fail("PostReceptie", wmstest::Fault::None);
    EXPECT_TRUE(msg.startsWith("Comanda de livrare CmdWmsR nr. SB-P1 a fost acceptata de Crosspoint si inregistrata.\n"
                               "Comanda de retur: "))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains("HTTP 502"))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains("Nu se stie daca Crosspoint a creat comanda")) << msg.toStdString();
    // The record keeps retur_netransmis true while the return is due, and the delivery claim keeps
    // the warehouse's reply.
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-P1'"), "true");
    EXPECT_TRUE(stored("select raspuns from lucru_extern where cerere = 'PostLivrare CmdWmsR nr. SB-P1'")
                    .contains("Livrarea 2024-05-06CmdWmsRSB-P1(L) inregistrata;"));

    // A No to the question about the return sends nothing. The question says the recorded orders
    // stay as they are and the question concerns only the return.
    seam.answerConfirm(false);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "Nu s-a trimis nimic catre Crosspoint.");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Crosspoint? "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\nComenzile inregistrate ale documentului CmdWmsR nr. SB-P1 raman "
                                                 "cum sunt; intrebarea priveste doar comanda de retur CmdWmsR nr. "
                                                 "SB-P1, cu pozitiile cu care a fost trimisa"))
        << seam.confirmations()[0].toStdString();
    // A Yes sends only the return again. The delivery stays at one request and the receipt reaches
    // two; the return then counts as sent.
    seam.answerConfirm(true);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(w->status(), "Comanda de retur transmisa catre Crosspoint, raspuns=Receptia 2024-05-06CmdWmsRSB-P1(R) "
                           "inregistrata;");
    EXPECT_EQ(wms->resources().count("PostLivrare"), 1);
    EXPECT_EQ(wms->resources().count("PostReceptie"), 2);
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-P1'"), "false");

    // the program ends (its connection dies) as the return is about to be claimed
    doc("CmdWmsR", "SB-P2", "SBX", "NULL");
    line("CmdWmsR", "SB-P2", "SB Surub", 10, 1);
    line("CmdWmsR", "SB-P2", "SB Piulita", -3, 1);
    current("CmdWmsR", "SB-P2");
    // This trigger ends the session as the return's claim row is inserted, which plays the program
    // dying between the delivery and the return.
    companySql(R"SQL(
        create function t_taie() returns trigger language plpgsql as
        $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;
        create trigger t_taie before insert on lucru_extern for each row
            when (new.cerere = 'PostReceptie CmdWmsR nr. SB-P2') execute function t_taie();)SQL");
    // That press must report a failure.
    EXPECT_FALSE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).isEmpty());
    companySql("drop trigger t_taie on lucru_extern; drop function t_taie();");
    // A restart with fresh modules and browser.
    instances.destroyAll();
    makeInstances();
    w = instances.make(wDocsStoc);
    w->DateEditCautaDocs->setDate(QDate(2024, 5, 1));
    current("CmdWmsR", "SB-P2");
    const qsizetype before = wmsResources().size();
    // The return was never claimed, so the next press asks nothing and sends its article requests
    // (two, one per line) and the receipt.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_TRUE(seam.confirmations().isEmpty());
    EXPECT_EQ(wmsResources().mid(before), (QStringList{"PostProdus", "PostProdus", "PostReceptie"}));
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-P2'"), "false");
}

// A document with a return (+10) and a delivery (-3): the delivery is recorded, the return's answer
// lost. A leaving line added since waits for the return: the next press asks only about the
// return, naming it, and lists none of its lines as new; No sends nothing. Yes gives up exactly
// the return and sends it again as it was sent, then the new line goes in an order of its own,
// after its own question.
TEST_F(StocBrowserTest, WmsTransmiteAQuestionAboutAnUnknownOrderNamesItAndItsYesSendsOnlyIt)
{
    useWms();
    doc("CmdWmsR", "SB-H1", "SBX", "NULL");
    line("CmdWmsR", "SB-H1", "SB Surub", 10, 1);   // coming back: the return (R)
    line("CmdWmsR", "SB-H1", "SB Piulita", -3, 1); // leaving: the delivery (L)
    current("CmdWmsR", "SB-H1");
    // The return's connection is dropped after the delivery went, which leaves the return unknown.
    wms->fail("PostReceptie", wmstest::Fault::HangUp);
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).contains("Nu se stie daca Crosspoint a creat"));
    wms->fail("PostReceptie", wmstest::Fault::None);
    // Lists each claim of the document as request=state in claim order.
    const auto rows = [] {
        return stored("select string_agg(l.cerere || '=' || l.stare, ', ' order by l.id) from lucru_extern l"
                      " join lucru_extern_doc d on d.id_lucru = l.id where d.nr_doc = 'SB-H1'");
    };
    EXPECT_EQ(rows(), "PostLivrare CmdWmsR nr. SB-H1=inregistrat, PostReceptie CmdWmsR nr. SB-H1=necunoscut");

    // A leaving line added after the unknown return.
    line("CmdWmsR", "SB-H1", "SB Saiba", -1, 1); // leaving, added since
    current("CmdWmsR", "SB-H1");
    const QString aboutTheReturn =
        "Comenzile inregistrate ale documentului CmdWmsR nr. SB-H1 raman cum sunt; intrebarea priveste doar comanda "
        "de retur CmdWmsR nr. SB-H1, cu pozitiile cu care a fost trimisa: ele asteapta raspunsul ei si nu se trimit "
        "in alta comanda.";
    // With No, the only question is about the return. It names the return and lists none of its
    // lines as new, and nothing is sent or changed.
    seam.answerConfirm(false);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "Nu s-a trimis nimic catre Crosspoint.");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Crosspoint? "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutTheReturn)) << seam.confirmations()[0].toStdString();
    EXPECT_FALSE(seam.confirmations()[0].contains("Pozitii noi")) << seam.confirmations()[0].toStdString();
    EXPECT_EQ(wms->resources().count("PostLivrare"), 1);
    EXPECT_EQ(wms->resources().count("PostReceptie"), 1);
    EXPECT_EQ(rows(), "PostLivrare CmdWmsR nr. SB-H1=inregistrat, PostReceptie CmdWmsR nr. SB-H1=necunoscut");

    // The two answers are used in order: the first for the return, the second for the question
    // about the new line.
    seam.answerConfirm(true); // the return: sent again
    seam.answerConfirm(true); // the line added since: sent, in an order of its own
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_EQ(seam.confirmations().size(), 2);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Crosspoint? "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutTheReturn)) << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[1].contains("Pozitii noi de livrat:\n - pozitia 3: 1 buc SB Saiba"))
        << seam.confirmations()[1].toStdString();
    EXPECT_FALSE(seam.confirmations()[1].contains("de returnat")) << seam.confirmations()[1].toStdString();
    EXPECT_EQ(wms->resources().count("PostReceptie"), 2);
    EXPECT_EQ(wms->resources().count("PostLivrare"), 2);
    // The return is sent again with its original id and line. The new line goes in a delivery of
    // its own with the id suffix (L2).
    EXPECT_EQ(lastOrder("PostReceptie"), "2024-05-06CmdWmsRSB-H1(R): SB Surub");
    EXPECT_EQ(lastOrder("PostLivrare"), "2024-05-06CmdWmsRSB-H1(L2): SB Saiba");
    // The unknown return is marked 'renuntat' and a new claim for it is recorded, followed by the
    // (L2) claim.
    EXPECT_EQ(rows(), "PostLivrare CmdWmsR nr. SB-H1=inregistrat, PostReceptie CmdWmsR nr. SB-H1=renuntat, "
                      "PostReceptie CmdWmsR nr. SB-H1=inregistrat, PostLivrare CmdWmsR nr. SB-H1 (L2)=inregistrat");
    // Each order sent is kept with its ERP id, in creation order.
    EXPECT_EQ(stored("select string_agg(id_erp, ' ' order by creat) from doc_stoc_extern_comanda"
                     " where nr_doc = 'SB-H1'"),
              "2024-05-06CmdWmsRSB-H1(L) 2024-05-06CmdWmsRSB-H1(R) 2024-05-06CmdWmsRSB-H1(L2)");
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-H1'"), "false");
    EXPECT_TRUE(w->status().startsWith("Comanda de retur transmisa catre Crosspoint, raspuns=Receptia "
                                       "2024-05-06CmdWmsRSB-H1(R) inregistrata;"))
        << w->status().toStdString();
    EXPECT_TRUE(w->status().contains("Comanda de livrare CmdWmsR nr. SB-H1 (L2) transmisa catre Crosspoint"))
        << w->status().toStdString();
}

// The delivery was accepted but its recording failed, so the return was not tried: the next
// press records the kept delivery alone and says the return is still to send; the one after
// sends only the return.
TEST_F(StocBrowserTest, WmsTransmiteAKeptDeliveryIsRecordedWithItsReturnStillToSend)
{
    useWms();
    doc("CmdWmsR", "SB-P3", "SBX", "NULL");
    line("CmdWmsR", "SB-P3", "SB Surub", 10, 1);
    line("CmdWmsR", "SB-P3", "SB Piulita", -3, 1);
    current("CmdWmsR", "SB-P3");
    // The delivery's recording fails, so the return is never tried. Only the two article requests
    // and the delivery go out.
    companySql(R"SQL(
        create function t_dse_refuz() returns trigger language plpgsql as
        $$ begin raise exception 'doc_stoc_extern blocat'; end $$;
        create trigger t_dse_refuz before insert on doc_stoc_extern for each row execute function t_dse_refuz();)SQL");
    const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    companySql("drop trigger t_dse_refuz on doc_stoc_extern; drop function t_dse_refuz();");
    EXPECT_TRUE(msg.startsWith("Comanda de livrare CmdWmsR nr. SB-P3 a fost acceptata de Crosspoint, dar nu a fost "
                               "inregistrata: "))
        << msg.toStdString();
    EXPECT_EQ(wmsResources(), (QStringList{"PostProdus", "PostProdus", "PostLivrare"}));

    // The next press records the kept delivery alone, sends nothing, and says the return is still
    // to send; the flag stays true.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(w->status(), "Comanda de livrare CmdWmsR nr. SB-P3, acceptata de Crosspoint, a fost inregistrata; nu s-a "
                           "trimis nimic. Comanda de retur nu a fost inca trimisa: apasati din nou butonul pentru a o "
                           "trimite.");
    EXPECT_EQ(wmsResources().size(), 3);
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-P3'"), "true");

    // The press after that sends only the return, without a question, and clears the flag.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_TRUE(seam.confirmations().isEmpty());
    EXPECT_EQ(wmsResources().mid(3), (QStringList{"PostProdus", "PostProdus", "PostReceptie"}));
    EXPECT_TRUE(w->status().startsWith("Comanda de retur transmisa catre Crosspoint, raspuns=Receptia ")) << w->status().toStdString();
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-P3'"), "false");
}

// A delivery recorded while its return was refused, then the document's lines change. A returning
// line now leaving: the press says what is recorded and what changed, and (after a yes) orders
// only that line, in a delivery of its own; the return is no longer due. A returning line deleted:
// the press says the delivery is recorded and the return no longer needed, and sends nothing. In
// neither case is the first delivery sent again, nor "WMS - anuleaza" needed.
TEST_F(StocBrowserTest, WmsTransmiteAfterTheDocumentChangedSendsWhatItNowNeedsAndNothingTheWarehouseHas)
{
    useWms();
    // Builds a document whose delivery is recorded and whose return the warehouse refused, leaving
    // retur_netransmis true.
    const auto refusedReturn = [this](const QString &nr) {
        doc("CmdWmsR", nr, "SBX", "NULL");
        line("CmdWmsR", nr, "SB Surub", 10, 1);   // received: the return
        line("CmdWmsR", nr, "SB Piulita", -3, 1); // leaving: the delivery
        current("CmdWmsR", nr);
        wms->fail("PostReceptie", wmstest::Fault::Refuse);
        EXPECT_FALSE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).isEmpty());
        wms->fail("PostReceptie", wmstest::Fault::None);
        EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = '" + nr + "'"), "true");
    };
    // The number of orders of either half that reached the fake.
    const auto orders = [this] { return wmsResources().count("PostLivrare") + wmsResources().count("PostReceptie"); };

    // the returning line now leaves
    refusedReturn("SB-C1");
    // The returning line now leaves, so it is new to the deliveries and the return is no longer
    // due.
    companySql("update doc_poz set cant = -10 where nr_doc = 'SB-C1' and articol = 'SB Surub'");
    current("CmdWmsR", "SB-C1");
    const qsizetype before = wms->resources().size();
    const qsizetype sentBefore = orders();
    seam.answerConfirm(true);
    // After a Yes, one delivery (L2) goes out holding only that line. The question and status say
    // the return is no longer needed, and the flag is cleared.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Se trimit catre Crosspoint doar pozitiile noi, intr-o comanda "
                                                   "separata. Trimiteti?\n\nTransmiterea documentului CmdWmsR nr. "
                                                   "SB-C1 catre Crosspoint este inregistrata (la "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("Pozitii noi de livrat:\n - pozitia 1: 10 buc SB Surub\n"
                                                 "Comanda de retur nu mai este necesara"))
        << seam.confirmations()[0].toStdString();
    EXPECT_EQ(orders() - sentBefore, 1);
    const QJsonObject order = wms->json(int(wms->resources().lastIndexOf("PostLivrare")));
    EXPECT_GT(wms->resources().lastIndexOf("PostLivrare"), before);
    EXPECT_EQ(order.value("IdDocumentERP").toString(), "2024-05-06CmdWmsRSB-C1(L2)");
    ASSERT_EQ(order.value("Linii").toArray().size(), 1);
    EXPECT_EQ(order.value("Linii").toArray()[0].toObject().value("CodProdus").toString(), "SB Surub");
    EXPECT_EQ(w->status(), "Comanda de livrare CmdWmsR nr. SB-C1 (L2) transmisa catre Crosspoint, raspuns=Livrarea "
                           "2024-05-06CmdWmsRSB-C1(L2) inregistrata; Comanda de retur nu mai este necesara.");
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-C1'"), "false");
    EXPECT_EQ(stored("select string_agg(id_erp, ' ' order by id_erp) from doc_stoc_extern_comanda where nr_doc = 'SB-C1'"),
              "2024-05-06CmdWmsRSB-C1(L) 2024-05-06CmdWmsRSB-C1(L2)");
    // all of it is with the warehouse now
    const QString again = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(again.startsWith("Document deja trimis catre Crosspoint")) << again.toStdString();
    EXPECT_EQ(orders() - sentBefore, 1);

    // the returning line is deleted
    refusedReturn("SB-C2");
    // With the returning line deleted, the press tells what is recorded and that no return is
    // needed, asks nothing and sends nothing.
    companySql("delete from doc_poz where nr_doc = 'SB-C2' and articol = 'SB Surub'");
    current("CmdWmsR", "SB-C2");
    const qsizetype sentThen = orders();
    const QString told = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(told.startsWith("Transmiterea documentului CmdWmsR nr. SB-C2 catre Crosspoint este inregistrata (la "))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith("s-a schimbat.\nComanda de retur nu mai este necesara: documentul nu mai are pozitii de "
                              "returnat.\nNu s-a trimis nimic."))
        << told.toStdString();
    EXPECT_TRUE(seam.confirmations().isEmpty());
    EXPECT_EQ(orders(), sentThen);
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-C2'"), "false");
    const QString last = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(last.startsWith("Document deja trimis catre Crosspoint")) << last.toStdString();
    EXPECT_EQ(orders(), sentThen);
}

// A recorded document whose lines the warehouse has otherwise (a quantity changed) and nothing new:
// the press names the line and sends nothing. One whose new line another window records just as
// this press claims it: the claim's check refuses, naming that order, and nothing goes out.
TEST_F(StocBrowserTest, WmsTransmiteAChangedLineIsToldAndALineRecordedMeanwhileIsNotSentAgain)
{
    useWms();
    doc("CmdWmsR", "SB-C3", "SBX", "NULL");
    line("CmdWmsR", "SB-C3", "SB Piulita", -3, 1);
    current("CmdWmsR", "SB-C3");
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_EQ(wmsResources().count("PostLivrare"), 1);

    // The quantity of the only delivered line changes from -3 to -5. The press reports the line as
    // held otherwise at the warehouse, with old and new quantity, and sends nothing.
    companySql("update doc_poz set cant = -5 where nr_doc = 'SB-C3'");
    current("CmdWmsR", "SB-C3");
    const QString told = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(told.endsWith("s-a schimbat.\nPozitii pe care Crosspoint le are altfel decat documentul (nu se trimit "
                              "din nou; modificati-le la Crosspoint):\n - pozitia 1: 3 buc SB Piulita, trimisa in "
                              "comanda 2024-05-06CmdWmsRSB-C3(L), este acum 5 buc SB Piulita\nNu s-a trimis nimic."))
        << told.toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), 1);

    // a new line, recorded by another window as this press claims it
    line("CmdWmsR", "SB-C3", "SB Surub", -2, 1);
    current("CmdWmsR", "SB-C3");
    // At the moment this press links its claim to the document, the trigger inserts an (L2) record
    // carrying the new line. That plays another window recording it between this press's look and
    // its claim.
    companySql(R"SQL(
        create function t_alta_fereastra_l2() returns trigger language plpgsql as
        $$ begin
             insert into doc_stoc_extern_comanda (data_doc, tip_doc, nr_doc, id_erp, parte, linii)
             values (new.data_doc, new.tip_doc, new.nr_doc, '2024-05-06CmdWmsRSB-C3(L2)', 'livrare',
                     '[{"NrLinie": 2, "CodProdus": "SB Surub", "Cantitate": 2}]');
             return new;
           end $$;
        create trigger t_alta_fereastra_l2 before insert on lucru_extern_doc
            for each row when (new.nr_doc = 'SB-C3') execute function t_alta_fereastra_l2();)SQL");
    seam.answerConfirm(true);
    const QString refused = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    companySql("drop trigger t_alta_fereastra_l2 on lucru_extern_doc; drop function t_alta_fereastra_l2();");
    // The claim's check refuses, naming the (L2) order already recorded. The one confirmation was
    // asked before the claim, and no delivery is sent.
    EXPECT_EQ(refused, "Pozitiile comenzii 2024-05-06CmdWmsRSB-C3(L2) au fost inregistrate intre timp in comanda "
                       "2024-05-06CmdWmsRSB-C3(L2) catre Crosspoint. Nu s-a trimis nimic.");
    EXPECT_EQ(seam.confirmations().size(), 1);
    EXPECT_EQ(wmsResources().count("PostLivrare"), 1);
    EXPECT_EQ(stored("select l.stare from lucru_extern l join lucru_extern_doc d on d.id_lucru = l.id"
                     " where d.nr_doc = 'SB-C3' order by l.id desc limit 1"),
              "esuat")
        << "the claim is closed";

    // the transmission forgotten ("WMS - anuleaza" in another window) as this press claims the new line
    companySql("delete from doc_stoc_extern_comanda where nr_doc = 'SB-C3' and id_erp like '%(L2)'");
    companySql(R"SQL(
        create function t_alta_fereastra_anuleaza() returns trigger language plpgsql as
        $$ begin
             delete from doc_stoc_extern where data_doc = new.data_doc and tip_doc = new.tip_doc
                                           and nr_doc = new.nr_doc;
             return new;
           end $$;
        create trigger t_alta_fereastra_anuleaza before insert on lucru_extern_doc
            for each row when (new.nr_doc = 'SB-C3') execute function t_alta_fereastra_anuleaza();)SQL");
    seam.answerConfirm(true);
    const QString forgotten = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    companySql("drop trigger t_alta_fereastra_anuleaza on lucru_extern_doc; drop function t_alta_fereastra_anuleaza();");
    // The press reports the transmission as cancelled meanwhile and sends no delivery.
    EXPECT_EQ(forgotten, "Transmiterea documentului CmdWmsR nr. SB-C3 a fost anulata intre timp; nu s-a trimis nimic. "
                         "Apasati din nou butonul.");
    EXPECT_EQ(wmsResources().count("PostLivrare"), 1) << "not half an order on a forgotten record";
}

// A line that left in the delivery now comes back: it is new to the return and goes in it, and the
// delivery the warehouse has is told as holding a line no longer to deliver (not one gone from the
// document, which it is not).
TEST_F(StocBrowserTest, WmsTransmiteALineDeliveredThatNowComesBackGoesInTheReturnAndIsToldTruly)
{
    useWms();
    doc("CmdWmsR", "SB-C7", "SBX", "NULL");
    line("CmdWmsR", "SB-C7", "SB Piulita", -3, 1);
    line("CmdWmsR", "SB-C7", "SB Surub", -2, 1);
    current("CmdWmsR", "SB-C7");
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    // A line delivered as -2 becomes +2.
    companySql("update doc_poz set cant = 2 where nr_doc = 'SB-C7' and articol = 'SB Surub'");
    current("CmdWmsR", "SB-C7");
    seam.answerConfirm(true);
    // The question lists the line as new to the return and as held by the delivery although no
    // longer to deliver. The receipt (R) carries only that line.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].contains(
        "s-a schimbat.\nPozitii noi de returnat:\n - pozitia 2: 2 buc SB Surub\nPozitii pe care Crosspoint le are "
        "altfel decat documentul (nu se trimit din nou; modificati-le la Crosspoint):\n - pozitia 2: 2 buc SB Surub, "
        "trimisa in comanda 2024-05-06CmdWmsRSB-C7(L), nu mai este de livrat"))
        << seam.confirmations()[0].toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), 1);
    ASSERT_EQ(wmsResources().count("PostReceptie"), 1);
    const QJsonObject receipt = wms->json(int(wms->resources().lastIndexOf("PostReceptie")));
    EXPECT_EQ(receipt.value("IdDocumentERP").toString(), "2024-05-06CmdWmsRSB-C7(R)");
    EXPECT_EQ(receipt.value("Linii").toArray().size(), 1);
}

// Follow-up orders one after the other: one that ends without an answer is sent again only after a
// yes about it, under the same name and with the lines it was sent with; a line added meanwhile
// goes after it, in "(L3)", after its own question. Every line reaches the warehouse once.
TEST_F(StocBrowserTest, WmsTransmiteFollowUpOrdersAfterAnUnknownOneSendEachLineOnce)
{
    useWms();
    doc("CmdWmsR", "SB-C6", "SBX", "NULL");
    line("CmdWmsR", "SB-C6", "SB Piulita", -3, 1);
    current("CmdWmsR", "SB-C6");
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");

    line("CmdWmsR", "SB-C6", "SB Surub", -2, 1);
    current("CmdWmsR", "SB-C6");
    seam.answerConfirm(true);
    // The second delivery, holding the added line, gets no answer and is left unknown as (L2).
    wms->fail("PostLivrare", wmstest::Fault::HangUp);
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).contains("Nu se stie daca Crosspoint a creat"));
    wms->fail("PostLivrare", wmstest::Fault::None);
    EXPECT_EQ(lastOrder(), "2024-05-06CmdWmsRSB-C6(L2): SB Surub");
    // a long state of the work to ask about: the question is shown whole and first all the same
    companySql("update lucru_extern set utilizator = 'ion ' || repeat('x', 200) where stare = 'necunoscut'");
    const QString question = "Trimiteti din nou catre Crosspoint? Raspundeti Da doar daca ati verificat ca Crosspoint "
                             "nu are o comanda pentru aceste documente (altfel se creeaza inca una).\n\n";

    // a line added meanwhile; the question is about (L2) alone, and No sends nothing. The
    // warehouse has an order for the document (L) in any case: the question says which one it is
    // about, or a user who checks finds one there and can never answer yes truly.
    line("CmdWmsR", "SB-C6", "SB Saiba", -1, 1);
    current("CmdWmsR", "SB-C6");
    const QString aboutL2 = "Comenzile inregistrate ale documentului CmdWmsR nr. SB-C6 raman cum sunt; intrebarea "
                            "priveste doar comanda de livrare CmdWmsR nr. SB-C6 (L2), cu pozitiile cu care a fost "
                            "trimisa: ele asteapta raspunsul ei si nu se trimit in alta comanda.\n\n";
    // With a line added after (L2), No sends nothing, and the question names (L2) alone.
    seam.answerConfirm(false);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "Nu s-a trimis nimic catre Crosspoint.");
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].startsWith(question)) << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutL2)) << seam.confirmations()[0].toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), 2);

    // yes to both questions: (L2) sent again as it was, then the added line in (L3)
    seam.answerConfirm(true);
    seam.answerConfirm(true);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    ASSERT_EQ(seam.confirmations().size(), 2);
    EXPECT_TRUE(seam.confirmations()[0].startsWith(question)) << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutL2)) << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[1].contains("Pozitii noi de livrat:\n - pozitia 3: 1 buc SB Saiba"))
        << seam.confirmations()[1].toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), 4);
    const QStringList all = wms->resources();
    // The last delivery is (L3), and the delivery before it must be (L2).
    const qsizetype l3 = all.lastIndexOf("PostLivrare");
    const QJsonObject l2 = wms->json(int(all.lastIndexOf("PostLivrare", l3 - 1)));
    EXPECT_EQ(l2.value("IdDocumentERP").toString(), "2024-05-06CmdWmsRSB-C6(L2)");
    EXPECT_EQ(l2.value("Linii").toArray().size(), 1) << "as it was sent";
    EXPECT_EQ(lastOrder(), "2024-05-06CmdWmsRSB-C6(L3): SB Saiba");

    // Another leaving line goes as (L4) after one question, and each recorded order holds exactly
    // one line.
    line("CmdWmsR", "SB-C6", "SB Surub", -7, 1);
    current("CmdWmsR", "SB-C6");
    seam.answerConfirm(true);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    EXPECT_EQ(wmsResources().count("PostLivrare"), 5);
    EXPECT_EQ(lastOrder(), "2024-05-06CmdWmsRSB-C6(L4): SB Surub");
    EXPECT_EQ(stored("select string_agg(id_erp || '=' || jsonb_array_length(linii), ' ' order by creat)"
                     " from doc_stoc_extern_comanda where nr_doc = 'SB-C6'"),
              "2024-05-06CmdWmsRSB-C6(L)=1 2024-05-06CmdWmsRSB-C6(L2)=1 2024-05-06CmdWmsRSB-C6(L3)=1 "
              "2024-05-06CmdWmsRSB-C6(L4)=1");
    // With every line at the warehouse, the next press is refused and sends nothing.
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).startsWith("Document deja trimis catre Crosspoint"));
    EXPECT_EQ(wmsResources().count("PostLivrare"), 5);
}

// Another window's (L2), its outcome unknown, claimed after this press planned its own (L2) from
// the document as it changed since: the same id, other lines. The press is refused naming that
// order; no question offers to give it up and send this press's lines in its place.
TEST_F(StocBrowserTest, WmsTransmiteAnOrderOfTheSameIdWithOtherLinesClaimedMeanwhileIsNotGivenUp)
{
    useWms();
    doc("CmdWmsR", "SB-C9", "SBX", "NULL");
    line("CmdWmsR", "SB-C9", "SB Surub", 10, 1);   // received: the return
    line("CmdWmsR", "SB-C9", "SB Piulita", -3, 1); // leaving: the delivery
    current("CmdWmsR", "SB-C9");
    // The return is refused, then the (L2) with SB Saiba gets no answer and stays unknown.
    wms->fail("PostReceptie", wmstest::Fault::Refuse);
    EXPECT_FALSE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).isEmpty());
    wms->fail("PostReceptie", wmstest::Fault::None);

    // the other window's (L2): 1 buc SB Saiba, its outcome unknown
    line("CmdWmsR", "SB-C9", "SB Saiba", -1, 1);
    current("CmdWmsR", "SB-C9");
    seam.answerConfirm(true);
    wms->fail("PostLivrare", wmstest::Fault::HangUp);
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).contains("Nu se stie daca Crosspoint a creat"));
    wms->fail("PostLivrare", wmstest::Fault::None);
    EXPECT_EQ(lastOrder(), "2024-05-06CmdWmsRSB-C9(L2): SB Saiba");
    const QString id = stored("select l.id from lucru_extern l join lucru_extern_doc d on d.id_lucru = l.id"
                              " where d.nr_doc = 'SB-C9' and l.stare = 'necunoscut'");
    ASSERT_FALSE(id.isEmpty());
    // That claim's state, request and context in one string, so it can be compared unchanged at
    // the end.
    const QString claimRow = "select concat_ws(' ', stare, cerere, context) from lucru_extern where id = " + id;
    const QString otherClaim = stored(claimRow);
    EXPECT_TRUE(otherClaim.startsWith("necunoscut PostLivrare CmdWmsR nr. SB-C9 (L2) ")) << otherClaim.toStdString();

    // This window looks while that claim is not there yet, and the document has changed: its (L2) is
    // 2 buc SB Saiba, and its return no longer needed. The claim appears as this press clears the
    // return it planned without (after planning, before claiming).
    companySql("update lucru_extern set stare = 'esuat' where id = " + id);
    companySql("update doc_poz set cant = -2 where nr_doc = 'SB-C9' and articol = 'SB Saiba'");
    companySql("delete from doc_poz where nr_doc = 'SB-C9' and articol = 'SB Surub'");
    current("CmdWmsR", "SB-C9");
    // When this press updates the transmission record to clear the return it no longer needs, the
    // trigger puts the other claim back to unknown. That lands after planning and before claiming.
    companySql(QStringLiteral(R"SQL(
        create function t_alta_fereastra_l2() returns trigger language plpgsql as
        $$ begin update lucru_extern set stare = 'necunoscut' where id = %1; return new; end $$;
        create trigger t_alta_fereastra_l2 after update on doc_stoc_extern
            for each row when (new.nr_doc = 'SB-C9') execute function t_alta_fereastra_l2();)SQL")
                   .arg(id));
    const qsizetype sent = wmsResources().count("PostLivrare");
    seam.answerConfirm(true); // the new lines, in an order of their own
    // A second Yes is queued; only one question may be asked.
    seam.answerConfirm(true); // would give up the other window's (L2), were it asked
    const QString refused = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    companySql("drop trigger t_alta_fereastra_l2 on doc_stoc_extern; drop function t_alta_fereastra_l2();");
    // The press is refused naming (L2). The other claim's row is unchanged, and only (L) stays
    // recorded.
    EXPECT_TRUE(refused.startsWith("Comanda de livrare CmdWmsR nr. SB-C9 (L2): ")) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("\nNu s-a trimis nimic.")) << refused.toStdString();
    ASSERT_EQ(seam.confirmations().size(), 1) << seam.confirmations().join("\n---\n").toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("Pozitii noi de livrat:\n - pozitia 3: 2 buc SB Saiba"))
        << seam.confirmations()[0].toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), sent);
    EXPECT_EQ(stored(claimRow), otherClaim);
    EXPECT_EQ(stored("select string_agg(id_erp, ' ' order by id_erp) from doc_stoc_extern_comanda"
                     " where nr_doc = 'SB-C9'"),
              "2024-05-06CmdWmsRSB-C9(L)");
}

// An order that adds lines to a recorded transmission, accepted by the warehouse after "WMS -
// anuleaza" forgot that transmission (in another window, during the call): there is nothing left
// to add it to. It is not taken as recorded (the next press would send the whole document again,
// its lines with it): the reply is kept and the user told, and pressing again sends nothing.
TEST_F(StocBrowserTest, WmsTransmiteAnAdditionAcceptedAfterTheTransmissionWasForgottenIsKeptNotRecorded)
{
    useWms();
    doc("CmdWmsR", "SB-C5", "SBX", "NULL");
    line("CmdWmsR", "SB-C5", "SB Piulita", -3, 1);
    current("CmdWmsR", "SB-C5");
    EXPECT_EQ(click([this] { w->TreeViewItemWmsTransmiteClick(); }), "");
    line("CmdWmsR", "SB-C5", "SB Surub", -2, 1);
    current("CmdWmsR", "SB-C5");
    // As soon as the claim for (L2) reaches 'acceptat', the trigger deletes the transmission
    // record. That plays "WMS - anuleaza" in another window during the call.
    companySql(R"SQL(
        create function t_anuleaza_in_timpul_apelului() returns trigger language plpgsql as
        $$ begin
             delete from doc_stoc_extern where nr_doc = 'SB-C5';
             return new;
           end $$;
        create trigger t_anuleaza_in_timpul_apelului before update on lucru_extern
            for each row when (new.stare = 'acceptat') execute function t_anuleaza_in_timpul_apelului();)SQL");
    seam.answerConfirm(true);
    const QString msg = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    companySql("drop trigger t_anuleaza_in_timpul_apelului on lucru_extern;"
               " drop function t_anuleaza_in_timpul_apelului();");
    // The addition did reach the warehouse, and the message says it was accepted but not recorded
    // because the transmission was cancelled meanwhile.
    EXPECT_EQ(wmsResources().count("PostLivrare"), 2);
    EXPECT_TRUE(msg.startsWith("Comanda de livrare CmdWmsR nr. SB-C5 (L2) a fost acceptata de Crosspoint, dar nu a "
                               "fost inregistrata: Transmiterea documentului CmdWmsR nr. SB-C5 catre Crosspoint a fost "
                               "anulata intre timp"))
        << msg.toStdString();
    // The reply is kept in the claim row as 'acceptat', and no transmission is recorded.
    EXPECT_EQ(stored("select l.stare from lucru_extern l join lucru_extern_doc d on d.id_lucru = l.id"
                     " where d.nr_doc = 'SB-C5' order by l.id desc limit 1"),
              "acceptat")
        << "the warehouse's reply is kept";
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-C5'"), "0");

    // the next press only tries the recording again, and sends nothing (asked to give it up: No)
    seam.answerConfirm(false);
    const QString again = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(again.contains("anulata intre timp")) << again.toStdString();
    EXPECT_EQ(wmsResources().count("PostLivrare"), 2);
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-C5'"), "0");
}

// A delivery recorded before the lines of orders were kept, its return left due, and the document
// no longer has a return: the press says the return is no longer needed and that the lines sent
// then are not known, and sends nothing.
TEST_F(StocBrowserTest, WmsTransmiteARecordWithoutItsLinesSendsOnlyAReturnStillDue)
{
    useWms();
    doc("CmdWmsR", "SB-C4", "SBX", "NULL");
    line("CmdWmsR", "SB-C4", "SB Piulita", -3, 1);
    // A transmission record with no stored order lines and its return still due, while the
    // document has only a leaving line.
    companySql("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc, retur_netransmis)"
               " values ('2024-05-06', 'CmdWmsR', 'SB-C4', 'Crosspoint', true)");
    current("CmdWmsR", "SB-C4");
    // The press says the return is no longer needed and that the lines sent then are unknown,
    // sends nothing, and clears the flag.
    const QString told = click([this] { w->TreeViewItemWmsTransmiteClick(); });
    EXPECT_TRUE(told.startsWith("Transmiterea documentului CmdWmsR nr. SB-C4 catre Crosspoint este inregistrata (la "))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith("\nComanda de retur nu mai este necesara: documentul nu mai are pozitii de returnat.\n"
                              "Pozitiile trimise atunci nu sunt cunoscute: daca documentul are acum pozitii noi de "
                              "livrat, verificati comanda la Crosspoint.\nNu s-a trimis nimic."))
        << told.toStdString();
    EXPECT_EQ(wmsResources(), QStringList());
    EXPECT_EQ(stored("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'SB-C4'"), "false");
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsTransmiteClick(); }).startsWith("Document deja trimis catre Crosspoint"));
    EXPECT_EQ(wmsResources(), QStringList());
}

TEST_F(StocBrowserTest, WmsAnuleazaAsksAndForgetsTheTransmissionAllOrNothing)
{
    doc("CmdWmsR", "SB-A1", "SBX");
    doc("CmdWmsR", "SB-A2", "SBX");
    doc("CmdWmsR", "SB-A3", "SBX");
    // SB-A1 and SB-A3 are recorded for the configured service and each has a scan row. SB-A2 is
    // recorded for another service.
    companySql(R"SQL(
        INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) VALUES
            ('2024-05-06', 'CmdWmsR', 'SB-A1', 'Crosspoint'), ('2024-05-06', 'CmdWmsR', 'SB-A2', 'DSV'),
            ('2024-05-06', 'CmdWmsR', 'SB-A3', 'Crosspoint');
        INSERT INTO doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant) VALUES
            ('2024-05-06', 'CmdWmsR', 'SB-A1', 'B1', 1), ('2024-05-06', 'CmdWmsR', 'SB-A3', 'B1', 1);
    )SQL");
    current("CmdWmsR", "SB-A2");
    // Cancelling is refused for a document recorded with another service.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsAnuleazaClick(); }), "Nu se poate anula transmiterea la DSV.");

    current("CmdWmsR", "SB-A1");
    w->ExpanderMenuStoc->setExpanded(true);
    // No answer is queued, so the question gets No: the record stays and the menu collapses.
    EXPECT_EQ(click([this] { w->TreeViewItemWmsAnuleazaClick(); }), ""); // answered No
    EXPECT_EQ(seam.confirmations(), QStringList{"Doriti sa anulati transmiterea?"});
    EXPECT_EQ(w->status(), "Stergerea transmiterii a fost anulata.");
    EXPECT_FALSE(w->ExpanderMenuStoc->isExpanded());
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-A1'"), "1");

    // With Yes, the record and its scans are both deleted.
    seam.answerConfirm(true);
    EXPECT_EQ(click([this] { w->TreeViewItemWmsAnuleazaClick(); }), "");
    EXPECT_EQ(w->status(), "Comanda de livrare a fost anulata in QIV.");
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-A1'"), "0");
    EXPECT_EQ(stored("select count(*) from doc_poz_marfa_tm where nr_doc = 'SB-A1'"), "0");

    // the scans cannot be deleted: the transmission stays too
    companySql(R"SQL(
        CREATE FUNCTION sb_refuza() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'scanari blocate'; END $$;
        CREATE TRIGGER sb_refuza BEFORE DELETE ON doc_poz_marfa_tm FOR EACH ROW EXECUTE FUNCTION sb_refuza();
    )SQL");
    current("CmdWmsR", "SB-A3");
    seam.answerConfirm(true);
    EXPECT_TRUE(click([this] { w->TreeViewItemWmsAnuleazaClick(); }).contains("scanari blocate"));
    companySql("DROP TRIGGER sb_refuza ON doc_poz_marfa_tm; DROP FUNCTION sb_refuza();");
    EXPECT_EQ(stored("select count(*) from doc_stoc_extern where nr_doc = 'SB-A3'"), "1");
    EXPECT_EQ(stored("select count(*) from doc_poz_marfa_tm where nr_doc = 'SB-A3'"), "1");
}

// Each of these refusals comes after the document was read again: the previous action's outcome
// must not stay in the status label beside it.
TEST_F(StocBrowserTest, RefusalsAfterARereadClearTheStatus)
{
    doc("BC", "SB-R1", "SBX");
    doc("CmdWmsR", "SB-R2", "SBX");
    doc("CmdWmsR", "SB-R3", "SBX");
    companySql(R"SQL(
        INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) VALUES
            ('2024-05-06', 'CmdWmsR', 'SB-R2', 'DSV'), ('2024-05-06', 'CmdWmsR', 'SB-R3', 'Alt WMS');
    )SQL");
    // The action is a member-function pointer, so each case calls a different menu item on the
    // same browser.
    const struct
    {
        const char *kind, *nr;
        void (TwDocsStoc::*action)();
        QString refusal;
    } cases[] = {
        {"BC", "SB-R1", &TwDocsStoc::TreeViewItemIncepeScanareClick,
         "Magazia sursa a documentului = SBX, este o magazie externalizata Crosspoint. La magaziile exernalizate"
         " nu se completeaza data_incepe_scanare."},
        {"CmdWmsR", "SB-R2", &TwDocsStoc::TreeViewItemWmsAnuleazaClick, "Nu se poate anula transmiterea la DSV."},
        {"CmdWmsR", "SB-R3", &TwDocsStoc::TreeViewItemWmsAnuleazaClick, "WMS necunoscut."},
    };
    for (const auto &c : cases) {
        current(c.kind, c.nr);
        // A status left by a previous action must be cleared by each refusal.
        w->setStatus(QStringLiteral("Printat"));
        const auto action = std::bind(c.action, w);
        EXPECT_EQ(click(action), c.refusal) << c.nr;
        EXPECT_EQ(w->status(), "") << c.nr;
        EXPECT_TRUE(seam.confirmations().isEmpty()) << c.nr;
    }
}

// ---------------------------------------------------------------- lines, links and editors

TEST_F(StocBrowserTest, AddedArticlesGetPriceZeroOnlyForSupplierPricedKinds)
{
    doc("NP", "SB-L1");
    doc("BT", "SB-L2");
    // The NP document gets price 0 on each added line. The BT document leaves price null, which
    // the query shows as '-'.
    for (const auto &[kind, nr, price] : {std::tuple{"NP", "SB-L1", "0"}, std::tuple{"BT", "SB-L2", "-"}}) {
        current(kind, nr);
        // Plays the article picker: three articles at 2 pieces each go into its selection, and OK
        // is clicked. UseDialogResult lets the dialog's own result stand.
        seam.onModal(QStringLiteral("mArticolCauta"), [](QDialog *) {
            data::MemTable *sel = mArticolCauta->dsSelected;
            for (const char *a : {"SB Surub", "SB Piulita", "SB Saiba"}) {
                sel->append();
                sel->fieldByName("articol").setValue(QString::fromLatin1(a));
                sel->fieldByName("cant").setValue(2);
                sel->fieldByName("proc_tva").setValue(19);
                sel->post();
            }
            mArticolCauta->ButtonOK->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        EXPECT_EQ(click([this] { w->Button4Click(); }), "");
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(" | ").toStdString();
        EXPECT_EQ(stored(QStringLiteral("select string_agg(articol || ':' || cant::float8 || ':' ||"
                                        " coalesce(pret::float8::text, '-'), ', ' order by scv) from doc_poz"
                                        " where nr_doc = '%1'")
                             .arg(QLatin1String(nr))),
                  QStringLiteral("SB Surub:2:%1, SB Piulita:2:%1, SB Saiba:2:%1").arg(QLatin1String(price)));
        EXPECT_EQ(dmQiv_stoc->dsDocPozStoc->recordCount(), 3);
        // The selection is emptied after the lines are added.
        EXPECT_EQ(mArticolCauta->dsSelected->recordCount(), 0);
    }
}

TEST_F(StocBrowserTest, SyncDocFindsOnlyDocumentsOfTheSearchedPeriod)
{
    // SB-Y0 is dated before the search date, so following the link to it must report "not found or
    // outside the period".
    doc("Cmd_F", "SB-Y0", "SBX", "'SB Furnizor'", "2024-04-20"); // before the search date
    doc("Cmd_F", "SB-Y1", "SBX");
    doc("CmdWmsR", "SB-Y2", "SBX");
    companySql(R"SQL(
        INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) VALUES
            ('2024-04-20', 'Cmd_F', 'SB-Y0', '2024-05-06', 'CmdWmsR', 'SB-Y2');
    )SQL");
    current("CmdWmsR", "SB-Y2");
    ASSERT_EQ(dmQiv_stoc->dsDocCreareSurse->recordCount(), 1);
    EXPECT_EQ(click([this] { w->ButtonSyncSurseClick(); }), "");
    EXPECT_EQ(seam.messages(), QStringList{"Document negasit sau nu se afla in perioada selectata."});

    // A second link makes SB-Y1 a source of SB-Y2. Following the destination link from SB-Y1 makes
    // SB-Y2 current with no message.
    companySql(R"SQL(
        INSERT INTO doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) VALUES
            ('2024-05-06', 'Cmd_F', 'SB-Y1', '2024-05-06', 'CmdWmsR', 'SB-Y2');
    )SQL");
    current("Cmd_F", "SB-Y1");
    ASSERT_EQ(dmQiv_stoc->dsDocCreareDest->recordCount(), 1);
    EXPECT_EQ(click([this] { w->ButtonSyncDestClick(); }), "");
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(dmQiv_stoc->dsDocStoc->fieldByName("nr_doc").asString(), "SB-Y2");
}

TEST_F(StocBrowserTest, HeaderEditorIconPressedTwiceLeavesTwoEditorsOnTheSameDocument)
{
    doc("CmdWmsR", "SB-E1", "SBX");
    current("CmdWmsR", "SB-E1");
    EXPECT_EQ(click([this] { w->ButtonStocCmdWmsRClick(); }), "");
    // Each press builds a new header editor and stores it in wDocCmdWmsR. Both must be shown on
    // the same document.
    TwDocCmdWmsR *first = wDocCmdWmsR;
    EXPECT_EQ(click([this] { w->ButtonStocCmdWmsRClick(); }), "");
    TwDocCmdWmsR *second = wDocCmdWmsR;
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->EditNrDoc->text(), "SB-E1");
    EXPECT_EQ(second->EditNrDoc->text(), "SB-E1");
    // The test owns both editors. It deletes them and clears the global, which would otherwise
    // point at a deleted window.
    delete first;
    delete second;
    wDocCmdWmsR = nullptr;
}

TEST_F(StocBrowserTest, GenerationsAndPriceCheckOnlyForTheirKinds)
{
    doc("NIR", "SB-G0");
    current("NIR", "SB-G0");
    // For a NIR document both generations report through a message instead of a failure, while the
    // price check refuses and names the kinds it serves.
    EXPECT_EQ(click([this] { w->Button5Click(); }), "");
    EXPECT_EQ(seam.messages(), QStringList{"Nu se genereaza \"CmdWmsR\" pentru NIR"});
    EXPECT_EQ(click([this] { w->ButtonGenDocClick(); }), "");
    EXPECT_EQ(seam.messages(), QStringList{"Nu se genereaza doc pentru NIR"});
    EXPECT_EQ(click([this] { w->ButtonVerificaPreturiClick(); }),
              "Verificarea de pret se face doar pentru documentele: FactFI, FactFE, AVZ_F, CmdWmsR");
    EXPECT_TRUE(seam.modals().isEmpty());

    // From a Cmd_F document, generating a CmdWmsR writes a doc_creare link, reports the new
    // number, and makes it the current destination link.
    doc("Cmd_F", "SB-G1", "SBX");
    line("Cmd_F", "SB-G1", "SB Surub", 4, 2);
    current("Cmd_F", "SB-G1");
    EXPECT_EQ(click([this] { w->Button5Click(); }), "");
    const QString nr = stored("select nr_doc from doc_creare where nr_doc_sursa = 'SB-G1' and tip_doc = 'CmdWmsR'");
    ASSERT_FALSE(nr.isEmpty());
    EXPECT_EQ(seam.messages(), QStringList{"S-a generat CmdWmsR nr. " + nr});
    EXPECT_EQ(dmQiv_stoc->dsDocCreareDest->fieldByName("nr_doc").asString(), nr);
    // The generated document is not SB- numbered, so the test deletes it itself.
    companySql(QStringLiteral("delete from doc where tip_doc = 'CmdWmsR' and nr_doc = '%1'").arg(nr));
}

TEST_F(StocBrowserTest, DialogsOpenOnTheCurrentDocument)
{
    // The three dialogs are built so each press finds its dialog.
    instances.make(wScadStocOf);
    instances.make(wGenDocDinDoc_CmdWmsR);
    instances.make(wDifTransferMarfa);
    doc("NIR", "SB-D1");
    line("NIR", "SB-D1", "SB Surub", 1, 1);
    current("NIR", "SB-D1");
    QStringList seen;
    // The scripted modal records the parameters the dialog was opened with and cancels it.
    seam.onModal("wScadStocOf", [&seen](QDialog *) {
        seen << wScadStocOf->pTipDoc + " " + wScadStocOf->pNrDoc + " " + wScadStocOf->pDataDoc.toString(Qt::ISODate) +
                    " " + wScadStocOf->pMagSursa;
        return int(ui::mrCancel);
    });
    EXPECT_EQ(click([this] { w->ButtonBtScadeStocOfClick(); }), "");
    EXPECT_EQ(seen, QStringList{"NIR SB-D1 2024-05-06 SB1"});

    // a supplier document from a warehouse order: the dialog's answers reach the generation
    doc("CmdWmsR", "SB-D2", "SBX");
    line("CmdWmsR", "SB-D2", "SB Surub", 3, 2);
    current("CmdWmsR", "SB-D2");
    // Records the number shown and the partner's default currency, then picks AVZ_F in Lei
    // numbered SB-D3 and confirms. The generated document must carry those answers.
    seam.onModal("wGenDocDinDoc_CmdWmsR", [&seen](QDialog *) {
        seen << wGenDocDinDoc_CmdWmsR->Edit1->text() + " " + wGenDocDinDoc_CmdWmsR->pMonedaDefaultLaPartener;
        wGenDocDinDoc_CmdWmsR->ComboBoxTipDoc->setCurrentText("AVZ_F");
        wGenDocDinDoc_CmdWmsR->ComboBoxMoneda->setCurrentText("Lei");
        wGenDocDinDoc_CmdWmsR->Edit1->setText("SB-D3");
        return int(ui::mrOk);
    });
    EXPECT_EQ(click([this] { w->ButtonGenDocClick(); }), "");
    // The dialog opened on SB-D2, and the partner's default currency (EUR in createReference) was
    // passed to it.
    EXPECT_EQ(seen.value(1), "SB-D2 EUR");
    EXPECT_EQ(stored("select tip_doc || ' ' || nr_doc || ' ' || moneda from doc_creare join doc using (data_doc, tip_doc,"
                     " nr_doc) where nr_doc_sursa = 'SB-D2'"),
              "AVZ_F SB-D3 Lei");
    EXPECT_EQ(dmQiv_stoc->dsDocCreareDest->fieldByName("nr_doc").asString(), "SB-D3");

    // the transfer differences of the supplier note against the order it was made from
    w->ButtonCautaClick();
    ASSERT_TRUE(dmQiv_stoc->dsDocStoc->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"AVZ_F", "SB-D3"}));
    seam.onModal("wDifTransferMarfa", [&seen](QDialog *) {
        seen << wDifTransferMarfa->paramTipDoc + " " + wDifTransferMarfa->paramNrDoc + " <- " +
                    wDifTransferMarfa->paramTipDocSursa + " " + wDifTransferMarfa->paramNrDocSursa;
        return int(ui::mrCancel);
    });
    // The differences button shows for the generated note, and its dialog receives the note and
    // the order it came from.
    EXPECT_TRUE(w->ButtonDifTrMarfa->isVisibleTo(w));
    EXPECT_EQ(click([this] { w->ButtonDifTrMarfaClick(); }), "");
    EXPECT_EQ(seen.value(2), "AVZ_F SB-D3 <- CmdWmsR SB-D2");
}

// ---------------------------------------------------------------- supplier documents' totals

TEST_F(StocBrowserTest, TypedSupplierTotalsSurviveLineChangesAndShowTheDifference)
{
    doc("FactFI", "SB-F1");
    doc("NIR", "SB-F2");
    line("FactFI", "SB-F1", "SB Surub", 10, 10); // 100 + 19 VAT
    line("NIR", "SB-F2", "SB Surub", 10, 10);
    // The typed totals of the FactFI invoice are 125, 105 and 20, against lines worth 100 plus 19
    // VAT.
    companySql("update doc set val_mon = 125, val_mon_marfa = 105, val_mon_tva = 20 where nr_doc = 'SB-F1'");
    // After a line of 1 × 5 is added, the invoice keeps its typed totals. The NIR follows its
    // lines: goods 100 + 5 = 105, VAT 19% of 105 = 19.95, total 124.95.
    line("FactFI", "SB-F1", "SB Piulita", 1, 5); // a line changes afterwards
    line("NIR", "SB-F2", "SB Piulita", 1, 5);
    EXPECT_EQ(stored("select val_mon || ' ' || val_mon_marfa || ' ' || val_mon_tva from doc where nr_doc = 'SB-F1'"),
              "125.00 105.00 20.00");
    EXPECT_EQ(stored("select val_mon || ' ' || val_mon_marfa from doc where nr_doc = 'SB-F2'"), "124.95 105.00");

    current("FactFI", "SB-F1");
    EXPECT_TRUE(w->GroupBoxFacturaFurnizor->isVisibleTo(w));
    // The shown difference is 125 − 124.95 = 0.05, where 124.95 is computed from the invoice's
    // lines just as for the NIR.
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocPozStocSum->fieldByName("dif_doc_sum").asFloat(), 0.05);
    // Separators are removed so the check does not depend on the locale's number format.
    EXPECT_EQ(w->findChild<QLineEdit *>("Edit_val_mon")->text().remove(u',').remove(u'.').left(3), "125");

    // untyped supplier documents follow their lines like any other
    doc("AVZ_F", "SB-F3");
    line("AVZ_F", "SB-F3", "SB Surub", 2, 10);
    // An AVZ_F document has no typed totals, so its goods value follows its one line: 2 × 10 =
    // 20.00.
    EXPECT_EQ(stored("select val_mon_marfa from doc where nr_doc = 'SB-F3'"), "20.00");
    current("NIR", "SB-F2");
    EXPECT_FALSE(w->GroupBoxFacturaFurnizor->isVisibleTo(w));
}

// ---------------------------------------------------------------- start-up and the second WMS form

TEST(StocBrowserStartUp, MadeBeforeItsDataModuleItBindsWhenShown)
{
    wqivtest::application("test_stocbrowser");
    wqivtest::Instances instances;
    wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
    // The global data module is set aside and nulled, so the browser is made before it, as at
    // start-up, and binds it only when shown.
    TdmQiv_stoc *saved = dmQiv_stoc;
    dmQiv_stoc = nullptr;
    instances.make(wDocsStoc); // the start-up order: the browser, then the data module
    instances.make(dmQiv_stoc);
    wDocsStoc->show();
    // Once shown, the grid is bound to the data module's header dataset and the module knows its
    // browser. The defaults are CmdWmsR, a date 30 days back, and the menu closed.
    EXPECT_EQ(wDocsStoc->LinkGridToDataSourcedsDocStoc->dataset(), dmQiv_stoc->dsDocStoc);
    EXPECT_EQ(dmQiv_stoc->browser(), wDocsStoc);
    EXPECT_EQ(wDocsStoc->ComboBoxTipDoc->currentText(), "CmdWmsR");
    EXPECT_EQ(wDocsStoc->DateEditCautaDocs->date(), QDate::currentDate().addDays(-30));
    EXPECT_FALSE(wDocsStoc->ExpanderMenuStoc->isExpanded());
    wDocsStoc->ButtonCautaClick();
    EXPECT_TRUE(dmQiv_stoc->dsDocStoc->active());
    // a new document takes its kind from the combo
    wDocsStoc->ComboBoxTipDoc->setCurrentText("NIR");
    // A new header row takes its kind from the combo's current text.
    dmQiv_stoc->dsDocStoc->append();
    EXPECT_EQ(dmQiv_stoc->dsDocStoc->fieldByName("tip_doc").asString(), "NIR");
    dmQiv_stoc->dsDocStoc->cancel();
    wDocsStoc->hide();
    instances.destroyAll();
    // The saved module is put back after the browser and the module made here are destroyed.
    dmQiv_stoc = saved;
}

TEST(FmxProcWms, CrossPostLivrarePreparesTheLoginRequestFromTheSingleConfigurationRow)
{
    wqivtest::application("test_stocbrowser");
    wqivtest::Instances instances;
    wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
    instances.make(fmxProcWMS);
    companySql("delete from config_crosspoint");
    // With no configuration row the call refuses. With exactly one row it prepares a POST to Login
    // and drops the base URL's trailing slash.
    EXPECT_EQ(failureOf([] { fmxProcWMS->CrossPostLivrare(); }), "config_crosspoint nu are articole");
    companySql("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms, cod_client_3pl)"
               " values ('Crosspoint', 'https://wms.example.invalid/CrosspointInterfaceREST/Interface.svc/', 'u', 'p',"
               " 'C')");
    EXPECT_EQ(failureOf([] { fmxProcWMS->CrossPostLivrare(); }), "");
    EXPECT_EQ(fmxProcWMS->baseUrl(), "https://wms.example.invalid/CrosspointInterfaceREST/Interface.svc");
    EXPECT_EQ(fmxProcWMS->method(), "POST");
    EXPECT_EQ(fmxProcWMS->resource(), "Login");
    // A second row brings back the same refusal as none, so exactly one row is required.
    companySql("insert into config_crosspoint (firma_wms, base_url) values ('Doi', 'x')");
    EXPECT_EQ(failureOf([] { fmxProcWMS->CrossPostLivrare(); }), "config_crosspoint nu are articole");
    companySql("delete from config_crosspoint");
}

} // namespace
