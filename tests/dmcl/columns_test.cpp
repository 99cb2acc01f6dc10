// The lists' joined and computed columns, as tables of cases.

#include "DmclTestSupport.h"

using namespace dmcltest;

namespace {

// Initializing this constant calls AddGlobalTestEnvironment during static initialization, so
// googletest runs the shared Environment's set-up (module, reference rows) before the first test
// of this binary.
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new Environment);

// One row of the currency table: the document number, the value written to moneda, and the two
// flags the lists are expected to compute from it.
struct CurrencyCase
{
    const char *nr;
    // An invalid QVariant here makes the test write SQL null into moneda rather than a quoted
    // string.
    QVariant moneda;
    QVariant lei;     // expected este_raport_lei (invalid = null)
    QVariant valuta;  // expected este_raport_valuta
};

// Turns a null field into an invalid QVariant and anything else into a bool, so null, false and
// true compare as three distinct results against the table; for CUR-4, with no currency, both
// flags are expected to be null.
QVariant nullable(const data::Field &f) { return f.isNull() ? QVariant() : QVariant(f.asBoolean()); }

} // namespace

// Gets DmclTest's insert helpers, openAt, and the TearDown that closes the module's queries after
// each test.
class ColumnsTest : public DmclTest
{
};

// "Lei" exactly is a lei document; any other spelling or currency is foreign; none is neither.
TEST_F(ColumnsTest, ReportFlagsFollowTheCurrencyOnEveryList)
{
    // Only the exact spelling "Lei" counts as lei: "lei" falls on the foreign side like "EUR", and
    // a null currency leaves both flags null.
    const CurrencyCase cases[] = {
        {"CUR-1", QStringLiteral("Lei"), true, false},
        {"CUR-2", QStringLiteral("lei"), false, true},
        {"CUR-3", QStringLiteral("EUR"), false, true},
        {"CUR-4", QVariant(), QVariant(), QVariant()},
    };
    // Pairs a list query with the tip_doc its rows carry, so the same string is used to insert the
    // documents and to locate them.
    struct List
    {
        data::Query *ds;
        const char *kind;
    };
    // The same four documents are inserted under each kind; openAt locates by tip_doc and nr_doc
    // together, so equal numbers in other kinds never match.
    for (const List &list : {List{dmQiv_cl->dsDocClientiCmdC, "Cmd_C"}, List{dmQiv_cl->dsDocClientiAvzC, "AVZ_C"},
                             List{dmQiv_cl->dsDocClientiFactCI, "FactCI"}}) {
        // Every case is inserted before the list is opened; openAt refreshes an already active
        // list, so each located row is read fresh from the server.
        for (const CurrencyCase &c : cases)
            doc("'2021-03-01'", list.kind, c.nr, "moneda",
                c.moneda.isValid() ? "'" + c.moneda.toString() + "'" : QStringLiteral("null"));
        for (const CurrencyCase &c : cases) {
            // Labels any failure inside this scope with the kind and number, since the same
            // expectations run twelve times.
            SCOPED_TRACE(std::string(list.kind) + " " + c.nr);
            openAt(list.ds, list.kind, c.nr);
            EXPECT_EQ(nullable(list.ds->fieldByName("este_raport_lei")), c.lei);
            EXPECT_EQ(nullable(list.ds->fieldByName("este_raport_valuta")), c.valuta);
        }
    }
    // the flags follow an edit of the currency before it is posted, and a new row
    data::Query *ds = dmQiv_cl->dsDocClientiAvzC;
    // CUR-4 starts with a null currency, so the edit loop begins from a row whose flags are both
    // null.
    openAt(ds, "AVZ_C", "CUR-4");
    ds->edit();
    // Each currency is set in turn on the same unposted edit, and the flags are read straight
    // after each setValue, with no post in between.
    for (const CurrencyCase &c : cases) {
        SCOPED_TRACE("edit " + c.moneda.toString().toStdString());
        ds->fieldByName("moneda").setValue(c.moneda);
        EXPECT_EQ(nullable(ds->fieldByName("este_raport_lei")), c.lei);
        EXPECT_EQ(nullable(ds->fieldByName("este_raport_valuta")), c.valuta);
    }
    // The loop left CUR-4's currency null; it is set to "Lei" so the posted row is a lei document.
    ds->fieldByName("moneda").setValue("Lei");
    ds->post();
    EXPECT_TRUE(ds->fieldByName("este_raport_lei").asBoolean());
    // Checks that the post wrote moneda to the doc table itself, not just to the list's row.
    EXPECT_EQ(value("select moneda from doc where tip_doc = 'AVZ_C' and nr_doc = 'CUR-4'"), "Lei");
    ds->append();
    // A fresh appended row has no currency yet, so its lei flag is null rather than false.
    EXPECT_TRUE(ds->fieldByName("este_raport_lei").isNull());
    // Discards the appended row so no extra document is inserted.
    ds->cancel();
}

// nr_zile_scadenta is expected to be the delivery date minus today in days: current_date + 3 gives
// 3, current_date - 2 gives -2, and no delivery date gives null.
TEST_F(ColumnsTest, DaysToDeliveryOfOrders)
{
    struct Case
    {
        const char *nr;
        // An SQL expression, inserted unquoted as data_livrare's value, so it is evaluated by the
        // server at insert time.
        const char *livrare;
        QVariant zile;
    } cases[] = {
        {"ZILE-AZI", "current_date", 0},
        {"ZILE-FARA", "null", QVariant()},
        {"ZILE-PLUS3", "current_date + 3", 3},
        {"ZILE-TRECUT", "current_date - 2", -2},
    };
    for (const Case &c : cases)
        doc("'2021-03-02'", "Cmd_C", c.nr, "data_livrare", c.livrare);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        openAt(dmQiv_cl->dsDocClientiCmdC, "Cmd_C", c.nr);
        const data::Field &f = dmQiv_cl->dsDocClientiCmdC->fieldByName("nr_zile_scadenta");
        EXPECT_EQ(f.isNull() ? QVariant() : QVariant(f.asInteger()), c.zile);
        // The column is computed, so the list must refuse edits to it.
        EXPECT_TRUE(f.readOnly());
    }
}

// The order's state comes from the server function, per row.
TEST_F(ColumnsTest, OrderStateFromTheServer)
{
    const QString d = "'2021-03-03'";
    doc(d, "Cmd_C", "ST-NOU");
    line(d, "Cmd_C", "ST-NOU", "T-Stocabil", 10, 5);
    doc(d, "Cmd_C", "ST-PARTIAL");
    line(d, "Cmd_C", "ST-PARTIAL", "T-Stocabil", 10, 5);
    // This note names ST-PARTIAL as its base order through the three *_baza columns and ships 4 of
    // the 10 ordered.
    doc(d, "AVZ_C", "ST-PARTIAL-A", "data_doc_baza, tip_doc_baza, nr_doc_baza", d + ", 'Cmd_C', 'ST-PARTIAL'");
    line(d, "AVZ_C", "ST-PARTIAL-A", "T-Stocabil", 4, 5);
    doc(d, "Cmd_C", "ST-LIVRAT");
    line(d, "Cmd_C", "ST-LIVRAT", "T-Stocabil", 10, 5);
    doc(d, "FactCI", "ST-LIVRAT-F");
    line(d, "FactCI", "ST-LIVRAT-F", "T-Stocabil", 10, 5);
    // Values are given by position: the order's date, kind and number, then the invoice's, linking
    // ST-LIVRAT to the invoice that delivers all 10.
    sql("insert into doc_creare values (" + d + ", 'Cmd_C', 'ST-LIVRAT', " + d + ", 'FactCI', 'ST-LIVRAT-F')");
    // Documents with no lines; only the cancellation or closing timestamp sets them apart from
    // ST-NOU.
    doc(d, "Cmd_C", "ST-ANULAT", "data_anulare", "now()");
    doc(d, "Cmd_C", "ST-INCHIS", "data_inchidere", "now()");

    // Expected text of the stare column for each order, as returned by the server per row.
    const std::pair<const char *, const char *> cases[] = {
        {"ST-NOU", "Deschisa"},     {"ST-PARTIAL", "Livrata partial"}, {"ST-LIVRAT", "Livrata"},
        {"ST-ANULAT", "Anulata"},   {"ST-INCHIS", "Inchisa"},
    };
    for (auto [nr, stare] : cases) {
        SCOPED_TRACE(nr);
        openAt(dmQiv_cl->dsDocClientiCmdC, "Cmd_C", nr);
        EXPECT_EQ(dmQiv_cl->dsDocClientiCmdC->fieldByName("stare").asString(), stare);
    }
    // the order's lines show what is left to deliver on the group's first line
    openAt(dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "ST-PARTIAL");
    // The order has a single line, so the detail list must show exactly one row.
    ASSERT_EQ(dmQiv_cl->dsDocPozClientiCmdC->recordCount(), 1);
    // 10 ordered minus the 4 on the note that names the order as its base leaves 6.
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsDocPozClientiCmdC->fieldByName("cant_rest_de_livrat").asFloat(), 6);
    // cod_art is not stored on doc_poz; it comes from the article row, where T-Stocabil has TS2.
    EXPECT_EQ(dmQiv_cl->dsDocPozClientiCmdC->fieldByName("cod_art").asString(), "TS2");
}

TEST_F(ColumnsTest, InvoicedFlagOfDeliveryNotes)
{
    const QString d = "'2021-03-04'";
    doc(d, "AVZ_C", "FCT-FACTURAT");
    doc(d, "FactCI", "FCT-FACTURA");
    sql("insert into doc_creare values (" + d + ", 'AVZ_C', 'FCT-FACTURAT', " + d + ", 'FactCI', 'FCT-FACTURA')");
    doc(d, "AVZ_C", "FCT-COPIAT");
    doc(d, "AVZ_C", "FCT-COPIE");
    // A link from one delivery note to another note; such a copy is expected not to make the
    // source count as invoiced.
    sql("insert into doc_creare values (" + d + ", 'AVZ_C', 'FCT-COPIAT', " + d + ", 'AVZ_C', 'FCT-COPIE')");
    doc(d, "AVZ_C", "FCT-SIMPLU");

    // Only FCT-FACTURAT, linked to a FactCI document, is invoiced; the copied note and the
    // unlinked note are not.
    const std::pair<const char *, bool> cases[] = {
        {"FCT-FACTURAT", true}, {"FCT-COPIAT", false}, {"FCT-SIMPLU", false}};
    for (auto [nr, facturat] : cases) {
        SCOPED_TRACE(nr);
        openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", nr);
        EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->fieldByName("este_facturat").asBoolean(), facturat);
        EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("este_facturat").readOnly());
    }
}

// The outside warehouse's record, the partner flag and the base order's columns on notes and invoices.
TEST_F(ColumnsTest, WarehouseStatePartnerAndBaseOrder)
{
    const QString d = "'2021-03-05'";
    // The AWB and dropshipping columns live on the base order; the notes and invoices below are
    // expected to show them through the base link.
    doc(d, "Cmd_C", "WMS-CMD", "clientul_emite_awb, url_awb_cl, da_nu_dropshipping_cl", "true, 'http://x/awb.pdf', true");
    for (const char *kind : {"AVZ_C", "FactCI"}) {
        // Uses the natural-person partner so da_nu_persoana_juridica reads false here, while
        // WMS-NETRIMIS keeps the default legal-entity partner and reads true.
        doc(d, kind, "WMS-TRIMIS", "data_doc_baza, tip_doc_baza, nr_doc_baza, partener",
            d + ", 'Cmd_C', 'WMS-CMD', 'T-Persoana Fizica'");
        // Only WMS-TRIMIS gets an external-stock record, which supplies the provider and its order
        // state.
        sql(QStringLiteral("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc,"
                           " stare_cmd_wms) values (%1, '%2', 'WMS-TRIMIS', 'Crosspoint', 'receptionat')")
                .arg(d, kind));
        doc(d, kind, "WMS-NETRIMIS");
    }
    for (auto [ds, kind] : {std::pair{dmQiv_cl->dsDocClientiAvzC, "AVZ_C"},
                            std::pair{dmQiv_cl->dsDocClientiFactCI, "FactCI"}}) {
        SCOPED_TRACE(kind);
        openAt(ds, kind, "WMS-TRIMIS");
        EXPECT_FALSE(ds->fieldByName("wms_data_comanda_livrare").isNull());
        EXPECT_EQ(ds->fieldByName("firma_externalizare_stoc").asString(), "Crosspoint");
        EXPECT_EQ(ds->fieldByName("stare_cmd_wms").asString(), "receptionat");
        EXPECT_FALSE(ds->fieldByName("dt_stare_cmd_wms").isNull());
        EXPECT_FALSE(ds->fieldByName("da_nu_persoana_juridica").asBoolean());
        EXPECT_TRUE(ds->fieldByName("clientul_emite_awb").asBoolean());
        EXPECT_TRUE(ds->fieldByName("da_nu_dropshipping_cl").asBoolean());
        EXPECT_EQ(ds->fieldByName("url_awb_cl").asString(), "http://x/awb.pdf");
        EXPECT_TRUE(ds->fieldByName("stare_cmd_wms").readOnly());
        // the base order's columns are shown, and a value typed there is never written anywhere
        ds->edit();
        // url_awb_cl belongs to the base order; obs_txt is the note's own column, edited alongside
        // to show the post does write the row.
        ds->fieldByName("url_awb_cl").setValue("http://altul/awb.pdf");
        ds->fieldByName("obs_txt").setValue("cu url");
        ds->post();
        // coalesce turns a null URL into "-", so "- cu url" proves the URL stayed null on this row
        // while obs_txt was saved.
        EXPECT_EQ(value(QStringLiteral("select coalesce(url_awb_cl, '-') || ' ' || obs_txt from doc where tip_doc = '%1'"
                                       " and nr_doc = 'WMS-TRIMIS'").arg(kind)),
                  "- cu url");
        EXPECT_EQ(value("select url_awb_cl from doc where nr_doc = 'WMS-CMD'"), "http://x/awb.pdf");
        // After the post the list shows the order's URL again, not the value typed.
        EXPECT_EQ(ds->fieldByName("url_awb_cl").asString(), "http://x/awb.pdf"); // read back from the server

        openAt(ds, kind, "WMS-NETRIMIS");
        for (const char *f : {"wms_data_comanda_livrare", "firma_externalizare_stoc", "stare_cmd_wms",
                              "dt_stare_cmd_wms", "clientul_emite_awb", "url_awb_cl"})
            EXPECT_TRUE(ds->fieldByName(f).isNull()) << f;
        // WMS-NETRIMIS keeps the default partner T-PARTENER SRL, a legal entity.
        EXPECT_TRUE(ds->fieldByName("da_nu_persoana_juridica").asBoolean());
    }
}

// Whether a line goes to the outside warehouse: stockable, or a non-stockable product.
TEST_F(ColumnsTest, LinesSentToTheOutsideWarehouse)
{
    const QString d = "'2021-03-06'";
    struct Case
    {
        const char *articol;
        // Expected when the article is stockable or has a produs row; T-Serviciu is neither, so
        // its line stays out.
        bool wms;
    } cases[] = {
        {"T-Stocabil cu produs", true},
        {"T-Stocabil", true},
        {"T-Serviciu produs", true},
        {"T-Serviciu", false},
        // (a line always names an existing article: the database refuses any other)
    };
    // Each kind is checked with its own master list and line list, and its own WMS-LINII document.
    for (auto [ds, lines, kind] : {std::tuple{dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, "AVZ_C"},
                                   std::tuple{dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, "FactCI"}}) {
        doc(d, kind, "WMS-LINII");
        for (const Case &c : cases)
            line(d, kind, "WMS-LINII", c.articol, 1, 1);
        openAt(ds, kind, "WMS-LINII");
        // All four lines must appear, so none was dropped by the join that computes the flag.
        ASSERT_EQ(lines->recordCount(), int(std::size(cases)));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.articol);
            ASSERT_TRUE(lines->locate("articol", c.articol));
            EXPECT_EQ(lines->fieldByName("se_transmite_wms").asBoolean(), c.wms);
        }
    }
}

// Each detail follows its list by the fields the module links them with.
TEST_F(ColumnsTest, DetailsFollowTheirDocument)
{
    const QString d = "'2021-03-07'";
    doc(d, "Cmd_C", "DET-CMD", "data_livrare", "'2021-03-20'");
    doc(d, "AVZ_C", "DET-AVZ", "data_livrare, moneda", "'2021-03-21', 'EUR'");
    doc(d, "FactCI", "DET-FACT", "data_livrare", "'2021-03-22'");
    // Two links chain the order to the note and the note to the invoice, so each list sees one
    // document before it and one after.
    sql("insert into doc_creare values (" + d + ", 'Cmd_C', 'DET-CMD', " + d + ", 'AVZ_C', 'DET-AVZ'), (" + d +
        ", 'AVZ_C', 'DET-AVZ', " + d + ", 'FactCI', 'DET-FACT')");
    // Its firma and client_den equal the AWB's firma_curier and loc_emitere_awb, and the test
    // expects client_id and adresa_ip to reach the AWB list from this row.
    sql("insert into firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie,"
        " adresa_ip) values ('Fan Courier', 'C1', 'Sediu', 'u', 'p', 'https', '127.0.0.1:9')");
    sql("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, loc_emitere_awb) values ('A1', 'Fan Courier', " +
        d + ", 'AVZ_C', 'DET-AVZ', 'Sediu')");
    doc(d, "AVZ_C", "DET-ALT");

    openAt(dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "DET-CMD");
    // Opened after the order is current, so it reads the notes made from DET-CMD.
    dmQiv_cl->dsCmdRefAvzFact->open();
    ASSERT_EQ(dmQiv_cl->dsCmdRefAvzFact->recordCount(), 1);
    EXPECT_EQ(dmQiv_cl->dsCmdRefAvzFact->fieldByName("nr_doc").asString(), "DET-AVZ");
    EXPECT_EQ(dmQiv_cl->dsCmdRefAvzFact->fieldByName("nr_doc_urm").asString(), "DET-FACT");
    // The note's own delivery date (21st), not the order's (20th) or the invoice's (22nd).
    EXPECT_EQ(dmQiv_cl->dsCmdRefAvzFact->fieldByName("data_livrare").asDate(), QDate(2021, 3, 21));
    EXPECT_EQ(dmQiv_cl->dsCmdRefAvzFact->fieldByName("numar_avize").asLargeInt(), 1);

    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "DET-AVZ");
    for (data::Query *q : {dmQiv_cl->dsDocAsocAvzC, dmQiv_cl->dsAwbAvzC, dmQiv_cl->dsPartener})
        q->open();
    EXPECT_EQ(dmQiv_cl->dsDocAsocAvzC->recordCount(), 2); // the order it came from, the invoice made from it
    EXPECT_TRUE(dmQiv_cl->dsDocAsocAvzC->locate("tip_doc_asoc", "FactCI"));
    // The row located is the invoice, so the date is the invoice's 22nd.
    EXPECT_EQ(dmQiv_cl->dsDocAsocAvzC->fieldByName("data_livrare").asDate(), QDate(2021, 3, 22));
    ASSERT_EQ(dmQiv_cl->dsAwbAvzC->recordCount(), 1);
    EXPECT_EQ(dmQiv_cl->dsAwbAvzC->fieldByName("client_id").asString(), "C1");
    EXPECT_EQ(dmQiv_cl->dsAwbAvzC->fieldByName("adresa_ip").asString(), "127.0.0.1:9");
    EXPECT_TRUE(dmQiv_cl->dsAwbAvzC->fieldByName("client_id").readOnly());
    EXPECT_EQ(dmQiv_cl->dsPartener->fieldByName("email_adr").asString(), "t@example.invalid");

    // moving the note list re-reads the details
    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "DET-ALT");
    // DET-ALT has no links and no AWB, so both details empty; the partner list keeps one row
    // because DET-ALT has the same default partner.
    EXPECT_EQ(dmQiv_cl->dsDocAsocAvzC->recordCount(), 0);
    EXPECT_EQ(dmQiv_cl->dsAwbAvzC->recordCount(), 0);
    EXPECT_EQ(dmQiv_cl->dsPartener->recordCount(), 1);

    openAt(dmQiv_cl->dsDocClientiFactCI, "FactCI", "DET-FACT");
    dmQiv_cl->dsDocAsocFactCI->open();
    ASSERT_EQ(dmQiv_cl->dsDocAsocFactCI->recordCount(), 1);
    // The invoice's single association is its source note, carrying the note's delivery date.
    EXPECT_EQ(dmQiv_cl->dsDocAsocFactCI->fieldByName("nr_doc_sursa").asString(), "DET-AVZ");
    EXPECT_EQ(dmQiv_cl->dsDocAsocFactCI->fieldByName("data_livrare").asDate(), QDate(2021, 3, 21));

    // an AWB added on the note's list is written through the view, with the note's key
    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "DET-ALT");
    // Only awb and firma_curier are set; the document key is expected to be filled from the
    // current note, DET-ALT.
    dmQiv_cl->dsAwbAvzC->append();
    dmQiv_cl->dsAwbAvzC->fieldByName("awb").setValue("A2");
    dmQiv_cl->dsAwbAvzC->fieldByName("firma_curier").setValue("DPD");
    dmQiv_cl->dsAwbAvzC->post();
    EXPECT_EQ(value("select nr_doc from awb where awb = 'A2'"), "DET-ALT");
    // data_awb is never set by the test but is expected non-null after the post.
    EXPECT_FALSE(dmQiv_cl->dsAwbAvzC->fieldByName("data_awb").isNull());
}
