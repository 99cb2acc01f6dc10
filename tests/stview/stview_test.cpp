// Stock views opened from documents: consumption by offer (lot choice sent to the server),
// the consumption view with its warehouse preview, the scans view and the commercial stock.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/u_wExportDataSet.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wStocComercial.h"
#include "screens/documents/u_wVeziScadereStoc.h"
#include "screens/documents/u_wVizualizareScanari.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

void sql(const QString &text) { wqivtest::companySql(text); }
QString value(const QString &text) { return wqivtest::companyValue(text); }

const QDate kDay(2025, 3, 10);
const QString kDayLit = QStringLiteral("'2025-03-10'");
const QString kArt = QStringLiteral("S-Brânză ăîșț \"x\"");

void createReference()
{
    sql(QStringLiteral(R"sql(
        insert into partener (partener, da_nu_persoana_juridica) values ('S-CLIENT SRL', true);
        insert into magazie (magazie, den_magazie) values ('SM1', 'Depozit 1'), ('SM2', 'Depozit 2');
        insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva, cod_bare) values
            ('%1', true, 'SA1', 'buc', 19, '5940000000011'),
            ('S-Art2', true, 'SA2', 'buc', 19, '5940000000028'),
            ('S-Serv', false, 'SS1', 'buc', 19, null);
        insert into emitent (emitent, operator_parola) values ('s-user', 'x');
    )sql")
            .arg(QString(kArt).replace("'", "''")));
}

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_stview", QStringLiteral("s-user")) {}

protected:
    void createReference() override { ::createReference(); }
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(fmxProcWmsCrosspoint);
        instances.make(wVizualizareScanari);
        instances.make(wStocComercial);
        instances.make(wScadStocOf);
        instances.make(wVeziScadereStoc);
        instances.make(wDocsClienti);
    }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

QString q(const QString &s) { return "'" + QString(s).replace("'", "''") + "'"; }

class StViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wqivtest::closeQueries(dmQiv_cl);
        sql(QStringLiteral("delete from doc_poz_marfa_tm; delete from doc_poz_scad; update doc set data_stoc = null;"
                           " delete from stoc_curent_ma;"
                           " delete from doc_poz; delete from doc"));
        // lots of the article: L-TARZIU (4 at 10) and L-DEVREME (5 at 11) in SM1, L-ALTA in SM2
        receipt("R1", "SM1", {{kArt, 4, 10, "L-TARZIU", "2030-01-01"}, {kArt, 5, 11, "L-DEVREME", "2029-01-01"}});
        receipt("R2", "SM2", {{kArt, 8, 10, "L-ALTA", "2028-01-01"}});
        // an earlier note took 1 from the earliest-expiring lot of SM1: that much can come back
        doc("AVZ_C", "S-PREV", "SM1");
        line("AVZ_C", "S-PREV", kArt, 1, 20);
        sql("select o_stoc_scad(" + kDayLit + ", 'AVZ_C', 'S-PREV')");
    }

    static void doc(const QString &kind, const QString &nr, const QString &mag)
    {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda) values (%1, '%2', '%3', 's-user', 's-user', 'S-CLIENT SRL', '%4', 'Lei')")
                .arg(kDayLit, kind, nr, mag));
    }
    static void line(const QString &kind, const QString &nr, const QString &art, double cant, double pret,
                     const QString &lot = {}, const QString &exp = {})
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, lot, data_expirare)"
                           " values (%1, '%2', '%3', %4, %5, %6, %7, %8)")
                .arg(kDayLit, kind, nr, q(art))
                .arg(cant)
                .arg(pret)
                .arg(lot.isEmpty() ? "null" : q(lot), exp.isEmpty() ? "null" : q(exp)));
    }
    static void receipt(const QString &nr, const QString &mag,
                        const QList<std::tuple<QString, double, double, QString, QString>> &lots)
    {
        doc("NIR", nr, mag);
        for (const auto &[art, cant, pret, lot, exp] : lots)
            line("NIR", nr, art, cant, pret, lot, exp);
        sql("select o_stoc_scad(" + kDayLit + ", 'NIR', '" + nr + "')");
    }

    // Prepares the dialog for a document as the browsers do, then shows it.
    static void showFor(const QString &kind, const QString &nr, const QString &mag = QStringLiteral("SM1"))
    {
        wScadStocOf->pDataDoc = kDay;
        wScadStocOf->pTipDoc = kind;
        wScadStocOf->pNrDoc = nr;
        wScadStocOf->pMagSursa = mag;
        wScadStocOf->FormShow();
    }
    // Lots offered for line scv, as lot:available, in the lower grid's order.
    static QStringList lotsOf(int scv)
    {
        EXPECT_TRUE(wScadStocOf->dsDocPoz->locate("scv", scv));
        QStringList out;
        data::MemTable *t = wScadStocOf->FDMemTable1;
        for (t->first(); !t->eof(); t->next())
            out << t->fieldByName("lot").asString() + ":" + QString::number(t->fieldByName("cant_disponibila").asFloat());
        return out;
    }
    // Types a quantity for a lot of line scv, as in the lower grid.
    static void take(int scv, const QString &lot, double cant)
    {
        ASSERT_TRUE(wScadStocOf->dsDocPoz->locate("scv", scv));
        ASSERT_TRUE(wScadStocOf->FDMemTable1->locate("lot", lot));
        wScadStocOf->FDMemTable1->edit();
        wScadStocOf->FDMemTable1->fieldByName("cant_selectata").setValue(cant);
    }
    static int scvOf(const QString &nr, const QString &art)
    {
        return value("select scv from doc_poz where nr_doc = '" + nr + "' and articol = " + q(art)).toInt();
    }
    static QJsonArray rowList(const QString &json)
    {
        const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
        return root["FDBS"]["Manager"]["TableList"][0]["RowList"].toArray();
    }
};

// The upper grid lists only stockable lines; each line offers the lots of the document's own
// warehouse (balances for an exit, what went out for a negative exit line), sorted by expiry.
TEST_F(StViewTest, OfferListsLotsOfTheSourceWarehousePerLine)
{
    doc("AVZ_C", "S-A", "SM1");
    line("AVZ_C", "S-A", kArt, 7, 20);
    line("AVZ_C", "S-A", "S-Serv", 1, 50);
    line("AVZ_C", "S-A", "S-Art2", 2, 30);
    line("AVZ_C", "S-A", kArt, -1, 20);
    showFor("AVZ_C", "S-A");

    EXPECT_EQ(wScadStocOf->LabelTitlu->text(),
              "Necesar doc. AVZ_C nr. S-A din " + kDay.toString(QStringLiteral("dd.MM.yyyy")) + ", magazia SM1");
    EXPECT_EQ(wqivtest::shown(wScadStocOf->dsDocPoz, "articol"), (QStringList{kArt, "S-Art2", kArt}));
    EXPECT_FALSE(wScadStocOf->dsOferta->active());

    const QList<int> scv = {1, 3, 4};
    EXPECT_EQ(lotsOf(scv[0]), (QStringList{"L-DEVREME:4", "L-TARZIU:4"}));
    EXPECT_EQ(lotsOf(scv[1]), QStringList{});
    EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), QString());
    EXPECT_EQ(lotsOf(scv[2]), QStringList{"L-DEVREME:1"}); // returnable, not the balance

    // the table keeps every line's rows; only the grid is narrowed
    EXPECT_EQ(rowList(wScadStocOf->selectionJson()).size(), 3);
}

// A receipt with a negative line is offered only the lots bought at the line's price.
TEST_F(StViewTest, NegativeReceiptLineOffersOnlyLotsAtItsPrice)
{
    doc("NIR", "S-NIRNEG", "SM1");
    line("NIR", "S-NIRNEG", kArt, -1, 10);
    showFor("NIR", "S-NIRNEG");
    EXPECT_EQ(lotsOf(1), QStringList{"L-TARZIU:4"});
}

// The sum beside "SumCantSelectata" is that of the line on screen; the wire text holds every
// row of every line in the storage format, untyped rows without cant_selectata, and every
// character of the article intact.
TEST_F(StViewTest, SumFollowsTheLineAndTheJsonCarriesEveryRow)
{
    doc("AVZ_C", "S-B", "SM1");
    line("AVZ_C", "S-B", kArt, 7, 20);
    line("AVZ_C", "S-B", kArt, 2, 20);
    showFor("AVZ_C", "S-B");

    take(1, "L-DEVREME", 3);
    wScadStocOf->FDMemTable1->post();
    take(1, "L-TARZIU", 2.5);
    wScadStocOf->FDMemTable1->post();
    EXPECT_EQ(wScadStocOf->SumCantSelectata().toDouble(), 5.5);
    EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), QString("5") + QLocale().decimalPoint() + "5");
    take(2, "L-TARZIU", 1);
    wScadStocOf->FDMemTable1->post();
    EXPECT_EQ(wScadStocOf->SumCantSelectata().toDouble(), 1.0);
    ASSERT_TRUE(wScadStocOf->dsDocPoz->locate("scv", 1));
    EXPECT_EQ(wScadStocOf->SumCantSelectata().toDouble(), 5.5);

    take(2, "L-DEVREME", 0.5); // left in edit: the send posts it
    const QString json = wScadStocOf->selectionJson();
    const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject table = root["FDBS"]["Manager"]["TableList"][0].toObject();
    ASSERT_TRUE(root["FDBS"].toObject().contains("Version"));
    QStringList cols;
    for (const QJsonValue &c : table["ColumnList"].toArray())
        cols << c["Name"].toString();
    EXPECT_EQ(cols, (QStringList{"data_doc", "tip_doc", "nr_doc", "magazie_sursa", "scv", "articol", "cant_necesara",
                                 "cant_disponibila", "data_expirare", "lot", "pret", "data_doc_i", "tip_doc_i",
                                 "nr_doc_i", "scv_i", "cant_selectata"}));
    QStringList rows;
    for (const QJsonValue &r : table["RowList"].toArray()) {
        // rows copied from the offer are inserted rows of the table: the typed quantity is in
        // their current values, the values as copied stay under "Original"
        EXPECT_EQ(r["RowState"].toString(), "Inserted");
        EXPECT_FALSE(r["Original"].toObject().contains("cant_selectata"));
        const QJsonObject o = r["Current"].toObject();
        EXPECT_EQ(o["articol"].toString(), kArt);
        rows << QString::number(o["scv"].toInt()) + ":" + o["lot"].toString() + ":" +
                    (o.contains("cant_selectata") ? QString::number(o["cant_selectata"].toDouble()) : "null");
    }
    rows.sort(); // stored rows keep the order they were added in, not the index's
    EXPECT_EQ(rows, (QStringList{"1:L-DEVREME:3", "1:L-TARZIU:2.5", "2:L-DEVREME:0.5", "2:L-TARZIU:1"}));
}

// A quantity typed in the lower grid stays when the user goes on to another line in the upper
// grid, and is the one sent.
TEST_F(StViewTest, QuantityTypedInTheGridSurvivesMovingToAnotherLine)
{
    doc("AVZ_C", "S-G", "SM1");
    line("AVZ_C", "S-G", kArt, 3, 20);
    line("AVZ_C", "S-G", kArt, 1, 20);
    showFor("AVZ_C", "S-G");
    ASSERT_TRUE(wScadStocOf->dsDocPoz->locate("scv", 1)); // the first row of the upper grid

    data::DatasetModel *lots = wScadStocOf->LinkGridToDataSourceBindSourceDB2;
    ASSERT_EQ(lots->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "cantSelectata");
    ASSERT_EQ(lots->index(1, 3).data().toString(), "L-TARZIU");
    ASSERT_TRUE(lots->setData(lots->index(1, 0), QStringLiteral("3"), Qt::EditRole)); // still in edit

    wScadStocOf->LinkGridToDataSourceBindSourceDB1->setCurrentRow(1); // the second line
    EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), QString());
    wScadStocOf->LinkGridToDataSourceBindSourceDB1->setCurrentRow(0);
    EXPECT_EQ(lots->index(1, 0).data().toString(), "3");
    EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), "3");

    QStringList typed;
    for (const QJsonValue &r : rowList(wScadStocOf->selectionJson())) {
        const QJsonObject o = r["Current"].toObject();
        if (o.contains("cant_selectata"))
            typed << QString::number(o["scv"].toInt()) + ":" + o["lot"].toString() + ":" +
                         QString::number(o["cant_selectata"].toDouble());
    }
    EXPECT_EQ(typed, QStringList{"1:L-TARZIU:3"});
}

// "Scade Stoc" sends the choice; the server consumes exactly the typed lots and the dialog
// closes with OK. A refused choice shows the server's message and keeps the dialog open with
// what was typed.
TEST_F(StViewTest, ScadeStocConsumesOrKeepsTheDialogOpen)
{
    doc("AVZ_C", "S-C", "SM1");
    line("AVZ_C", "S-C", kArt, 5, 20);
    ui::ScriptedDialogs s;
    int step = 0;
    s.onModal("wScadStocOf", [&](QDialog *) {
        showFor("AVZ_C", "S-C");
        take(1, "L-DEVREME", 4);
        wScadStocOf->ButtonScadeStoc->click(); // 4 of 5: refused
        EXPECT_EQ(step, 0);
        EXPECT_EQ(wScadStocOf->FDMemTable1->fieldByName("cant_selectata").asFloat(), 4.0);
        EXPECT_EQ(value("select count(*) from doc_poz_scad where nr_doc = 'S-C'"), "0");
        take(1, "L-TARZIU", 1);
        wScadStocOf->ButtonScadeStoc->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -1;
    ui::showModal(wScadStocOf, [&](int r) { result = r; ++step; });
    EXPECT_EQ(result, ui::mrOk);
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains("difera de cantitatea necesara")) << s.errors()[0].toStdString();
    EXPECT_EQ(value("select string_agg(i.lot || ':' || s.cant::float8, ',' order by i.lot) from doc_poz_scad s"
                    " join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i"
                    " and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i where s.nr_doc = 'S-C'"),
              "L-DEVREME:4,L-TARZIU:1");
    EXPECT_NE(value("select data_stoc from doc where nr_doc = 'S-C'"), "");

    // a dialog closed any other way gives Cancel and consumes nothing
    doc("AVZ_C", "S-D", "SM1");
    line("AVZ_C", "S-D", kArt, 1, 20);
    s.onModal("wScadStocOf", [&](QDialog *) {
        showFor("AVZ_C", "S-D");
        take(1, "L-TARZIU", 1);
        return ui::ScriptedDialogs::UseDialogResult;
    });
    ui::showModal(wScadStocOf, [&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_EQ(value("select count(*) from doc_poz_scad where nr_doc = 'S-D'"), "0");
}

// Minimising the dialog and restoring it is no new showing: the quantities typed stay and are
// the ones consumed.
TEST_F(StViewTest, RestoreFromMinimisedKeepsTypedQuantities)
{
    doc("AVZ_C", "S-M", "SM1");
    line("AVZ_C", "S-M", kArt, 3, 20);
    ui::ScriptedDialogs s;
    s.onModal("wScadStocOf", [&](QDialog *) {
        take(1, "L-TARZIU", 2);
        wScadStocOf->FDMemTable1->post();
        take(1, "L-DEVREME", 1);
        wScadStocOf->FDMemTable1->post();
        wScadStocOf->showMinimized();
        wScadStocOf->showNormal();
        EXPECT_EQ(wScadStocOf->SumCantSelectata().toDouble(), 3.0);
        EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), "3");
        wScadStocOf->ButtonScadeStoc->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wScadStocOf->pDataDoc = kDay;
    wScadStocOf->pTipDoc = "AVZ_C";
    wScadStocOf->pNrDoc = "S-M";
    wScadStocOf->pMagSursa = "SM1";
    int result = -1;
    ui::showModal(wScadStocOf, [&](int r) { result = r; });
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(value("select string_agg(i.lot || ':' || s.cant::float8, ',' order by i.lot) from doc_poz_scad s"
                    " join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i"
                    " and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i where s.nr_doc = 'S-M'"),
              "L-DEVREME:1,L-TARZIU:2");
}

// Showing again rebuilds the table from the database: what was typed is gone.
TEST_F(StViewTest, ReopeningDiscardsTypedQuantities)
{
    doc("AVZ_C", "S-E", "SM1");
    line("AVZ_C", "S-E", kArt, 2, 20);
    showFor("AVZ_C", "S-E");
    take(1, "L-TARZIU", 2);
    showFor("AVZ_C", "S-E");
    EXPECT_EQ(lotsOf(1), (QStringList{"L-DEVREME:4", "L-TARZIU:4"}));
    for (const QJsonValue &r : rowList(wScadStocOf->selectionJson())) {
        EXPECT_FALSE(r["Original"].toObject().contains("cant_selectata"));
        EXPECT_FALSE(r["Current"].toObject().contains("cant_selectata"));
    }
    EXPECT_EQ(wScadStocOf->EditSumCantSelectata->text(), QString());
}

// The consumption view lists the lots a note took; the preview shows the delivery body, or the
// receipt body when there is no delivery, or nothing; only for a "Crosspoint" warehouse.
TEST_F(StViewTest, ConsumptionViewAndWarehousePreview)
{
    sql("insert into config_crosspoint (firma_wms, cod_client_3pl) values ('Crosspoint', 'C3PL')");
    wVeziScadereStoc->pDataDoc = kDay;
    wVeziScadereStoc->pTipDoc = "AVZ_C";
    wVeziScadereStoc->pNrDoc = "S-PREV";
    wVeziScadereStoc->pWmsServiciu = "Crosspoint";
    wVeziScadereStoc->FormShow();
    EXPECT_EQ(wVeziScadereStoc->LabelTitlu->text(),
              "Scadere stoc AVZ_C nr. S-PREV din " + kDay.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(wqivtest::shown(dmQiv_cl->dsViewStocScadereAvzFactDet, "lot"), QStringList{"L-DEVREME"});

    ui::ScriptedDialogs s;
    wVeziScadereStoc->ButtonVeziJsonCrosspoint->click();
    ASSERT_EQ(s.messages().size(), 1);
    EXPECT_TRUE(s.messages()[0].contains("\"IdDocumentERP\": \"2025-03-10AVZ_CS-PREV(L)\"") ||
                s.messages()[0].contains("2025-03-10AVZ_CS-PREV(L)"))
        << s.messages()[0].toStdString();

    doc("AVZ_C", "S-RET", "SM1");
    line("AVZ_C", "S-RET", kArt, -1, 20);
    doc("AVZ_C", "S-NIMIC", "SM1");
    line("AVZ_C", "S-NIMIC", "S-Serv", 1, 20);
    s.clear();
    wVeziScadereStoc->pNrDoc = "S-RET";
    wVeziScadereStoc->ButtonVeziJsonCrosspoint->click();
    ASSERT_EQ(s.messages().size(), 1);
    EXPECT_TRUE(s.messages()[0].contains("S-RET(R)")) << s.messages()[0].toStdString();
    s.clear();
    wVeziScadereStoc->pNrDoc = "S-NIMIC";
    wVeziScadereStoc->ButtonVeziJsonCrosspoint->click();
    EXPECT_EQ(s.messages(), QStringList{});

    for (const QString &wms : {QStringLiteral("crosspoint"), QString(), QStringLiteral("Crosspoint ")}) {
        s.clear();
        wVeziScadereStoc->pWmsServiciu = wms;
        wVeziScadereStoc->pNrDoc = "S-PREV";
        wVeziScadereStoc->ButtonVeziJsonCrosspoint->click();
        EXPECT_EQ(s.errors(), QStringList{"Magazia sursa a documentului nu este o magazie Crosspoint"})
            << wms.toStdString();
    }
}

// The scans view shows the document against its scans; each generate button calls the
// server (twice means twice) with its sign and reports it.
TEST_F(StViewTest, ScansViewGeneratesLines)
{
    doc("Cmd_C", "S-SCAN", "SM1");
    line("Cmd_C", "S-SCAN", kArt, 3, 20);
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, id_tranz, cod_bare, cant, lot) values"
        " (" + kDayLit + ", 'Cmd_C', 'S-SCAN', 'T1', '5940000000011', 2, 'L1'),"
        " (" + kDayLit + ", 'Cmd_C', 'S-SCAN', 'T2', '5940000000028', 1, 'L2')");
    wVizualizareScanari->pDataDoc = kDay;
    wVizualizareScanari->pTipDoc = "Cmd_C";
    wVizualizareScanari->pNrDoc = "S-SCAN";
    wVizualizareScanari->FormShow();
    EXPECT_EQ(wVizualizareScanari->EditNrDoc->text(), "S-SCAN");
    EXPECT_EQ(wVizualizareScanari->EditTipDoc->text(), "Cmd_C");
    EXPECT_EQ(wVizualizareScanari->EditDataDoc->text(), kDay.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(wqivtest::shown(wVizualizareScanari->dsViewScanareStoc, "articol"), (QStringList{"S-Art2", kArt}) );
    EXPECT_EQ(wqivtest::shown(wVizualizareScanari->dsDocPozMarfaTM, "id_tranz"), (QStringList{"T2", "T1"}));

    ui::ScriptedDialogs s;
    wVizualizareScanari->ButtonGenPlus->click();
    // a scan becomes a line once: the same goods scanned again, then taken with the minus sign
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, id_tranz, cod_bare, cant, lot) values"
        " (" + kDayLit + ", 'Cmd_C', 'S-SCAN', 'T3', '5940000000011', 2, 'L1'),"
        " (" + kDayLit + ", 'Cmd_C', 'S-SCAN', 'T4', '5940000000028', 1, 'L2')");
    wVizualizareScanari->ButtonGenMinus->click();
    EXPECT_EQ(s.messages(), (QStringList{"Pozitiile documentului au fost generate",
                                         "Pozitiile documentului au fost generate"}));
    EXPECT_EQ(value("select string_agg(articol || ':' || cant::float8, ',' order by cant, articol) from doc_poz"
                    " where nr_doc = 'S-SCAN' and lot is not null"),
              kArt + ":-2,S-Art2:-1,S-Art2:1," + kArt + ":2");
}

// Every "Vezi Scanari" click opens a window that reads its own document: an older window keeps
// showing the document its buttons act on after a newer one opened for another document.
TEST_F(StViewTest, EachScansWindowShowsItsOwnDocument)
{
    doc("Cmd_C", "S-SC1", "SM1");
    line("Cmd_C", "S-SC1", kArt, 3, 20);
    doc("Cmd_C", "S-SC2", "SM1");
    line("Cmd_C", "S-SC2", "S-Art2", 1, 20);
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, id_tranz, cod_bare, cant, lot) values"
        " (" + kDayLit + ", 'Cmd_C', 'S-SC1', 'T1', '5940000000011', 3, 'L1'),"
        " (" + kDayLit + ", 'Cmd_C', 'S-SC2', 'T2', '5940000000028', 1, 'L2')");
    ui::ScriptedDialogs s;
    wDocsClienti->DateEditCautaDocs->setDate(kDay);
    wDocsClienti->Button1Cauta->click();
    TwVizualizareScanari *windows[2] = {};
    const QString nrs[2] = {"S-SC1", "S-SC2"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->locate("nr_doc", nrs[i]));
        wDocsClienti->ButtonCmdVeziScanari->click();
        windows[i] = wVizualizareScanari;
    }
    ASSERT_NE(windows[0], windows[1]);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('\n').toStdString();

    EXPECT_EQ(windows[0]->EditNrDoc->text(), "S-SC1");
    EXPECT_EQ(wqivtest::shown(windows[0]->dsDocPozMarfaTM, "id_tranz"), QStringList{"T1"});
    EXPECT_EQ(wqivtest::shown(windows[0]->dsViewScanareStoc, "articol"), QStringList{kArt});
    EXPECT_EQ(windows[0]->Grid2->model()->rowCount(), 1);
    EXPECT_EQ(windows[0]->Grid2->model()->index(0, 1).data().toString(), "T1");
    EXPECT_EQ(wqivtest::shown(windows[1]->dsDocPozMarfaTM, "id_tranz"), QStringList{"T2"});
    EXPECT_EQ(wqivtest::shown(windows[1]->dsViewScanareStoc, "articol"), QStringList{"S-Art2"});

    // the older window's button acts on the document it shows
    windows[0]->ButtonGenPlus->click();
    EXPECT_EQ(value("select string_agg(nr_doc || ':' || articol, ',') from doc_poz where lot is not null"
                    " and nr_doc like 'S-SC%'"),
              "S-SC1:" + kArt);
    for (TwVizualizareScanari *w : windows)
        w->hide();
}

// Commercial stock: the filter needs a search first, the search lists every warehouse's
// stock, export hands the list and its file name to the export dialog; the browser's button
// shows the window.
TEST_F(StViewTest, CommercialStock)
{
    ui::ScriptedDialogs s;
    wStocComercial->ButtonFilter->click();
    EXPECT_EQ(s.errors(), QStringList{"Apasati butonul \"Cauta\""});

    doc("AVZ_C", "S-NOU", "SM1"); // not operated yet: lowers the commercial stock
    line("AVZ_C", "S-NOU", kArt, 3, 20);
    wStocComercial->Button1->click();
    QStringList rows;
    data::Query *ds = dmQiv_cl->dsStocComercial;
    for (ds->first(); !ds->eof(); ds->next())
        if (ds->fieldByName("articol").asString() == kArt)
            rows << ds->fieldByName("magazie").asString() + ":" + QString::number(ds->fieldByName("cant").asFloat()) +
                        ":" + QString::number(ds->fieldByName("cant_nescazuta").asFloat()) + ":" +
                        QString::number(ds->fieldByName("cant_comerciala").asFloat());
    EXPECT_EQ(rows, (QStringList{"SM1:8:3:5", "SM2:8:0:8"}));

    wStocComercial->ButtonExport->click();
    ASSERT_NE(wExportDataSet, nullptr);
    EXPECT_EQ(wExportDataSet->PgQuery1, ds);
    EXPECT_EQ(wExportDataSet->pFileName, "StocComercial");
    wExportDataSet->hide();

    wStocComercial->hide();
    EXPECT_TRUE(wDocsClienti->ButtonStocComercial->isEnabled());
    wDocsClienti->ButtonStocComercial->click();
    EXPECT_TRUE(wStocComercial->isVisible());
    wStocComercial->hide();
    EXPECT_EQ(s.errors().size(), 1);
}

} // namespace
