/*
 * Drives the client-documents browser form end to end against the test company database. Each test
 * seeds rows through the fixture's doc, line and made helpers, then presses the form's buttons or
 * calls their handlers directly. It then checks which dmQiv_cl lists are open, where their current
 * rows sit, grid row counts, the current tab and the notices shown. Dialogs raised through the
 * form's guarded actions are caught by a ui::ScriptedDialogs seam in scope, while guards called
 * directly throw ui::UserError and are read with userErrorOf. The form and the data module are
 * shared by every test, so each test relies on SetUp's reset and undoes or rereads what it changes
 * itself.
 */
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"

#include "platform/ui/Expander.h"
#include "platform/ui/Messages.h"

#include "BrowserTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace browsertest;

namespace {
// Registering during static initialisation puts the environment in place before RUN_ALL_TESTS
// builds the shared form and data module; gtest owns the object, and the pointer exists only so
// the call has somewhere to run.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Returns the message of the ui::UserError that f throws, or the marker "<no error>" when f
// returns normally, so one EXPECT_EQ checks both outcomes; any other exception leaves this
// function and fails the test.
QString userErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ui::UserError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A real mouse press on a tab of the tab bar, as the user clicks it.
void clickTab(QTabWidget *tabs, int index)
{
    // Sending press then release straight to the tab bar at the tab's centre goes through the
    // bar's own mouse handling, which the form tells apart from a setCurrentIndex call; sendEvent
    // delivers synchronously, so any switch and refresh are done when this returns.
    QTabBar *bar = tabs->tabBar();
    const QPointF pos = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, bar->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // The release carries NoButton as the held-buttons state because the left button is no longer
    // down once it is released.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, bar->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}
} // namespace

TEST_F(BrowserTest, CreationDefaultsAndEmptyGridsUntilTheFirstSearch)
{
    // Rows exist for all three kinds before FormCreate runs, so the empty grids checked later come
    // from the lists being closed, not from an empty database.
    doc(3, "Cmd_C", "B-C1");
    line(3, "Cmd_C", "B-C1");
    doc(3, "AVZ_C", "B-A1");
    line(3, "AVZ_C", "B-A1");
    doc(3, "FactCI", "B-F1");

    // Setting a status first makes the empty status checked below the work of FormCreate rather
    // than the starting value.
    w->setStatus(QStringLiteral("old outcome"));
    w->FormCreate();
    // The from-date defaults to 30 days back, while both e-mail dates default to today.
    EXPECT_EQ(w->DateEditCautaDocs->date(), agoDate(30));
    EXPECT_EQ(w->DateEditDataInceputEmail->date(), QDate::currentDate());
    EXPECT_EQ(w->DateEditDataSfEmail->date(), QDate::currentDate());
    EXPECT_EQ(w->status(), QString());
    EXPECT_FALSE(w->ExpanderMenuDoc->isExpanded());
    EXPECT_FALSE(w->ExpanderMenuAvz->isExpanded());
    EXPECT_FALSE(w->ExpanderMenuFactCI->isExpanded());
    EXPECT_EQ(w->TabControl1->currentIndex(), 0);

    // The seam is created before show so that anything FormShow reports lands in its lists instead
    // of in a modal dialog.
    ui::ScriptedDialogs seam;
    w->show(); // FormShow: the details open, the masters do not
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();
    // Showing opens these two detail lists but none of the three masters, and all thirteen grids
    // checked below start with no rows.
    EXPECT_TRUE(dmQiv_cl->dsCmdRefAvzFact->active());
    EXPECT_TRUE(dmQiv_cl->dsAwbAvzC->active());
    for (data::Query *m : {dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocClientiFactCI})
        EXPECT_FALSE(m->active()) << m->objectName().toStdString();
    for (QTableView *g : {w->Grid1, w->Grid2, w->Grid3, w->Grid4, w->Grid5, w->Grid6, w->Grid7, w->Grid8, w->Grid9,
                          w->Grid10, w->Grid11, w->Grid12, w->Grid13})
        EXPECT_EQ(g->model()->rowCount(), 0) << g->objectName().toStdString();

    // "Cauta" on delivery notes opens that master and its lines only
    w->Button2Cauta->click();
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->active());
    EXPECT_TRUE(dmQiv_cl->dsDocPozClientiAvzC->active());
    EXPECT_FALSE(dmQiv_cl->dsDocClientiCmdC->active());
    EXPECT_FALSE(dmQiv_cl->dsDocPozClientiCmdC->active());
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->active());
    EXPECT_FALSE(dmQiv_cl->dsDocPozClientiFactCI->active());
    EXPECT_TRUE(numbers(dmQiv_cl->dsDocClientiAvzC).contains("B-A1"));
    // Grid7 mirrors the note master row for row, while Grid3 stays empty even though the notes are
    // open.
    EXPECT_EQ(w->Grid7->model()->rowCount(), dmQiv_cl->dsDocClientiAvzC->recordCount());
    EXPECT_EQ(w->Grid3->model()->rowCount(), 0);
    // Moving the note master to B-A1 makes its lines list follow: the single line inserted for
    // B-A1 gives one line and one row in Grid6.
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("B-A1")));
    EXPECT_EQ(dmQiv_cl->dsDocPozClientiAvzC->recordCount(), 1);
    EXPECT_EQ(w->Grid6->model()->rowCount(), 1);

    // on orders the lines come with the master
    w->Button1Cauta->click();
    // The orders search opens the order master and its lines together and still leaves the invoice
    // master closed.
    EXPECT_TRUE(dmQiv_cl->dsDocClientiCmdC->active());
    EXPECT_TRUE(dmQiv_cl->dsDocPozClientiCmdC->active());
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->active());
    w->hide();
}

TEST_F(BrowserTest, GridsShowTheirColumnsAndHeaders)
{
    // A note row gives the notes search data, so the grid model is bound to a live list.
    doc(2, "AVZ_C", "B-A1");
    w->FormShow();
    w->Button2CautaClick();
    auto *m = w->LinkGridToDataSourcebsDocClientiAvzC;
    // The column count and the first five header texts are pinned exactly, so adding, removing or
    // reordering a column in the notes grid breaks this check.
    EXPECT_EQ(m->columnCount(), 47);
    const QStringList expected{"dataDoc", "nrDoc", "facturat", "magazie", "dtStoc"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m->headerData(i, Qt::Horizontal).toString(), expected[i]);
    // every column names a field the list really has
    for (auto *link : {w->LinkGridToDataSourcebsDocClientiAvzC, w->LinkGridToDataSourcebsDocPozClientiAvzC,
                       w->LinkGridToDataSourceBindSourceDB4, w->LinkGridToDataSourceBindSourceDB5})
        for (const auto &col : link->columns())
            EXPECT_TRUE(link->dataset()->findField(col.field))
                << link->objectName().toStdString() << ": " << col.field.toStdString();
    // The order and invoice lists are searched here so their datasets are open when their grids'
    // columns are checked against the fields.
    w->Button1CautaClick();
    w->Button3CautaClick();
    for (auto *link : {w->LinkGridToDataSourcebsDocClientiCmdC, w->LinkGridToDataSourcebsDocPozClientiCmdC,
                       w->LinkGridToDataSourceBindSourceDB3, w->LinkGridToDataSourcebsDocClientiFactCI,
                       w->LinkGridToDataSourcebsDocPozClientiFactCI, w->LinkGridToDataSourceBindSourceDB6,
                       w->LinkGridToDataSourceBindSourceDB7})
        for (const auto &col : link->columns())
            EXPECT_TRUE(link->dataset()->findField(col.field))
                << link->objectName().toStdString() << ": " << col.field.toStdString();
    // read-only columns refuse edits in the grid
    const int partener = [&] {
        // Finds the position of the order grid's "partener" column by field name and returns -1 if
        // no column is bound to it; the assertion below then stops before index(0, -1) is built.
        const auto cols = w->LinkGridToDataSourcebsDocClientiCmdC->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field == "partener")
                return i;
        return -1;
    }();
    ASSERT_GE(partener, 0);
    // The order is inserted after the first orders search, so the search must run again to bring
    // it into the grid and give row 0 to test.
    doc(1, "Cmd_C", "B-C1");
    w->Button1CautaClick();
    ASSERT_GT(w->LinkGridToDataSourcebsDocClientiCmdC->rowCount(), 0);
    // Row 0's partener cell must lack the editable flag while the cell in column 1 keeps it, so
    // read-only is marked per column and not for the whole grid.
    EXPECT_FALSE(w->LinkGridToDataSourcebsDocClientiCmdC->flags(w->LinkGridToDataSourcebsDocClientiCmdC->index(0, partener)) &
                 Qt::ItemIsEditable);
    EXPECT_TRUE(w->LinkGridToDataSourcebsDocClientiCmdC->flags(w->LinkGridToDataSourcebsDocClientiCmdC->index(0, 1)) &
                Qt::ItemIsEditable);
}

TEST_F(BrowserTest, SecondSearchRerunsWithTheNewDateAndTheDateAloneRerunsNothing)
{
    // B-F5 is 5 days old and B-F20 is 20 days old, so a from-date 10 days back splits them and one
    // 30 days back takes both.
    doc(5, "FactCI", "B-F5");
    line(5, "FactCI", "B-F5");
    doc(20, "FactCI", "B-F20");
    line(20, "FactCI", "B-F20");
    w->FormShow();

    w->DateEditCautaDocs->setDate(agoDate(10));
    w->Button3CautaClick();
    QStringList nrs = numbers(dmQiv_cl->dsDocClientiFactCI);
    EXPECT_TRUE(nrs.contains("B-F5"));
    EXPECT_FALSE(nrs.contains("B-F20"));

    w->DateEditCautaDocs->setDate(agoDate(30));
    EXPECT_FALSE(numbers(dmQiv_cl->dsDocClientiFactCI).contains("B-F20")); // changing the date runs nothing
    w->Button3CautaClick();
    nrs = numbers(dmQiv_cl->dsDocClientiFactCI);
    EXPECT_TRUE(nrs.contains("B-F5"));
    EXPECT_TRUE(nrs.contains("B-F20"));
    EXPECT_LT(nrs.indexOf("B-F5"), nrs.indexOf("B-F20")); // newest first
    // Grid11 shows the invoice master, so its row count equals the number of invoice numbers
    // listed.
    EXPECT_EQ(w->Grid11->model()->rowCount(), nrs.size());

    // a from-date after every document: empty master, empty lines
    w->DateEditCautaDocs->setDate(QDate::currentDate().addDays(1000));
    w->Button3CautaClick();
    // The lists are open but empty, not closed: the search still runs, it just finds no rows.
    EXPECT_TRUE(dmQiv_cl->dsDocClientiFactCI->isEmpty());
    EXPECT_TRUE(dmQiv_cl->dsDocPozClientiFactCI->isEmpty());
    EXPECT_EQ(w->Grid11->model()->rowCount(), 0);
    EXPECT_EQ(w->Grid10->model()->rowCount(), 0);
}

TEST_F(BrowserTest, TabClickFromTheUserRefreshesButSettingTheIndexFromCodeDoesNot)
{
    ui::ScriptedDialogs seam;
    w->show();
    // The document is inserted after show, so only the search below brings B-A1 in; B-A2 then
    // exists only in the database until something rereads the list.
    doc(2, "AVZ_C", "B-A1");
    w->Button2CautaClick();
    doc(1, "AVZ_C", "B-A2"); // arrives after the search

    // Switching tabs from code, as these setCurrentIndex calls do, must not reread the notes list,
    // so B-A2 stays absent.
    w->TabControl1->setCurrentIndex(TwDocsClienti::tabAvize);
    EXPECT_FALSE(numbers(dmQiv_cl->dsDocClientiAvzC).contains("B-A2"));
    // Leaving the notes tab first makes the click below a real change of tab, not a click on the
    // tab that is already current.
    w->TabControl1->setCurrentIndex(TwDocsClienti::tabComenzi);
    clickTab(w->TabControl1, TwDocsClienti::tabAvize);
    EXPECT_EQ(w->TabControl1->currentIndex(), int(TwDocsClienti::tabAvize));
    // Only the user's click reran the notes search, which now picks up B-A2.
    EXPECT_TRUE(numbers(dmQiv_cl->dsDocClientiAvzC).contains("B-A2"));

    // a tab whose master was never searched stays empty
    clickTab(w->TabControl1, TwDocsClienti::tabFacturi);
    // The invoice master was never searched, so clicking its tab leaves it closed and its grid
    // empty.
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->active());
    EXPECT_EQ(w->Grid11->model()->rowCount(), 0);

    // "Facturi Externe" answers every click with the same notice
    clickTab(w->TabControl1, TwDocsClienti::tabFacturiExterne);
    // Each of the two clicks must produce its own notice, so the second click on the same tab is
    // not swallowed.
    clickTab(w->TabControl1, TwDocsClienti::tabFacturiExterne);
    EXPECT_EQ(seam.messages(), (QStringList{"Functie in curs de implementare.", "Functie in curs de implementare."}));
    w->hide();
}

TEST_F(BrowserTest, ReportCombosAreFilledOnceAndAnEmptyKindIsAskedAgain)
{
    // The report table is emptied and refilled so the combos depend only on these rows; for Cmd_C,
    // one row is discontinued and one has no service name.
    sql(R"sql(
        delete from raport_tipizate;
        insert into raport_tipizate (tipizat, r_java_service, da_nu_valuta, discontinued) values
            ('Cmd_C', 'rptB', false, false), ('Cmd_C', 'rptA', false, false),
            ('Cmd_C', 'rptRetras', false, true), ('Cmd_C', null, false, false),
            ('AVZ_C', 'rptAvz', false, false), ('FactCI', 'rptFactLei', false, false),
            ('FactCI', 'rptFactVal', true, false), ('DeclConf', 'rptDC', false, false);
    )sql");
    // Clearing every ComboBoxRaportPrint combo makes the contents checked below come from this
    // FormShow and not from an earlier test's showing.
    for (QComboBox *cb : w->findChildren<QComboBox *>(QRegularExpression("^ComboBoxRaportPrint")))
        cb->clear();
    w->FormShow();
    auto items = [](QComboBox *cb) {
        QStringList out;
        for (int i = 0; i < cb->count(); ++i)
            out << cb->itemText(i);
        return out;
    };
    // Of the four Cmd_C rows only rptA and rptB come through, sorted, with the discontinued and
    // null entries dropped, and the first item is selected.
    EXPECT_EQ(items(w->ComboBoxRaportPrintCmdC), (QStringList{"rptA", "rptB"}));
    EXPECT_EQ(w->ComboBoxRaportPrintCmdC->currentIndex(), 0);
    // With no currency report for Cmd_C, the currency combo is empty with index -1, and that empty
    // state is what makes the next showing ask again.
    EXPECT_EQ(w->ComboBoxRaportPrintCmdCValuta->count(), 0);
    EXPECT_EQ(w->ComboBoxRaportPrintCmdCValuta->currentIndex(), -1);
    EXPECT_EQ(items(w->ComboBoxRaportPrintAvzC), QStringList{"rptAvz"});
    EXPECT_EQ(items(w->ComboBoxRaportPrintFactCIValuta), QStringList{"rptFactVal"});
    // DeclConf reports are held in the form's own dsRapTipizatDeclConf rather than in a combo, and
    // dsRaportTipizate is not left open after the showing.
    EXPECT_EQ(w->dsRapTipizatDeclConf->recordCount(), 1);
    EXPECT_FALSE(w->dsRaportTipizate->active());

    // rpt0Nou would sort ahead of rptA, so if it is missing from the orders combo after the second
    // showing, the filled combo was not reread; sorting cannot explain it.
    sql(R"sql(
        insert into raport_tipizate (tipizat, r_java_service, da_nu_valuta) values
            ('Cmd_C', 'rptValuta', true), ('Cmd_C', 'rpt0Nou', false), ('DeclConf', 'rptDC2', false);
    )sql");
    w->FormShow();
    EXPECT_EQ(items(w->ComboBoxRaportPrintCmdCValuta), QStringList{"rptValuta"}); // asked again
    EXPECT_EQ(w->ComboBoxRaportPrintCmdCValuta->currentIndex(), 0);
    EXPECT_EQ(items(w->ComboBoxRaportPrintCmdC), (QStringList{"rptA", "rptB"})); // never re-read
    EXPECT_EQ(w->dsRapTipizatDeclConf->recordCount(), 2); // re-read at every showing
}

TEST_F(BrowserTest, ReportCombosFollowTheCurrencyOfTheCurrentDocument)
{
    // The two orders differ only in currency: B-LEI is in Lei, and B-EUR is in EUR and one day
    // newer.
    doc(2, "Cmd_C", "B-LEI", "Lei");
    doc(1, "Cmd_C", "B-EUR", "EUR");
    w->FormShow();
    EXPECT_TRUE(w->ComboBoxRaportPrintCmdC->isHidden()); // no row yet
    EXPECT_TRUE(w->ComboBoxRaportPrintCmdCValuta->isHidden());
    w->Button1CautaClick();
    auto *ds = dmQiv_cl->dsDocClientiCmdC;
    // Only the current row moves here, with no new search, yet the visible combo switches, so the
    // form follows row changes of the order list.
    ASSERT_TRUE(ds->locate(QStringLiteral("nr_doc"), QStringLiteral("B-LEI")));
    EXPECT_FALSE(w->ComboBoxRaportPrintCmdC->isHidden());
    EXPECT_TRUE(w->ComboBoxRaportPrintCmdCValuta->isHidden());
    ASSERT_TRUE(ds->locate(QStringLiteral("nr_doc"), QStringLiteral("B-EUR")));
    EXPECT_TRUE(w->ComboBoxRaportPrintCmdC->isHidden());
    EXPECT_FALSE(w->ComboBoxRaportPrintCmdCValuta->isHidden());
}

// The five "Sync Doc" buttons: which kinds each one follows, found or not, into a closed list
// (opened with the current from-date) or an open one (refreshed with its own from-date).
TEST_F(BrowserTest, SyncDoc)
{
    // order B-C1 -> note B-A1 -> invoice B-F1; the note also made a receipt note (not followed);
    // an invoice B-F2 storno of B-F1 (an invoice source: not followed from invoices)
    doc(3, "Cmd_C", "B-C1");
    line(3, "Cmd_C", "B-C1");
    doc(3, "AVZ_C", "B-A1");
    line(3, "AVZ_C", "B-A1");
    doc(2, "FactCI", "B-F1");
    line(2, "FactCI", "B-F1");
    doc(1, "FactCI", "B-F2");
    doc(1, "NIR", "B-N1");
    // Each made() row links a source key to a target key (date, kind and number), using the same
    // days the documents were inserted with.
    made(3, "Cmd_C", "B-C1", 3, "AVZ_C", "B-A1");
    made(3, "AVZ_C", "B-A1", 2, "FactCI", "B-F1");
    made(3, "AVZ_C", "B-A1", 1, "NIR", "B-N1");
    made(2, "FactCI", "B-F1", 1, "FactCI", "B-F2");
    // Three documents are also recorded for the external stock firm B-WMS, which the WMS cases
    // read through dsDocStocExtern.
    sql(QStringLiteral("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) values"
                       " (%1, 'AVZ_C', 'B-A1', 'B-WMS'), (%2, 'FactCI', 'B-F1', 'B-WMS'),"
                       " (%3, 'Cmd_C', 'B-C1', 'B-WMS')")
            .arg(ago(3), ago(2), ago(3)));

    auto *cmd = dmQiv_cl->dsDocClientiCmdC;
    auto *avz = dmQiv_cl->dsDocClientiAvzC;
    auto *fact = dmQiv_cl->dsDocClientiFactCI;
    // This is the one notice text every not-found case expects; cases that find their target
    // expect no notice at all.
    const QString notFound = QStringLiteral("Document negasit sau nu se afla in perioada selectata.");

    // Each of these reruns one master search with the current from-date and then locates the
    // source row; a failing ASSERT inside a lambda only ends that lambda.
    auto atOrder = [&] { // source: the order's linked documents, at the row of kind
        w->Button1CautaClick();
        ASSERT_TRUE(cmd->locate(QStringLiteral("nr_doc"), QStringLiteral("B-C1")));
    };
    auto atNote = [&] {
        w->Button2CautaClick();
        ASSERT_TRUE(avz->locate(QStringLiteral("nr_doc"), QStringLiteral("B-A1")));
    };
    auto atInvoice = [&](const char *nr) {
        w->Button3CautaClick();
        ASSERT_TRUE(fact->locate(QStringLiteral("nr_doc"), QString::fromLatin1(nr)));
    };
    // The WMS and e-mail lists are opened directly with their parameters set, since the form never
    // searches them here; the e-mail list spans the last 30 days up to today.
    auto wms = [&] {
        dmQiv_cl->dsDocStocExtern->setParam(QStringLiteral("pDataDoc"), agoDate(30));
        dmQiv_cl->dsDocStocExtern->open();
    };
    auto emails = [&] {
        dmQiv_cl->dsEmailFacturi->setParam(QStringLiteral("pDataIncep"), agoDate(30));
        dmQiv_cl->dsEmailFacturi->setParam(QStringLiteral("pDataSf"), QDate::currentDate());
        dmQiv_cl->dsEmailFacturi->open();
    };
    // Locates a row by kind and number together in a source list whose field names differ per
    // list, and fails with the list's name if the row is missing.
    auto rowOf = [](data::Dataset *src, const char *kindField, const char *kind, const char *nrField, const char *nr) {
        ASSERT_TRUE(src->locate(QStringList{QString::fromLatin1(kindField), QString::fromLatin1(nrField)},
                                QVariantList{QString::fromLatin1(kind), QString::fromLatin1(nr)}))
            << src->objectName().toStdString() << " has no " << kind << " " << nr;
    };

    // One case per button and route: prepare sets the source row, press clicks the button, and the
    // remaining fields say what must follow.
    struct Case
    {
        const char *name;
        std::function<void()> prepare; // positions the source row; may open the target
        std::function<void()> press;
        data::Query *target;           // null: nothing happens
        int tab;                       // expected current tab afterwards
        QString message;               // expected notice, empty for none
        const char *current;           // expected current document of the target
        QDate targetFrom;              // expected pDataDoc of the target
    };
    // Targets are expected on tab 0 for orders, 1 for notes and 2 for invoices, the values given
    // as tab below.
    const std::vector<Case> cases{
        {"order -> note (closed target takes the from-date)",
         [&] { atOrder(); rowOf(dmQiv_cl->dsCmdRefAvzFact, "tip_doc", "AVZ_C", "nr_doc", "B-A1"); },
         [&] { w->ButtonCmdDocAsocSyncClick(); }, avz, 1, {}, "B-A1", agoDate(30)},
        {"order -> invoice",
         [&] { atOrder(); rowOf(dmQiv_cl->dsCmdRefAvzFact, "tip_doc", "AVZ_C", "nr_doc", "B-A1");
               // A direct order-to-invoice link is added only for this case, and the linked list
               // is refreshed so it shows; the loop removes such links again before every case.
               sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc,"
                                  " tip_doc, nr_doc) values (%1, 'Cmd_C', 'B-C1', %2, 'FactCI', 'B-F1')")
                       .arg(ago(3), ago(2)));
               dmQiv_cl->dsCmdRefAvzFact->refresh();
               rowOf(dmQiv_cl->dsCmdRefAvzFact, "tip_doc", "FactCI", "nr_doc", "B-F1"); },
         [&] { w->ButtonCmdDocAsocSyncClick(); }, fact, 2, {}, "B-F1", agoDate(30)},
        {"order -> note, open target keeps its own from-date: not found",
         [&] { w->DateEditCautaDocs->setDate(agoDate(1)); w->Button2CautaClick();
               // The notes list was just opened with a 1-day from-date, which excludes B-A1 at 3
               // days. The date edit returns to 30 days only for the order search, so the sync
               // must refresh the open notes list with its own 1-day date and miss B-A1.
               w->DateEditCautaDocs->setDate(agoDate(30));
               atOrder(); rowOf(dmQiv_cl->dsCmdRefAvzFact, "tip_doc", "AVZ_C", "nr_doc", "B-A1"); },
         [&] { w->ButtonCmdDocAsocSyncClick(); }, avz, 0, notFound, nullptr, agoDate(1)},
        {"order -> note, closed target with a later from-date: not found",
         [&] { w->DateEditCautaDocs->setDate(agoDate(30)); atOrder();
               // The date edit moves to 1 day only after the order row is found, so the sync opens
               // the closed notes list with that later date and misses B-A1.
               rowOf(dmQiv_cl->dsCmdRefAvzFact, "tip_doc", "AVZ_C", "nr_doc", "B-A1");
               w->DateEditCautaDocs->setDate(agoDate(1)); },
         [&] { w->ButtonCmdDocAsocSyncClick(); }, avz, 0, notFound, nullptr, agoDate(1)},
        {"note -> invoice",
         [&] { atNote(); rowOf(dmQiv_cl->dsDocAsocAvzC, "tip_doc_asoc", "FactCI", "nr_doc_asoc", "B-F1"); },
         [&] { w->Button13Click(); }, fact, 2, {}, "B-F1", agoDate(30)},
        {"note -> order",
         [&] { atNote(); rowOf(dmQiv_cl->dsDocAsocAvzC, "tip_doc_asoc", "Cmd_C", "nr_doc_asoc", "B-C1"); },
         [&] { w->Button13Click(); }, cmd, 0, {}, "B-C1", agoDate(30)},
        {"note -> receipt note: not followed",
         [&] { atNote(); rowOf(dmQiv_cl->dsDocAsocAvzC, "tip_doc_asoc", "NIR", "nr_doc_asoc", "B-N1"); },
         [&] { w->Button13Click(); }, nullptr, 1, {}, nullptr, {}},
        {"invoice -> note",
         [&] { atInvoice("B-F1"); rowOf(dmQiv_cl->dsDocAsocFactCI, "tip_doc_sursa", "AVZ_C", "nr_doc_sursa", "B-A1"); },
         [&] { w->Button14Click(); }, avz, 1, {}, "B-A1", agoDate(30)},
        {"invoice -> invoice: not followed",
         [&] { atInvoice("B-F2");
               // B-F2 was made from B-F1, so B-F2's linked list shows an invoice source, which the
               // invoice button does not follow.
               rowOf(dmQiv_cl->dsDocAsocFactCI, "tip_doc_sursa", "FactCI", "nr_doc_sursa", "B-F1"); },
         [&] { w->Button14Click(); }, nullptr, 2, {}, nullptr, {}},
        {"invoice without linked documents: nothing",
         [&] { atInvoice("B-F1"); sql("delete from doc_creare where nr_doc = 'B-F1'");
               // Deleting the links that target B-F1 and rereading leaves B-F1 with no linked
               // documents; the loop puts the note-to-invoice link back before the next case.
               dmQiv_cl->dsDocAsocFactCI->refresh(); ASSERT_TRUE(dmQiv_cl->dsDocAsocFactCI->isEmpty()); },
         [&] { w->Button14Click(); }, nullptr, 2, {}, nullptr, {}},
        {"WMS -> invoice", [&] { wms(); rowOf(dmQiv_cl->dsDocStocExtern, "tip_doc", "FactCI", "nr_doc", "B-F1"); },
         [&] { w->Button19Click(); }, fact, 2, {}, "B-F1", agoDate(30)},
        {"WMS -> note", [&] { wms(); rowOf(dmQiv_cl->dsDocStocExtern, "tip_doc", "AVZ_C", "nr_doc", "B-A1"); },
         [&] { w->Button19Click(); }, avz, 1, {}, "B-A1", agoDate(30)},
        {"WMS -> order: not followed",
         [&] { wms(); rowOf(dmQiv_cl->dsDocStocExtern, "tip_doc", "Cmd_C", "nr_doc", "B-C1"); },
         [&] { w->Button19Click(); }, nullptr, 0, {}, nullptr, {}},
        {"WMS list never searched: nothing", [] {}, [&] { w->Button19Click(); }, nullptr, 0, {}, nullptr, {}},
        {"e-mail -> invoice", [&] { emails(); rowOf(dmQiv_cl->dsEmailFacturi, "tip_doc", "FactCI", "nr_doc", "B-F2"); },
         [&] { w->Button20Click(); }, fact, 2, {}, "B-F2", agoDate(30)},
        {"e-mail -> deleted invoice: not found",
         [&] { emails(); rowOf(dmQiv_cl->dsEmailFacturi, "tip_doc", "FactCI", "nr_doc", "B-F2");
               // The number changes after the e-mail row is located, so the list still shows B-F2
               // while no such invoice exists; the loop renames it back before the next case.
               sql("update doc set nr_doc = 'B-F2x' where nr_doc = 'B-F2'"); },
         [&] { w->Button20Click(); }, fact, 0, notFound, nullptr, agoDate(30)},
    };

    // FormShow runs once for all cases; each case then resets the lists and shared rows itself.
    w->FormShow();
    for (const Case &c : cases) {
        // Every dmQiv_cl query except the listed detail lists is closed, so each target starts
        // closed unless the case itself opens it.
        SCOPED_TRACE(c.name);
        // the shared list state of the case starts fresh
        for (data::Query *q : dmQiv_cl->findChildren<data::Query *>())
            if (q != dmQiv_cl->dsCmdRefAvzFact && q != dmQiv_cl->dsDocAsocAvzC && q != dmQiv_cl->dsDocAsocFactCI &&
                q != dmQiv_cl->dsAwbAvzC && q != dmQiv_cl->dsAwbFactCI && q != dmQiv_cl->dsBcAsocScadStocOfAvzC &&
                q != dmQiv_cl->dsBcAsocScadStocOfFactCI)
                q->close();
        // These three statements undo the row changes made by other cases: the renamed B-F2, the
        // links deleted for B-F1 (reinserted, skipping any that still exist), and the
        // order-to-invoice link added by the order -> invoice case.
        sql("update doc set nr_doc = 'B-F2' where nr_doc = 'B-F2x'");
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values (%1, 'AVZ_C', 'B-A1', %2, 'FactCI', 'B-F1'),"
                           " (%2, 'FactCI', 'B-F1', %3, 'FactCI', 'B-F2') on conflict do nothing")
                .arg(ago(3), ago(2), ago(1)));
        sql("delete from doc_creare where tip_doc_sursa = 'Cmd_C' and tip_doc = 'FactCI' and nr_doc like 'B-%'");
        // The from-date is reset to 30 days before prepare runs; closed targets are expected to
        // carry this value as pDataDoc unless the case changes it.
        w->DateEditCautaDocs->setDate(agoDate(30));
        c.prepare();
        // A failing ASSERT inside prepare only leaves the lambda, so the fatal failure is checked
        // here to stop the whole test.
        if (HasFatalFailure())
            return;
        // The e-mail invoices tab is none of the targets' tabs 0, 1 or 2, so landing on any of
        // them shows as a change.
        const int tabBefore = TwDocsClienti::tabEmailFacturi; // any switch shows
        w->TabControl1->setCurrentIndex(tabBefore);
        // Read before the press and used only to label a pDataDoc mismatch.
        const bool targetWasOpen = c.target && c.target->active();
        ui::ScriptedDialogs seam;
        c.press();
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();
        // A case expecting no notice fails on any notice at all, including a stray not-found one.
        if (c.message.isEmpty())
            EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join('\n').toStdString();
        else
            EXPECT_EQ(seam.messages(), QStringList{c.message});
        if (!c.target) { // nothing happened
            EXPECT_EQ(w->TabControl1->currentIndex(), tabBefore);
            continue;
        }
        EXPECT_TRUE(c.target->active());
        // The target's pDataDoc shows which date it was opened or refreshed with: the date edit's
        // for a closed target, its own earlier date for an open one.
        EXPECT_EQ(c.target->param(QStringLiteral("pDataDoc")).toDate(), c.targetFrom)
            << (targetWasOpen ? "open target" : "closed target");
        // When the document is found, the right tab is current and the target sits on that number;
        // a not-found case leaves the tab where it was set.
        if (c.current) {
            EXPECT_EQ(w->TabControl1->currentIndex(), c.tab);
            EXPECT_TRUE(at(c.target, QString::fromLatin1(c.current)));
        } else {
            EXPECT_EQ(w->TabControl1->currentIndex(), tabBefore); // stays on its tab
        }
    }
}

TEST_F(BrowserTest, SyncDocMatchesTheWholeKeyExactly)
{
    // decoys listed before the linked note B-A1 (day 4): a longer number beginning with it, the
    // number in other letter case (a kind never has one number twice, on any day)
    doc(3, "Cmd_C", "B-C1");
    // B-A1, B-A10 and b-a1 share day 4, so only the number's exact text, letter case included,
    // tells the linked note from the decoys.
    doc(4, "AVZ_C", "B-A1");
    doc(4, "AVZ_C", "B-A10");
    doc(4, "AVZ_C", "b-a1");
    made(3, "Cmd_C", "B-C1", 4, "AVZ_C", "B-A1");
    w->FormShow();
    // The notes list is searched first, so the sync works on an open list that already holds all
    // three notes.
    w->Button2CautaClick();
    w->Button1CautaClick();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->locate(QStringLiteral("nr_doc"), QStringLiteral("B-C1")));
    // There is exactly one linked row, so the sync has a single note to follow.
    ASSERT_EQ(dmQiv_cl->dsCmdRefAvzFact->recordCount(), 1);
    ui::ScriptedDialogs seam;
    w->ButtonCmdDocAsocSyncClick();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(w->TabControl1->currentIndex(), 1);
    EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->fieldByName("nr_doc").asString(), "B-A1");
    // The date check also confirms that the located row is the 4-day note the link names.
    EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_doc").asDate(), agoDate(4));
}

TEST_F(BrowserTest, FilterGuardAndDialog)
{
    // Before any search, each filter button refuses with this text, which has no trailing period,
    // unlike the export refusal.
    EXPECT_EQ(userErrorOf([&] { w->ButtonCmdFilterClick(); }), "Apasati butonul \"Cauta\"");
    EXPECT_EQ(userErrorOf([&] { w->ButtonAvzFilterClick(); }), "Apasati butonul \"Cauta\"");
    EXPECT_EQ(userErrorOf([&] { w->ButtonFactFilterClick(); }), "Apasati butonul \"Cauta\"");
    // mFilterDs may not exist yet; a null pointer counts as not shown.
    EXPECT_TRUE(!mFilterDs || !mFilterDs->isVisible());

    doc(2, "AVZ_C", "B-A1");
    doc(2, "AVZ_C", "B-A2");
    w->Button2CautaClick();
    // After the notes search the filter opens instead of refusing, wired to the notes button, grid
    // model and label, whose text starts as "No filtering...".
    EXPECT_EQ(userErrorOf([&] { w->ButtonAvzFilterClick(); }), "<no error>");
    ASSERT_TRUE(mFilterDs);
    EXPECT_TRUE(mFilterDs->isVisible());
    EXPECT_EQ(mFilterDs->windowTitle(), "Filtru - Avize");
    EXPECT_EQ(mFilterDs->b, w->ButtonAvzFilter);
    EXPECT_EQ(mFilterDs->lk, w->LinkGridToDataSourcebsDocClientiAvzC);
    EXPECT_EQ(mFilterDs->LabelFilter, w->LabelFilterFAvz);
    EXPECT_EQ(w->LabelFilterFAvz->text(), "No filtering...");
    mFilterDs->hide();
}

TEST_F(BrowserTest, ExportRefusesBeforeASearchThenTakesTheTabsList)
{
    ui::ScriptedDialogs seam;
    // The three masters are closed explicitly so the export guard sees unsearched lists, whatever
    // state the shared module was in.
    for (auto *ds : {dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocClientiAvzC})
        ds->close();
    // not searched: refused before the dialog asks for a file
    w->ButtonExportGridFacturi->click();
    // Clicking the button runs the handler guarded, so its refusal, with a trailing period, lands
    // in the seam's errors instead of escaping as an exception.
    EXPECT_EQ(seam.errors(), QStringList{"Apasati butonul \"Cauta\"."});
    EXPECT_TRUE(!wExportDataSet || !wExportDataSet->isVisible());
    // Opened masters are enough for the export guard; no search is needed.
    for (auto *ds : {dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocClientiAvzC})
        ds->open();

    // The handlers are called directly here, and each reuses the one wExportDataSet form, swapping
    // in its master list and file name.
    w->ButtonExportGridFacturiClick();
    ASSERT_TRUE(wExportDataSet);
    EXPECT_TRUE(wExportDataSet->isVisible());
    EXPECT_EQ(wExportDataSet->PgQuery1, dmQiv_cl->dsDocClientiFactCI);
    EXPECT_EQ(wExportDataSet->pFileName, "ExportFacturi");
    w->ButtonExportGridComenziClick();
    EXPECT_EQ(wExportDataSet->PgQuery1, dmQiv_cl->dsDocClientiCmdC);
    EXPECT_EQ(wExportDataSet->pFileName, "ExportComenzi");
    w->ButtonExportGridAvizeClick();
    EXPECT_EQ(wExportDataSet->PgQuery1, dmQiv_cl->dsDocClientiAvzC);
    EXPECT_EQ(wExportDataSet->pFileName, "ExportAvize");
    wExportDataSet->hide();
    for (auto *ds : {dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocClientiAvzC})
        ds->close();
}

TEST_F(BrowserTest, LinkedDocumentsRefresh)
{
    ui::ScriptedDialogs seam;
    w->FormShow();
    // before the first orders search: nothing to re-read, no error, the lines stay closed
    w->ButtonCmdDocAsocRefresh->click();
    // Pressed before any orders search, the refresh must report nothing and leave the order lines
    // closed.
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();
    EXPECT_FALSE(dmQiv_cl->dsDocPozClientiCmdC->active());

    doc(3, "Cmd_C", "B-C1");
    line(3, "Cmd_C", "B-C1");
    doc(3, "AVZ_C", "B-A1");
    w->Button1CautaClick();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->locate(QStringLiteral("nr_doc"), QStringLiteral("B-C1")));
    // Grid1 holds the order's linked documents and Grid2 its lines: no link yet, one line.
    EXPECT_EQ(w->Grid1->model()->rowCount(), 0);
    EXPECT_EQ(w->Grid2->model()->rowCount(), 1);
    // The link and a second identical line are added only in the database, so only the refresh
    // button can make the two grids grow to 1 and 2 rows.
    made(3, "Cmd_C", "B-C1", 3, "AVZ_C", "B-A1");
    line(3, "Cmd_C", "B-C1");
    w->ButtonCmdDocAsocRefresh->click();
    EXPECT_EQ(w->Grid1->model()->rowCount(), 1);
    EXPECT_EQ(w->Grid2->model()->rowCount(), 2);

    w->Button2CautaClick();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("B-A1")));
    EXPECT_EQ(w->Grid4->model()->rowCount(), 1); // its order
    doc(2, "FactCI", "B-F1");
    made(3, "AVZ_C", "B-A1", 2, "FactCI", "B-F1");
    // Button7 rereads the note's linked documents, which gain the new invoice next to the order.
    w->Button7->click();
    EXPECT_EQ(w->Grid4->model()->rowCount(), 2);

    w->Button3CautaClick();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiFactCI->locate(QStringLiteral("nr_doc"), QStringLiteral("B-F1")));
    EXPECT_EQ(w->Grid8->model()->rowCount(), 1);
    made(3, "Cmd_C", "B-C1", 2, "FactCI", "B-F1");
    // Button9 does the same for the invoice's linked list, adding the order link to the existing
    // note link.
    w->Button9->click();
    EXPECT_EQ(w->Grid8->model()->rowCount(), 2);
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();

    // the order's linked documents are marked read-only column by column; the note's and the
    // invoice's grids mark nothing (what their lists can store is the lists' own business)
    for (data::DatasetModel *link : {w->LinkGridToDataSourceBindSourceDB3, w->LinkGridToDataSourceBindSourceDB4,
                                     w->LinkGridToDataSourceBindSourceDB6}) {
        SCOPED_TRACE(link->objectName().toStdString());
        // Only the orders' linked grid marks every column read-only; none of the three models is
        // read-only as a whole, and the note and invoice grids keep their edit triggers.
        const bool orders = link == w->LinkGridToDataSourceBindSourceDB3;
        EXPECT_FALSE(link->readOnly());
        for (const auto &col : link->columns())
            EXPECT_EQ(col.readOnly, orders) << col.field.toStdString();
    }
    EXPECT_NE(w->Grid4->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_NE(w->Grid8->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(BrowserTest, MenuExpandersToggleOncePerClick)
{
    EXPECT_FALSE(w->ExpanderMenuAvz->isExpanded());
    // Each header click toggles the expander once, so the second click returns it to collapsed
    // rather than leaving it expanded.
    w->ExpanderMenuAvz->headerButton()->click();
    EXPECT_TRUE(w->ExpanderMenuAvz->isExpanded());
    w->ExpanderMenuAvz->headerButton()->click();
    EXPECT_FALSE(w->ExpanderMenuAvz->isExpanded());
    // The handler and collapseMenu act on the FactCI expander alone and leave the Doc expander
    // collapsed.
    w->ExpanderMenuFactCIClick();
    EXPECT_TRUE(w->ExpanderMenuFactCI->isExpanded());
    w->collapseMenu(w->ExpanderMenuFactCI);
    EXPECT_FALSE(w->ExpanderMenuFactCI->isExpanded());
    EXPECT_FALSE(w->ExpanderMenuDoc->isExpanded());
}

// The conventions later actions rely on.
TEST_F(BrowserTest, SharedGuardsAndHelpers)
{
    auto *avz = dmQiv_cl->dsDocClientiAvzC;
    // On a closed list, requireRows and requireOpen give the same text except for the trailing
    // period.
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireRows(avz); }), "Apasati butonul \"Cauta\".");
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireOpen(avz); }), "Apasati butonul \"Cauta\"");
    // A from-date 5 days ahead opens the notes list with no rows, which tells the two guards
    // apart: requireRows refuses and requireOpen lets it through.
    w->DateEditCautaDocs->setDate(QDate::currentDate().addDays(5));
    w->Button2CautaClick();
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireRows(avz); }), "Apasati butonul \"Cauta\"."); // open, empty
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireOpen(avz); }), "<no error>");

    doc(1, "AVZ_C", "B-A1");
    w->DateEditCautaDocs->setDate(agoDate(30));
    w->Button2CautaClick();
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireRows(avz); }), "<no error>");
    ASSERT_TRUE(avz->locate(QStringLiteral("nr_doc"), QStringLiteral("B-A1")));
    // Putting the current row into edit state makes requireNotEditing refuse until cancel ends it.
    avz->edit();
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireNotEditing(avz); }), "Apasati tasta comit sau cancel!");
    avz->cancel();
    EXPECT_EQ(userErrorOf([&] { TwDocsClienti::requireNotEditing(avz); }), "<no error>");

    {
        ui::ScriptedDialogs seam;
        EXPECT_FALSE(TwDocsClienti::confirmYes(QStringLiteral("Sigur?"))); // no answer: the default "No"
        seam.answerConfirm(true);
        EXPECT_TRUE(TwDocsClienti::confirmYes(QStringLiteral("Sigur?")));
        // Both calls are recorded as confirmations, including the unanswered one.
        EXPECT_EQ(seam.confirmations().size(), 2);
    }

    // refresh + reload shows a change made elsewhere; a closed list stays closed
    sql("update doc set obs_txt = 'B-schimbat' where nr_doc = 'B-A1'");
    // The update changed only the database, so the new obs_txt shows only after refreshAndReload
    // rereads the list and keeps the grid's row count in step.
    TwDocsClienti::refreshAndReload(avz, w->LinkGridToDataSourcebsDocClientiAvzC);
    EXPECT_EQ(avz->fieldByName("obs_txt").asString(), "B-schimbat");
    EXPECT_EQ(w->LinkGridToDataSourcebsDocClientiAvzC->rowCount(), avz->recordCount());
    // Called on the never-searched invoice master, it leaves the list closed rather than opening
    // it.
    TwDocsClienti::refreshAndReload(dmQiv_cl->dsDocClientiFactCI, w->LinkGridToDataSourcebsDocClientiFactCI);
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->active());

    // actions given to the form's buttons and menu entries run guarded: the message is shown
    QPushButton b;
    // Disabling the button first makes the enabled state checked below the work of setAction.
    b.setEnabled(false);
    int runs = 0;
    // Each action throws a UserError, which the guarded wrapper must catch and show as an error,
    // once per run.
    w->setAction(&b, [&] { ++runs; throw ui::UserError("B-refuz buton"); });
    EXPECT_TRUE(b.isEnabled());
    QTreeWidgetItem item;
    item.setDisabled(true);
    w->setMenuAction(&item, [&] { ++runs; throw ui::UserError("B-refuz meniu"); });
    EXPECT_FALSE(item.isDisabled());
    // This item has no action set, so it checks that MenuItemClick ignores such items.
    QTreeWidgetItem noAction;
    ui::ScriptedDialogs seam;
    b.click();
    w->MenuItemClick(&item);
    w->MenuItemClick(&noAction); // no action: nothing
    // Two runs, one per action; the item without an action added none.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seam.errors(), (QStringList{"B-refuz buton", "B-refuz meniu"}));
}

TEST_F(BrowserTest, ClosingOnlyHides)
{
    w->show();
    EXPECT_TRUE(w->isVisible());
    // close reports success but only hides the form, and the global still points at the same
    // object, so it can be shown again.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(wDocsClienti, w);
    w->show(); // and shows again
    EXPECT_TRUE(w->isVisible());
    w->hide();
}
