// Writing through the lists: new documents, lines and the totals the server keeps, required
// columns, filtering.

#include "platform/data/DataError.h"

#include "DmclTestSupport.h"

using namespace dmcltest;

class EditingTest : public DmclTest
{
};

struct Kind
{
    data::Query *TdmQiv_cl::*master;
    data::Query *TdmQiv_cl::*lines;
    const char *kind;
};

static const Kind kKinds[] = {
    {&TdmQiv_cl::dsDocClientiCmdC, &TdmQiv_cl::dsDocPozClientiCmdC, "Cmd_C"},
    {&TdmQiv_cl::dsDocClientiAvzC, &TdmQiv_cl::dsDocPozClientiAvzC, "AVZ_C"},
    {&TdmQiv_cl::dsDocClientiFactCI, &TdmQiv_cl::dsDocPozClientiFactCI, "FactCI"},
};

// A line posted or deleted shows the document's new totals on its row at once; the list keeps
// its position and is not re-run.
TEST_F(EditingTest, LineChangesShowTheTotalsWithoutMovingTheList)
{
    const QString d = "'2022-05-01'";
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.kind);
        data::Query *master = dmQiv_cl->*k.master;
        data::Query *lines = dmQiv_cl->*k.lines;
        doc(d, k.kind, "TOT-1");
        doc(d, k.kind, "TOT-2");
        doc(d, k.kind, "TOT-3");
        line(d, k.kind, "TOT-2", "T-Stocabil", 2, 10); // 20 + 9% VAT

        openAt(master, k.kind, "TOT-2");
        const int pos = master->recNo();
        ASSERT_GT(pos, 1);
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon").asFloat(), 21.8);
        // a change in the database the list has not seen: the re-read must not run the whole list
        sql(QStringLiteral("update doc set obs_txt = 'altcineva' where tip_doc = '%1' and nr_doc = 'TOT-1'").arg(k.kind));

        lines->append();
        EXPECT_EQ(lines->fieldByName("nr_doc").asString(), "TOT-2"); // the key comes from the document
        lines->fieldByName("articol").setValue("T-Stocabil cu produs");
        lines->fieldByName("cant").setValue(3);
        lines->fieldByName("pret").setValue(100);
        lines->post();

        EXPECT_EQ(lines->fieldByName("scv").asInteger(), 2); // numbered by the server
        EXPECT_EQ(lines->fieldByName("um").asString(), "buc");
        EXPECT_EQ(master->recNo(), pos);
        EXPECT_EQ(master->fieldByName("nr_doc").asString(), "TOT-2");
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon_marfa").asFloat(), 320);
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon_tva").asFloat(), 58.8);
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon").asFloat(), 378.8);
        EXPECT_EQ(lines->recordCount(), 2);
        EXPECT_EQ(lines->recNo(), 2);

        // an edit of the quantity shows too
        lines->edit();
        lines->fieldByName("cant").setValue(1);
        lines->post();
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon_marfa").asFloat(), 120);

        lines->first();
        lines->remove();
        EXPECT_EQ(master->recNo(), pos);
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon_marfa").asFloat(), 100);
        EXPECT_DOUBLE_EQ(master->fieldByName("val_mon").asFloat(), 119);

        // only the document's own row was read again
        ASSERT_TRUE(master->locate("nr_doc", "TOT-1"));
        EXPECT_NE(master->fieldByName("obs_txt").asString(), "altcineva");
        EXPECT_TRUE(master->fieldByName("val_mon").readOnly());
    }
}

// A document without operator is refused before the database, naming the column, and stays in
// editing; completed, it gets the server's number.
TEST_F(EditingTest, RequiredColumnRefusedAndRowStaysInEdit)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.kind);
        data::Query *master = dmQiv_cl->*k.master;
        master->setParam("pDataDoc", QDate(2000, 1, 1));
        master->open();
        const int before = master->recordCount();

        master->append();
        master->fieldByName("operator").clear();
        try {
            master->post();
            ADD_FAILURE() << "posted without operator";
        } catch (const data::DataError &e) {
            EXPECT_TRUE(e.message().contains("operator")) << e.message().toStdString();
        }
        EXPECT_EQ(master->state(), data::DatasetState::Insert);
        EXPECT_EQ(value(QStringLiteral("select count(*) from doc where tip_doc = '%1' and operator is null").arg(k.kind)),
                  "0");

        master->fieldByName("operator").setValue("tester");
        master->fieldByName("partener").setValue("T-PARTENER SRL");
        master->post();
        EXPECT_EQ(master->state(), data::DatasetState::Browse);
        EXPECT_FALSE(master->fieldByName("nr_doc").asString().isEmpty());
        EXPECT_EQ(master->recordCount(), before + 1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from doc where tip_doc = '%1' and nr_doc = '%2'")
                            .arg(k.kind, master->fieldByName("nr_doc").asString())),
                  "1");
    }
}

// A database refusal on a post keeps the row in editing with what was typed.
TEST_F(EditingTest, ServerRefusalKeepsTheRowInEdit)
{
    data::Query *master = dmQiv_cl->dsDocClientiAvzC;
    master->setParam("pDataDoc", QDate(2000, 1, 1));
    master->open();
    master->append();
    master->fieldByName("partener").setValue("T-Nu exista");
    EXPECT_THROW(master->post(), data::DataError);
    EXPECT_EQ(master->state(), data::DatasetState::Insert);
    EXPECT_EQ(master->fieldByName("partener").asString(), "T-Nu exista");
    master->cancel();
}

// New rows: today's date, the kind, the user; only invoices take the user's "issued on computer".
TEST_F(EditingTest, NewDocumentDefaults)
{
    dmCon->glDaNuEmisCalculator = true;
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.kind);
        data::Query *master = dmQiv_cl->*k.master;
        master->setParam("pDataDoc", QDate(2000, 1, 1));
        master->open();
        master->append();
        EXPECT_EQ(master->fieldByName("data_doc").asDate(), QDate::currentDate());
        EXPECT_EQ(master->fieldByName("tip_doc").asString(), k.kind);
        EXPECT_EQ(master->fieldByName("emitent").asString(), "tester");
        EXPECT_EQ(master->fieldByName("operator").asString(), "tester");
        if (data::Field *f = master->findField("da_nu_emis_calculator")) {
            if (QString(k.kind) == "FactCI")
                EXPECT_TRUE(f->asBoolean());
            else
                EXPECT_TRUE(f->isNull());
        }
        master->cancel();
    }
    dmCon->glDaNuEmisCalculator = false;
    dmQiv_cl->dsDocClientiFactCI->append();
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->fieldByName("da_nu_emis_calculator").asBoolean());
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->fieldByName("da_nu_emis_calculator").isNull());
    dmQiv_cl->dsDocClientiFactCI->cancel();
}

// Columns the server keeps cannot be typed into.
TEST_F(EditingTest, ServerKeptColumnsAreReadOnly)
{
    doc("'2022-05-02'", "AVZ_C", "RO-1");
    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "RO-1");
    dmQiv_cl->dsDocClientiAvzC->edit();
    for (const char *f : {"val_mon", "data_stoc", "data_anulare", "data_listare", "wms_serviciu", "este_facturat",
                          "da_nu_persoana_juridica", "data_incepe_scanare"})
        EXPECT_THROW(dmQiv_cl->dsDocClientiAvzC->fieldByName(f).setValue(QVariant(1)), data::DataError) << f;
    dmQiv_cl->dsDocClientiAvzC->fieldByName("obs_txt").setValue("scris");
    dmQiv_cl->dsDocClientiAvzC->post();
    EXPECT_EQ(value("select obs_txt from doc where tip_doc = 'AVZ_C' and nr_doc = 'RO-1'"), "scris");

    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "RO-1");
    dmQiv_cl->dsDocPozClientiAvzC->append();
    EXPECT_THROW(dmQiv_cl->dsDocPozClientiAvzC->fieldByName("proc_discont_emitent").setValue(5), data::DataError);
    // a line without article is refused by the client
    EXPECT_THROW(dmQiv_cl->dsDocPozClientiAvzC->post(), data::DataError);
    dmQiv_cl->dsDocPozClientiAvzC->cancel();
}

// The filter dialog's expressions match text ignoring case, on every list.
TEST_F(EditingTest, FiltersIgnoreCase)
{
    const QString d = "'2022-05-03'";
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.kind);
        doc(d, k.kind, "FLT-MARE", "obs_txt", "'Livrare URGENTA'");
        doc(d, k.kind, "FLT-MIC", "obs_txt", "'livrare urgenta'");
        doc(d, k.kind, "FLT-ALT", "obs_txt", "'altceva'");
        data::Query *master = dmQiv_cl->*k.master;
        master->setParam("pDataDoc", QDate(2022, 5, 3));
        master->open();
        master->setFilter("obs_txt like 'livrare urg%'");
        master->setFiltered(true);
        EXPECT_EQ(master->recordCount(), 2);
        // the filter stays in force across a re-query
        master->refresh();
        EXPECT_EQ(master->recordCount(), 2);
        master->setFiltered(false);
    }
    sql("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, stare_cmd_wms) values (" + d +
        ", 'AVZ_C', 'FLT-MARE', 'Scanat Partial')");
    dmQiv_cl->dsDocStocExtern->setParam("pDataDoc", QDate(2022, 5, 1));
    dmQiv_cl->dsDocStocExtern->open();
    dmQiv_cl->dsDocStocExtern->setFilter("stare_cmd_wms = 'scanat partial'");
    dmQiv_cl->dsDocStocExtern->setFiltered(true);
    EXPECT_EQ(dmQiv_cl->dsDocStocExtern->recordCount(), 1);
    EXPECT_EQ(dmQiv_cl->dsDocStocExtern->fieldByName("partener").asString(), "T-PARTENER SRL");
}

// Opening a list opens its lines, which then follow it; a second open does not re-open them.
TEST_F(EditingTest, ListOpensItsLines)
{
    const QString d = "'2022-05-04'";
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.kind);
        doc(d, k.kind, "LIN-1");
        line(d, k.kind, "LIN-1", "T-Stocabil", 1, 1);
        line(d, k.kind, "LIN-1", "T-Serviciu", 1, 1);
        doc(d, k.kind, "LIN-2");
        data::Query *lines = dmQiv_cl->*k.lines;
        EXPECT_FALSE(lines->active());
        openAt(dmQiv_cl->*k.master, k.kind, "LIN-1");
        EXPECT_TRUE(lines->active());
        EXPECT_EQ(lines->recordCount(), 2);
        EXPECT_EQ(lines->fieldByName("scv").asInteger(), 1);
        ASSERT_TRUE((dmQiv_cl->*k.master)->locate("nr_doc", "LIN-2"));
        EXPECT_EQ(lines->recordCount(), 0);
    }
}
