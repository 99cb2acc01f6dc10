// Stock operations of the client-documents browser, clicked as the user does, against the
// stock functions of the test company database: operating a delivery note or invoice in stock
// and cancelling it, the same for its consumption ("BC") document, consumption with a lot
// choice, the consumption view, and the stock buttons of an order's linked documents.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wVeziScadereStoc.h"

#include "platform/data/Query.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

void sql(const QString &text) { wqivtest::companySql(text); }
QString value(const QString &text) { return wqivtest::companyValue(text); }

const QString kArt = QStringLiteral("O-Articol");
const QString kUser = QStringLiteral("o-user");

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_stocop", kUser) {}

protected:
    void createReference() override
    {
        sql(R"sql(
            insert into wms_serviciu (wms_serviciu) values ('Crosspoint') on conflict do nothing;
            insert into partener (partener, da_nu_persoana_juridica) values ('O-CLIENT SRL', true);
            insert into magazie (magazie, den_magazie, wms_serviciu) values
                ('OM1', 'Depozit WMS', 'Crosspoint'), ('OM2', 'Depozit propriu', null);
            insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva) values
                ('O-Articol', true, 'OA1', 'buc', 19);
            insert into emitent (emitent, operator_parola) values ('o-user', 'x');
        )sql");
    }
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(wScadStocOf);
        instances.make(wVeziScadereStoc);
        instances.make(wDocsClienti);
    }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// The controls of one of the two document tabs.
struct Tab
{
    const char *name;
    const char *kind;
    data::Query *master;
    data::Query *bc;
    QPushButton *cauta, *scadeStoc, *anuleazaStoc, *anuleazaStocBc, *scadeStocOf, *scadeStocOfBc, *veziScaderea;
    QLineEdit *nrBc, *dataStocBc;
};

QList<Tab> tabs()
{
    TwDocsClienti *w = wDocsClienti;
    return {{"Avize", "AVZ_C", dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsBcAsocScadStocOfAvzC, w->Button2Cauta,
             w->ButtonAvzScadeStoc, w->ButtonAvzAnuleazaScadStoc, w->ButtonAvzAnuleazaScadStocBC, w->ButtonScadeStocOf,
             w->ButtonScadeStocOfBc, w->ButtonAvzVeziScaderea, w->EditAvzNrBC, w->EditAvzDataStocBC},
            {"Facturi", "FactCI", dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsBcAsocScadStocOfFactCI, w->Button3Cauta,
             w->ButtonFactScadeStoc, w->ButtonFactAnuleazaScadStoc, w->ButtonFactAnuleazaStocBc,
             w->ButtonFactScadeStocOf, w->ButtonFactScadeStocOfBc, w->ButtonFactVeziScaderea, w->Edit2, w->Edit1}};
}

class StocOpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = wDocsClienti;
        w->hide();
        wVeziScadereStoc->hide();
        wqivtest::closeQueries(dmQiv_cl);
        sql(QStringLiteral("delete from doc_poz_scad; update doc set data_stoc = null; delete from stoc_curent_ma;"
                           " delete from doc_creare; delete from doc_poz; delete from doc"));
        // 10 pieces in each warehouse, one lot each
        for (const char *mag : {"OM1", "OM2"}) {
            const QString nr = QStringLiteral("O-R-") + mag;
            doc("NIR", nr, mag);
            line("NIR", nr, 10, QStringLiteral("L-") + mag);
            sql("select o_stoc_scad(current_date - 2, 'NIR', '" + nr + "')");
        }
        w->FormCreate();
        ui::ScriptedDialogs quiet;
        w->show(); // the details open with the form
    }
    void TearDown() override { w->hide(); }

    static void doc(const QString &kind, const QString &nr, const QString &mag = QStringLiteral("OM1"))
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda) values (current_date - 2, '%1', '%2', 'o-user', 'o-user', 'O-CLIENT SRL', '%3',"
                           " 'Lei')")
                .arg(kind, nr, mag));
    }
    static void line(const QString &kind, const QString &nr, double cant, const QString &lot = {})
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, lot)"
                           " values (current_date - 2, '%1', '%2', 'O-Articol', %3, 10, %4)")
                .arg(kind, nr)
                .arg(cant)
                .arg(lot.isEmpty() ? QStringLiteral("null") : "'" + lot + "'"));
    }
    // A consumption document of the note's or invoice's first line, not yet operated.
    static void bcFor(const QString &kind, const QString &nr, const QString &bcNr, const QString &mag, double cant)
    {
        doc("BC", bcNr, mag);
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, data_doc_initial,"
                           " tip_doc_initial, nr_doc_initial, scv_initial) values (current_date - 2, 'BC', '%1',"
                           " 'O-Articol', %2, 10, current_date - 2, '%3', '%4', 1)")
                .arg(bcNr)
                .arg(cant)
                .arg(kind, nr));
    }
    static QString balance(const QString &mag)
    {
        return value("select coalesce(sum(cant), 0)::float8 from stoc_curent_ma where magazie_sursa = '" + mag + "'");
    }
    static QString dbStoc(const QString &nr) { return value("select data_stoc from doc where nr_doc = '" + nr + "'"); }
    static bool locate(data::Dataset *ds, const QString &nr) { return ds->locate(QStringLiteral("nr_doc"), nr); }
    static bool stockNull(data::Dataset *ds) { return ds->fieldByName(QStringLiteral("data_stoc")).isNull(); }

    TwDocsClienti *w = nullptr;
};

// Every action refuses on a list not searched yet (or empty) and calls nothing.
TEST_F(StocOpTest, ActionsRefuseBeforeTheFirstSearch)
{
    for (const Tab &t : tabs()) {
        doc(t.kind, QStringLiteral("O-X-") + t.kind);
        line(t.kind, QStringLiteral("O-X-") + t.kind, 1);
        for (QPushButton *b : {t.scadeStoc, t.anuleazaStoc, t.anuleazaStocBc, t.scadeStocOf, t.scadeStocOfBc,
                               t.veziScaderea}) {
            ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            ui::ScriptedDialogs s;
            w->setStatus(QStringLiteral("before"));
            b->click();
            EXPECT_EQ(s.errors(), QStringList{TwDocsClienti::msgApasatiCauta}) << b->objectName().toStdString();
            EXPECT_TRUE(s.modals().isEmpty());
            EXPECT_EQ(w->status(), QStringLiteral("before"));
        }
        EXPECT_EQ(dbStoc(QStringLiteral("O-X-") + t.kind), QString());
        EXPECT_FALSE(wVeziScadereStoc->isVisible());
    }
    EXPECT_EQ(balance("OM1"), "10");
}

// "Scade Stoc" operates the document through a BC document; the master shows its data_stoc and
// the BC edits the BC. "Anuleaza Stoc" undoes both; a second cancel is refused before any call.
TEST_F(StocOpTest, ScadeStocAndAnuleazaStocOnBothTabs)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString nr = QStringLiteral("O-1-") + t.kind;
        doc(t.kind, nr);
        line(t.kind, nr, 3);
        t.cauta->click();
        ASSERT_TRUE(locate(t.master, nr));
        ASSERT_TRUE(stockNull(t.master));

        // not operated: cancelling is refused without asking the server
        ui::ScriptedDialogs s;
        w->setStatus(QStringLiteral("before"));
        t.anuleazaStoc->click();
        EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Documentul nu este scazut din stoc.")});
        EXPECT_EQ(w->status(), QStringLiteral("before"));

        s.clear();
        t.scadeStoc->click();
        EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join('\n').toStdString();
        EXPECT_TRUE(s.confirmations().isEmpty());
        EXPECT_EQ(w->status(), QStringLiteral("Scazut din stoc"));
        EXPECT_EQ(balance("OM1"), "7");
        // the refreshed lists, still on the same document
        ASSERT_EQ(t.master->fieldByName("nr_doc").asString(), nr);
        EXPECT_FALSE(stockNull(t.master));
        EXPECT_NE(dbStoc(nr), QString());
        ASSERT_EQ(t.bc->recordCount(), 1);
        const QString bcNr = value("select nr_doc from doc where tip_doc = 'BC' and data_doc_baza is not null"
                                   " and nr_doc_baza = '" + nr + "'");
        EXPECT_EQ(t.nrBc->text(), bcNr);
        EXPECT_FALSE(t.dataStocBc->text().isEmpty());

        s.clear();
        t.anuleazaStoc->click();
        EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join('\n').toStdString();
        EXPECT_EQ(w->status(), QStringLiteral("Anulat scazut din stoc"));
        EXPECT_EQ(balance("OM1"), "10");
        ASSERT_EQ(t.master->fieldByName("nr_doc").asString(), nr);
        EXPECT_TRUE(stockNull(t.master));
        EXPECT_EQ(t.bc->recordCount(), 0);
        EXPECT_EQ(t.nrBc->text(), QString());

        s.clear();
        t.anuleazaStoc->click();
        EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Documentul nu este scazut din stoc.")});
        EXPECT_EQ(w->status(), QStringLiteral("Anulat scazut din stoc"));
    }
}

// The database's refusal of "Scade Stoc" is shown beside the buttons and in a message box, and
// no list is re-read; the pending-edit guard refuses the actions on the document itself.
TEST_F(StocOpTest, ScadeStocRefusalAndEditGuard)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString nr = QStringLiteral("O-2-") + t.kind;
        doc(t.kind, nr);
        line(t.kind, nr, 50); // more than the warehouse holds
        t.cauta->click();
        ASSERT_TRUE(locate(t.master, nr));
        const int rows = t.master->recordCount();
        doc(t.kind, QStringLiteral("O-2L-") + t.kind); // shows only once the list is re-read

        ui::ScriptedDialogs s;
        t.scadeStoc->click();
        ASSERT_EQ(s.errors().size(), 1);
        EXPECT_TRUE(s.errors()[0].contains("Stoc insuficient")) << s.errors()[0].toStdString();
        EXPECT_EQ(w->status(), s.errors()[0]);
        EXPECT_EQ(t.master->recordCount(), rows);
        EXPECT_EQ(dbStoc(nr), QString());
        EXPECT_EQ(balance("OM1"), "10");

        // a document being edited: the actions on it are refused, before any call
        t.master->edit();
        for (QPushButton *b : {t.scadeStoc, t.anuleazaStoc, t.veziScaderea}) {
            s.clear();
            w->setStatus(QStringLiteral("before"));
            b->click();
            EXPECT_EQ(s.errors(), QStringList{TwDocsClienti::msgComitSauCancel}) << b->objectName().toStdString();
            EXPECT_EQ(w->status(), QStringLiteral("before"));
        }
        t.master->cancel();
        EXPECT_EQ(t.master->recordCount(), rows);

        // a successful action re-reads the list
        sql("update doc_poz set cant = 2 where nr_doc = '" + nr + "'");
        s.clear();
        t.scadeStoc->click();
        EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
        EXPECT_EQ(w->status(), QStringLiteral("Scazut din stoc"));
        EXPECT_EQ(t.master->recordCount(), rows + 1);
        EXPECT_EQ(t.master->fieldByName("nr_doc").asString(), nr);
        EXPECT_FALSE(stockNull(t.master));
        sql("select o_stoc_scad_anul_plus_bc('o-user', current_date - 2, '" + QString(t.kind) + "', '" + nr + "')");
    }
}

// "Anuleaza Stoc BC" cancels only the BC document (there is no edit guard: the document itself
// is not touched); with no BC, or a BC not operated, it is refused; a server error keeps the
// status and re-reads nothing.
TEST_F(StocOpTest, AnuleazaStocBc)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString nr = QStringLiteral("O-3-") + t.kind;
        doc(t.kind, nr);
        line(t.kind, nr, 4);
        t.cauta->click();
        ASSERT_TRUE(locate(t.master, nr));

        ui::ScriptedDialogs s;
        t.anuleazaStocBc->click(); // no BC at all
        EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Documentul nu este scazut din stoc.")});

        t.scadeStoc->click();
        ASSERT_EQ(t.bc->recordCount(), 1);
        EXPECT_EQ(balance("OM1"), "6");
        const QString bcNr = t.bc->fieldByName("nr_doc").asString();

        s.clear();
        t.master->edit();
        t.anuleazaStocBc->click();
        t.master->cancel();
        EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
        EXPECT_EQ(w->status(), QStringLiteral("Anulat scazut din stoc"));
        EXPECT_EQ(balance("OM1"), "10");
        ASSERT_EQ(t.bc->recordCount(), 1);
        EXPECT_TRUE(stockNull(t.bc));
        EXPECT_EQ(t.dataStocBc->text(), QString());
        EXPECT_EQ(t.nrBc->text(), bcNr);
        EXPECT_NE(dbStoc(nr), QString()); // the document itself stays operated

        s.clear();
        t.anuleazaStocBc->click(); // the BC is no longer operated
        EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Documentul nu este scazut din stoc.")});

        // operated again behind the list's back, then removed: the server refuses
        sql("select o_stoc_scad(current_date - 2, 'BC', '" + bcNr + "')");
        t.bc->refresh();
        ASSERT_FALSE(stockNull(t.bc));
        sql("select o_stoc_scad_anul('o-user', current_date - 2, 'BC', '" + bcNr + "');"
            " delete from doc where tip_doc = 'BC' and nr_doc = '" + bcNr + "'");
        w->setStatus(QStringLiteral("before"));
        s.clear();
        t.anuleazaStocBc->click();
        ASSERT_EQ(s.errors().size(), 1);
        EXPECT_TRUE(s.errors()[0].contains("nu exista")) << s.errors()[0].toStdString();
        EXPECT_EQ(w->status(), QStringLiteral("before"));
        EXPECT_FALSE(stockNull(t.bc)); // not re-read
    }
}

// "Scade Stoc Of" hands the document to the lot-choice dialog; OK re-reads the lists, any other
// close changes nothing.
TEST_F(StocOpTest, ScadeStocOfWithTheLotChoice)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString nr = QStringLiteral("O-4-") + t.kind;
        doc(t.kind, nr, QStringLiteral("OM2"));
        line(t.kind, nr, 2);
        t.cauta->click();
        ASSERT_TRUE(locate(t.master, nr));
        const int rows = t.master->recordCount();
        doc(t.kind, QStringLiteral("O-4L-") + t.kind);

        ui::ScriptedDialogs s;
        s.onModal("wScadStocOf", [](QDialog *) { return int(ui::mrCancel); });
        t.scadeStocOf->click();
        EXPECT_EQ(s.modals(), QStringList{"wScadStocOf"});
        EXPECT_EQ(wScadStocOf->pDataDoc, QDate::currentDate().addDays(-2));
        EXPECT_EQ(wScadStocOf->pTipDoc, QString(t.kind));
        EXPECT_EQ(wScadStocOf->pNrDoc, nr);
        EXPECT_EQ(wScadStocOf->pMagSursa, QStringLiteral("OM2"));
        EXPECT_EQ(t.master->recordCount(), rows);
        EXPECT_TRUE(stockNull(t.master));

        // the user takes both pieces from the warehouse's lot and confirms
        s.clear();
        s.onModal("wScadStocOf", [](QDialog *) {
            EXPECT_TRUE(wScadStocOf->dsDocPoz->locate("scv", 1));
            EXPECT_TRUE(wScadStocOf->FDMemTable1->locate("lot", "L-OM2"));
            wScadStocOf->FDMemTable1->edit();
            wScadStocOf->FDMemTable1->fieldByName("cant_selectata").setValue(2.0);
            wScadStocOf->ButtonScadeStoc->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        t.scadeStocOf->click();
        EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
        EXPECT_EQ(balance("OM2"), "8");
        EXPECT_EQ(t.master->recordCount(), rows + 1);
        ASSERT_EQ(t.master->fieldByName("nr_doc").asString(), nr);
        EXPECT_FALSE(stockNull(t.master));
        sql("select o_stoc_scad_anul('o-user', current_date - 2, '" + QString(t.kind) + "', '" + nr + "')");
    }
}

// "Scade Stoc Of BC" works on the one BC document with its own warehouse; with none or two it
// does nothing and says nothing.
TEST_F(StocOpTest, ScadeStocOfBcOnlyWithExactlyOneBc)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString nr = QStringLiteral("O-5-") + t.kind;
        const QString two = QStringLiteral("O-5-DOI-") + t.kind;
        doc(t.kind, nr);
        line(t.kind, nr, 3);
        doc(t.kind, two);
        line(t.kind, two, 3);
        bcFor(t.kind, nr, QStringLiteral("O-BC-") + t.kind, QStringLiteral("OM2"), 3);
        bcFor(t.kind, two, QStringLiteral("O-BC2a-") + t.kind, QStringLiteral("OM2"), 1);
        bcFor(t.kind, two, QStringLiteral("O-BC2b-") + t.kind, QStringLiteral("OM2"), 2);
        doc(t.kind, QStringLiteral("O-5-FARA-") + t.kind);
        t.cauta->click();

        ui::ScriptedDialogs s;
        s.onModal("wScadStocOf", [](QDialog *) { return int(ui::mrCancel); });
        for (const QString &none : {two, QStringLiteral("O-5-FARA-") + t.kind}) {
            ASSERT_TRUE(locate(t.master, none));
            w->setStatus(QStringLiteral("before"));
            t.scadeStocOfBc->click();
            EXPECT_TRUE(s.modals().isEmpty()) << none.toStdString();
            EXPECT_TRUE(s.messages().isEmpty()) << none.toStdString();
            EXPECT_EQ(w->status(), QStringLiteral("before"));
        }

        ASSERT_TRUE(locate(t.master, nr));
        ASSERT_EQ(t.bc->recordCount(), 1);
        s.onModal("wScadStocOf", [](QDialog *) {
            EXPECT_TRUE(wScadStocOf->FDMemTable1->locate("lot", "L-OM2"));
            wScadStocOf->FDMemTable1->edit();
            wScadStocOf->FDMemTable1->fieldByName("cant_selectata").setValue(3.0);
            wScadStocOf->ButtonScadeStoc->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        t.scadeStocOfBc->click();
        EXPECT_EQ(s.modals(), QStringList{"wScadStocOf"});
        EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
        EXPECT_EQ(wScadStocOf->pTipDoc, QStringLiteral("BC"));
        EXPECT_EQ(wScadStocOf->pNrDoc, QStringLiteral("O-BC-") + t.kind);
        EXPECT_EQ(wScadStocOf->pDataDoc, QDate::currentDate().addDays(-2));
        EXPECT_EQ(wScadStocOf->pMagSursa, QStringLiteral("OM2"));
        EXPECT_EQ(balance("OM2"), "7");
        EXPECT_FALSE(stockNull(t.bc));
        EXPECT_FALSE(t.dataStocBc->text().isEmpty());
        EXPECT_TRUE(stockNull(t.master)); // only the BC was operated
        sql("select o_stoc_scad_anul('o-user', current_date - 2, 'BC', 'O-BC-" + QString(t.kind) + "')");
    }
}

// "Vezi Scaderea" shows how an operated document was consumed, with the warehouse system of
// its source warehouse (empty when it has none); a window already open follows the new document.
TEST_F(StocOpTest, VeziScaderea)
{
    for (const Tab &t : tabs()) {
        SCOPED_TRACE(t.name);
        const QString wms = QStringLiteral("O-6-WMS-") + t.kind;
        const QString own = QStringLiteral("O-6-OWN-") + t.kind;
        doc(t.kind, wms, QStringLiteral("OM1"));
        line(t.kind, wms, 1);
        doc(t.kind, own, QStringLiteral("OM2"));
        line(t.kind, own, 2);
        t.cauta->click();

        ui::ScriptedDialogs s;
        ASSERT_TRUE(locate(t.master, wms));
        t.veziScaderea->click();
        EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Documentul nu este scazut din stoc.")});
        EXPECT_FALSE(wVeziScadereStoc->isVisible());

        s.clear();
        t.scadeStoc->click();
        ASSERT_TRUE(locate(t.master, own));
        t.scadeStoc->click();
        ASSERT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();

        ASSERT_TRUE(locate(t.master, wms));
        t.veziScaderea->click();
        EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
        EXPECT_TRUE(wVeziScadereStoc->isVisible());
        EXPECT_EQ(wVeziScadereStoc->pDataDoc, QDate::currentDate().addDays(-2));
        EXPECT_EQ(wVeziScadereStoc->pTipDoc, QString(t.kind));
        EXPECT_EQ(wVeziScadereStoc->pNrDoc, wms);
        EXPECT_EQ(wVeziScadereStoc->pWmsServiciu, QStringLiteral("Crosspoint"));
        EXPECT_EQ(wqivtest::shown(dmQiv_cl->dsViewStocScadereAvzFactDet, "lot"), QStringList{"L-OM1"});

        ASSERT_TRUE(locate(t.master, own));
        t.veziScaderea->click(); // still open
        EXPECT_EQ(wVeziScadereStoc->pNrDoc, own);
        EXPECT_EQ(wVeziScadereStoc->pWmsServiciu, QString());
        EXPECT_EQ(wqivtest::shown(dmQiv_cl->dsViewStocScadereAvzFactDet, "lot"), QStringList{"L-OM2"});
        EXPECT_TRUE(wVeziScadereStoc->LabelTitlu->text().contains(own));
        wVeziScadereStoc->hide();
    }
}

// The linked documents of an order: "Scad Stoc" and "Anul Stoc" act on the selected row at
// once (no question, no data_stoc test); a server refusal keeps the status; with no linked row
// the empty key reaches the server, which refuses it.
TEST_F(StocOpTest, OrderLinkedDocuments)
{
    data::Query *ref = dmQiv_cl->dsCmdRefAvzFact;
    doc("Cmd_C", "O-C1");
    line("Cmd_C", "O-C1", 1);
    doc("Cmd_C", "O-C2");
    for (const char *kind : {"AVZ_C", "FactCI"}) {
        const QString nr = QStringLiteral("O-7-") + kind;
        doc(kind, nr);
        line(kind, nr, 2);
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values (current_date - 2, 'Cmd_C', 'O-C1', current_date - 2, '%1', '%2')")
                .arg(kind, nr));
    }
    w->Button1Cauta->click();
    ASSERT_TRUE(locate(dmQiv_cl->dsDocClientiCmdC, "O-C1"));
    ASSERT_EQ(ref->recordCount(), 2);
    ASSERT_TRUE(w->ButtonCmdDocAsocScadStoc->isEnabled());
    ASSERT_TRUE(w->ButtonCmdDocAsocAnulStoc->isEnabled());

    ui::ScriptedDialogs s;
    ASSERT_TRUE(locate(ref, "O-7-FactCI"));
    w->ButtonCmdDocAsocScadStoc->click();
    EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join('\n').toStdString();
    EXPECT_TRUE(s.confirmations().isEmpty());
    EXPECT_EQ(w->status(), QStringLiteral("Scazut din stoc"));
    EXPECT_EQ(balance("OM1"), "8");
    ASSERT_EQ(ref->fieldByName("nr_doc").asString(), QStringLiteral("O-7-FactCI"));
    EXPECT_FALSE(stockNull(ref));
    EXPECT_NE(dbStoc("O-7-FactCI"), QString());
    EXPECT_EQ(dbStoc("O-7-AVZ_C"), QString());

    // operated already: the server refuses, the status stays
    w->setStatus(QStringLiteral("before"));
    w->ButtonCmdDocAsocScadStoc->click();
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains("deja operat")) << s.errors()[0].toStdString();
    EXPECT_EQ(w->status(), QStringLiteral("before"));
    EXPECT_EQ(balance("OM1"), "8");

    s.clear();
    w->ButtonCmdDocAsocAnulStoc->click();
    EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join('\n').toStdString();
    EXPECT_TRUE(s.confirmations().isEmpty());
    EXPECT_EQ(w->status(), QStringLiteral("Anulat scazut din stoc"));
    EXPECT_EQ(balance("OM1"), "10");
    ASSERT_EQ(ref->fieldByName("nr_doc").asString(), QStringLiteral("O-7-FactCI"));
    EXPECT_TRUE(stockNull(ref));

    // not operated: no client-side test, the server's answer is shown
    w->setStatus(QStringLiteral("before"));
    s.clear();
    w->ButtonCmdDocAsocAnulStoc->click();
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains("nu este operat")) << s.errors()[0].toStdString();
    EXPECT_EQ(w->status(), QStringLiteral("before"));

    // an order without linked documents
    ASSERT_TRUE(locate(dmQiv_cl->dsDocClientiCmdC, "O-C2"));
    ASSERT_EQ(ref->recordCount(), 0);
    for (QPushButton *b : {w->ButtonCmdDocAsocScadStoc, w->ButtonCmdDocAsocAnulStoc}) {
        s.clear();
        b->click();
        ASSERT_EQ(s.errors().size(), 1) << b->objectName().toStdString();
        EXPECT_TRUE(s.errors()[0].contains("nu exista")) << s.errors()[0].toStdString();
        EXPECT_EQ(w->status(), QStringLiteral("before"));
    }
    EXPECT_EQ(balance("OM1"), "10");
}

} // namespace
