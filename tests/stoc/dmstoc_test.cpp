// The stock-documents module on the real company database: the list and its joins, writes read
// back, the details following the current document, the browser's widgets driven by the
// events, the transfer differences, and the server functions and statements with their errors.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_stoc.h"

#include "platform/data/DataError.h"

#include "AppFixture.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace {

// Thin wrappers over the wqivtest helpers: sql runs a statement, and value returns one result as
// text, so the expectations below compare strings such as "4", "1" or "null".
void sql(const QString &text) { wqivtest::companySql(text); }
QString value(const QString &text) { return wqivtest::companyValue(text); }

// The reference rows inserted here are what every test's documents point at. All tests share one
// dmQiv_stoc instance, built in createInstances.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_stoc", QStringLiteral("stoc-user")) {}

protected:
    void createReference() override
    {
        // The supplier has EUR as its default currency and the client has none, which drives
        // moneda_default_la_partener. SM1 has no WMS service and SMX has Crosspoint. S-A is
        // lot-tracked at 19%, S-B is in kg at 9%, and S-Serviciu is not stockable. The "on
        // conflict do nothing" keeps the Crosspoint insert from failing when the row already
        // exists.
        sql(R"sql(
            insert into partener (partener, moneda_default) values ('S-FURNIZOR SRL', 'EUR'), ('S-Client', null);
            insert into wms_serviciu (wms_serviciu) values ('Crosspoint') on conflict do nothing;
            insert into magazie (magazie, den_magazie, wms_serviciu) values ('SM1', 'Depozit', null),
                ('SMX', 'Extern', 'Crosspoint');
            insert into articol (articol, da_nu_stocabil, cod_art, cod_bare, cod_ean, um, proc_tva, da_nu_urm_lot) values
                ('S-A', true, 'SA', 'B-A', 'E-A', 'buc', 19, true),
                ('S-B', true, 'SB', 'B-B', 'E-B', 'kg', 9, false),
                ('S-C', true, 'SC', null, null, 'buc', 19, false),
                ('S-D', true, 'SD', null, null, 'buc', 19, false),
                ('S-Serviciu', false, 'SV', null, null, 'ora', 19, false);
        )sql");
    }
    // The module under test is created here. The tests reach it only through the dmQiv_stoc
    // pointer.
    void createInstances() override { instances.make(dmQiv_stoc); }
};

// Registering at namespace scope puts the environment in place before googletest runs any test.
// googletest takes ownership of the pointer passed to AddGlobalTestEnvironment.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// The browser as the module sees it: the kind combo and the two widgets the scroll shows.
struct BrowserStandIn
{
    // form is declared first so that it exists when the three widgets below are constructed with
    // it as parent. Reordering these fields would hand them a parent that is not yet built. The
    // children are deleted together with form.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QComboBox *combo = new QComboBox(form.get());
    QGroupBox *group = new QGroupBox(form.get());
    QPushButton *button = new QPushButton(form.get());
    // The combo holds the document kinds that a new list row takes its tip_doc from.
    BrowserStandIn()
    {
        combo->addItems({QStringLiteral("NIR"), QStringLiteral("FactFI"), QStringLiteral("AVZ_F")});
        // The module receives the form, a getter for the chosen kind and a visibility callback.
        // The getter returns an empty string when no combo item is selected. The callback shows or
        // hides the group and the button from two flags.
        dmQiv_stoc->setBrowser({form.get(),
                                [this] { return combo->currentIndex() >= 0 ? combo->currentText() : QString(); },
                                [this](bool facturaFurnizor, bool difTransfer) {
                                    group->setVisible(facturaFurnizor);
                                    button->setVisible(difTransfer);
                                }});
    }
    ~BrowserStandIn() { dmQiv_stoc->setBrowser({}); }
};

class DmStocTest : public ::testing::Test
{
protected:
    // Each test opens the queries it needs. Closing them all here keeps one test's open datasets
    // and parameters from leaking into the next.
    void TearDown() override { wqivtest::closeQueries(dmQiv_stoc); }

    // A document; extra is "col,col|val,val"; the issuer, warehouse and partner default unless given.
    static void doc(const QString &date, const QString &kind, const QString &nr, const QString &extra = {})
    {
        // The three key columns always come first. Default columns, then the caller's columns, are
        // appended after them in the same order as their values.
        QStringList cols{"data_doc", "tip_doc", "nr_doc"};
        QStringList vals{u'\'' + date + u'\'', u'\'' + kind + u'\'', u'\'' + nr + u'\''};
        // For "magazie_dest,moneda,curs|'SMX','EUR',4.97", given becomes the three column names.
        const QStringList given = extra.isEmpty() ? QStringList() : extra.section(u'|', 0, 0).split(u',');
        // The values part is kept as one unsplit element, here "'SMX','EUR',4.97". A raw
        // expression such as clock_timestamp() therefore passes through intact, and the final join
        // still yields a valid value list.
        const QStringList givenVals = extra.isEmpty() ? QStringList() : QStringList{extra.section(u'|', 1)};
        // Each default is used only when the caller did not name that column. For example,
        // "partener|'S-Client'" replaces the supplier.
        const std::pair<const char *, const char *> defaults[] = {
            {"emitent", "'x'"}, {"operator", "'x'"}, {"magazie_sursa", "'SM1'"}, {"partener", "'S-FURNIZOR SRL'"}};
        for (auto [c, v] : defaults)
            if (!given.contains(QLatin1String(c))) {
                cols << QLatin1String(c);
                vals << QLatin1String(v);
            }
        // For doc("2031-03-02", "BC", "L-3", "partener|'S-Client'") the statement becomes: insert
        // into doc (data_doc,tip_doc,nr_doc,emitent,operator,magazie_sursa,partener) values
        // ('2031-03-02','BC','L-3','x','x','SM1','S-Client').
        sql(QStringLiteral("insert into doc (%1) values (%2)")
                .arg((cols + given).join(u','), (vals + givenVals).join(u',')));
    }
    // tva is pasted into the SQL as-is. Its default, the literal null, leaves tip_tratare_tva
    // empty, and callers quote real values themselves, as in "'TI'". The numbers go through
    // QString::number, so 0.335 is written as 0.335.
    static void line(const QString &date, const QString &kind, const QString &nr, const QString &art, double cant,
                     double pret, const QString &tva = QStringLiteral("null"))
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, tip_tratare_tva)"
                           " values ('%1', '%2', '%3', '%4', %5, %6, %7)")
                .arg(date, kind, nr, art, QString::number(cant), QString::number(pret), tva));
    }
    static void link(const QString &src, const QString &dst)
    {
        // "date kind nr" each
        const QStringList s = src.split(u' '), d = dst.split(u' ');
        // Each argument must split into exactly three space-separated parts, so a document number
        // cannot contain a space. The row records that the destination document was made from the
        // source document.
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc,"
                           " nr_doc) values ('%1', '%2', '%3', '%4', '%5', '%6')")
                .arg(s[0], s[1], s[2], d[0], d[1], d[2]));
    }
    // The parameter must be set before open. The tests below show that the list then holds only
    // documents dated on or after this day.
    static void openFrom(const QDate &from)
    {
        dmQiv_stoc->dsDocStoc->setParam(QStringLiteral("pDataDoc"), from);
        dmQiv_stoc->dsDocStoc->open();
    }
    // The search uses kind and number only, not the date, so tests keep that pair unique within
    // the opened range. Moving the current record is what makes the lines, links, sums and browser
    // widgets follow.
    static bool at(const QString &kind, const QString &nr)
    {
        return dmQiv_stoc->dsDocStoc->locate(QStringList{QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                                             QVariantList{kind, nr});
    }
    // Returns the field's text, so booleans, numbers and dates are compared as strings.
    static QString f(data::Dataset *ds, const char *name) { return ds->fieldByName(QLatin1String(name)).asString(); }
};

// The list: only the stock kinds from the date on, newest first, with the joined columns.
TEST_F(DmStocTest, ListKindsOrderAndJoins)
{
    // L-1 is the document that carries a destination warehouse, a currency and an exchange rate,
    // so it is the one the joined-column cases read.
    doc("2031-03-01", "NIR", "L-1", "magazie_dest,moneda,curs|'SMX','EUR',4.97");
    doc("2031-03-01", "NIR", "L-2");
    doc("2031-03-02", "BC", "L-3", "partener|'S-Client'");
    doc("2031-03-02", "AVZ_C", "L-4");  // a client document: not listed
    doc("2031-02-28", "NIR", "L-0");    // before the date: not listed
    // This order's source is SMX, whose WMS service is Crosspoint. The doc_stoc_extern row gives
    // it an outsourcing firm, so the external columns have something to join.
    doc("2031-03-01", "Cmd_F", "L-5", "magazie_sursa|'SMX'");
    sql("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc)"
        " values ('2031-03-01', 'Cmd_F', 'L-5', 'Crosspoint')");

    openFrom(QDate(2031, 3, 1));
    data::Query *ds = dmQiv_stoc->dsDocStoc;
    QStringList order;
    // The list is collected as "kind nr" strings so the whole order is checked at once.
    for (ds->first(); !ds->eof(); ds->next())
        order << f(ds, "tip_doc") + u' ' + f(ds, "nr_doc");
    // L-3, dated 2031-03-02, comes first. The three rows dated 2031-03-01 follow in exactly this
    // order. L-4 (a client kind) and L-0 (before the date) are absent.
    EXPECT_EQ(order, (QStringList{"BC L-3", "Cmd_F L-5", "NIR L-2", "NIR L-1"}));

    // The full column list, in order, is pinned here. A column added to or moved in the list's
    // query must be reflected in this list.
    const QStringList expectedColumns{
        "data_doc", "tip_doc", "nr_doc", "partener", "partener_punct_lucru", "magazie_sursa", "magazie_dest",
        "wms_serviciu", "wms_data_comanda_livrare", "firma_externalizare_stoc", "data_stoc",
        "data_incepe_scanare", "data_sf_scanare", "data_listare", "dt_stare_cmd_wms", "emitent", "operator",
        "val_mon", "val_mon_tva", "val_mon_marfa", "da_nu_ue", "stoc_intrare", "stoc_iesire", "moneda",
        "moneda_default_la_partener", "curs"};
    QStringList columns;
    for (int c = 0; c < ds->fieldCount(); ++c)
        columns << ds->field(c).name();
    EXPECT_EQ(columns, expectedColumns);

    struct Case
    {
        const char *kind, *nr, *column, *expected;
    };
    const Case cases[] = {
        {"NIR", "L-1", "stoc_intrare", "true"},
        {"NIR", "L-1", "stoc_iesire", "false"},
        {"BC", "L-3", "stoc_iesire", "true"},
        {"NIR", "L-1", "moneda_default_la_partener", "EUR"},
        {"BC", "L-3", "moneda_default_la_partener", "Lei"}, // partner without a default currency
        {"NIR", "L-1", "magazie_dest", "SMX"},
        {"NIR", "L-1", "wms_serviciu", ""},                 // the source warehouse's, not the destination's
        {"Cmd_F", "L-5", "wms_serviciu", "Crosspoint"},
        {"Cmd_F", "L-5", "firma_externalizare_stoc", "Crosspoint"},
        {"NIR", "L-2", "firma_externalizare_stoc", ""},
        {"NIR", "L-1", "curs", "4.97"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(at(c.kind, c.nr)) << c.nr;
        const data::Field &fld = ds->fieldByName(QLatin1String(c.column));
        // Booleans become "true" or "false" and a null becomes an empty string. An expected ""
        // below therefore means null, not empty text.
        const QString got = fld.type() == data::FieldType::Boolean ? (fld.asBoolean() ? "true" : "false")
                            : fld.isNull()                         ? QString()
                                                                   : fld.asString();
        EXPECT_EQ(got, QLatin1String(c.expected)) << c.nr << " " << c.column;
    }
    // The test expects these two values to be present for the externally stocked order, even
    // though doc() never sets them.
    ASSERT_TRUE(at("Cmd_F", "L-5"));
    EXPECT_FALSE(ds->fieldByName("wms_data_comanda_livrare").isNull());
    EXPECT_FALSE(ds->fieldByName("dt_stare_cmd_wms").isNull());
    // The joined and computed columns must be read-only, so an edit cannot try to write them to
    // doc.
    for (const char *ro : {"wms_serviciu", "wms_data_comanda_livrare", "firma_externalizare_stoc", "dt_stare_cmd_wms",
                           "stoc_intrare", "stoc_iesire", "moneda_default_la_partener"})
        EXPECT_TRUE(ds->fieldByName(QLatin1String(ro)).readOnly()) << ro;
    // magazie_dest is a column of doc itself, and NewDocumentDefaultsAndReadBack edits it through
    // the grid.
    EXPECT_FALSE(ds->fieldByName("magazie_dest").readOnly());
}

TEST_F(DmStocTest, SearchAfterEveryDocumentLeavesEverythingEmpty)
{
    // The detail datasets are opened before the list so the test checks that they are emptied when
    // the list has no current document.
    dmQiv_stoc->dsDocCreareSurse->open();
    dmQiv_stoc->dsDocCreareDest->open();
    dmQiv_stoc->dsDocPozStocSum->open();
    // The date lies after every fixture document, so the list comes back empty.
    openFrom(QDate(2099, 1, 1));
    EXPECT_TRUE(dmQiv_stoc->dsDocStoc->isEmpty());
    EXPECT_TRUE(dmQiv_stoc->dsDocPozStoc->active()); // opened by the list
    // The casts give the initializer list one element type, since the members have different
    // dataset classes.
    for (data::Dataset *d : {static_cast<data::Dataset *>(dmQiv_stoc->dsDocPozStoc),
                             static_cast<data::Dataset *>(dmQiv_stoc->dsDocCreareSurse),
                             static_cast<data::Dataset *>(dmQiv_stoc->dsDocCreareDest),
                             static_cast<data::Dataset *>(dmQiv_stoc->dsDocPozStocSum)})
        EXPECT_TRUE(d->isEmpty()) << d->objectName().toStdString();
}

// A new document takes today, the browser's kind and the user; the server numbers it.
TEST_F(DmStocTest, NewDocumentDefaultsAndReadBack)
{
    BrowserStandIn browser;
    browser.combo->setCurrentText(QStringLiteral("NIR"));
    // The emitent and operator defaults are checked against this user.
    dmCon->glUser = QStringLiteral("stoc-user");
    openFrom(QDate::currentDate());
    data::Query *ds = dmQiv_stoc->dsDocStoc;
    ds->append();
    EXPECT_EQ(ds->fieldByName("data_doc").asDate(), QDate::currentDate());
    EXPECT_EQ(f(ds, "tip_doc"), "NIR");
    EXPECT_EQ(f(ds, "emitent"), "stoc-user");
    EXPECT_EQ(f(ds, "operator"), "stoc-user");
    // The number stays null until the post; it comes back from the server afterwards.
    EXPECT_TRUE(ds->fieldByName("nr_doc").isNull());
    ds->fieldByName("partener").setValue(QStringLiteral("S-FURNIZOR SRL"));
    ds->fieldByName("magazie_sursa").setValue(QStringLiteral("SM1"));
    ds->post();
    const QString nr = f(ds, "nr_doc");
    ASSERT_FALSE(nr.isEmpty()); // numbered by the series and brought back
    // After the post, the row is read back with its joined columns, so the supplier's EUR and the
    // stock-in flag are filled in.
    EXPECT_EQ(f(ds, "moneda_default_la_partener"), "EUR"); // joined column re-read
    EXPECT_TRUE(ds->fieldByName("stoc_intrare").asBoolean());
    // This reads the stored row directly to prove that the operator and warehouse reached doc.
    EXPECT_EQ(value(QStringLiteral("select operator || '/' || magazie_sursa from doc where tip_doc = 'NIR'"
                                   " and nr_doc = '%1' and data_doc = current_date")
                        .arg(nr)),
              "stoc-user/SM1");

    // the combo's other kind; an empty operator is refused before anything is sent
    browser.combo->setCurrentText(QStringLiteral("FactFI"));
    // Counting before and after proves that the refused post sent nothing to the server.
    const QString before = value("select count(*) from doc");
    ds->append();
    EXPECT_EQ(f(ds, "tip_doc"), "FactFI");
    ds->fieldByName("operator").setValue(QVariant());
    // failureOf returns the failure text, which is empty when the call succeeds.
    EXPECT_FALSE(wqivtest::failureOf([&] { ds->post(); }).isEmpty());
    // cancel takes the dataset out of insert state so the edit below can start.
    ds->cancel();
    EXPECT_EQ(value("select count(*) from doc"), before);

    // an edit of the grid is written to doc; the joined columns are not
    ASSERT_TRUE(at("NIR", nr));
    ds->edit();
    ds->fieldByName("magazie_dest").setValue(QStringLiteral("SMX"));
    ds->fieldByName("da_nu_ue").setValue(true);
    ds->post();
    // The boolean cast to text is concatenated, so a successful write reads "SMXtrue".
    EXPECT_EQ(value(QStringLiteral("select magazie_dest || da_nu_ue::text from doc where tip_doc = 'NIR' and nr_doc = '%1'")
                        .arg(nr)),
              "SMXtrue");
}

// Lines follow the document; a line without scv is numbered by the server; the totals and the
// computed sums follow the lines.
TEST_F(DmStocTest, LinesFollowAndTotalsFollowLines)
{
    // Two documents on the same date let the lines be seen switching as the current document
    // changes: P-1 has one line, P-2 has two.
    doc("2032-01-10", "FactFI", "P-1");
    doc("2032-01-10", "NIR", "P-2");
    line("2032-01-10", "FactFI", "P-1", "S-A", 2, 10);
    line("2032-01-10", "NIR", "P-2", "S-B", 1, 1);
    line("2032-01-10", "NIR", "P-2", "S-C", 1, 1);
    openFrom(QDate(2032, 1, 10));
    dmQiv_stoc->dsDocPozStocSum->open();
    data::Query *lines = dmQiv_stoc->dsDocPozStoc;

    // The line count follows whichever document is current: 2 for P-2, 1 for P-1.
    ASSERT_TRUE(at("NIR", "P-2"));
    EXPECT_EQ(lines->recordCount(), 2);
    ASSERT_TRUE(at("FactFI", "P-1"));
    ASSERT_EQ(lines->recordCount(), 1);
    // The article's columns are joined to the line. S-A gives the EAN E-A, lot tracking on, and a
    // read-only article code.
    EXPECT_EQ(f(lines, "cod_ean"), "E-A");
    EXPECT_TRUE(lines->fieldByName("da_nu_urm_lot").asBoolean());
    EXPECT_TRUE(lines->fieldByName("cod_art").readOnly());

    // A new line takes its document key from the current document before any field is set.
    lines->append();
    EXPECT_EQ(f(lines, "nr_doc"), "P-1"); // the key comes from the document
    lines->fieldByName("articol").setValue(QStringLiteral("S-B"));
    lines->fieldByName("cant").setValue(3);
    lines->fieldByName("pret").setValue(5);
    lines->fieldByName("lot").setValue(QStringLiteral("LOT7"));
    lines->fieldByName("data_expirare").setValue(QDate(2033, 5, 1));
    lines->post();
    EXPECT_EQ(lines->fieldByName("scv").asInteger(), 2);
    // um was never set on the line; it comes back as S-B's kg.
    EXPECT_EQ(f(lines, "um"), "kg"); // the server's default from the article
    EXPECT_EQ(value("select lot || ' ' || data_expirare from doc_poz where tip_doc = 'FactFI' and nr_doc = 'P-1'"
                    " and scv = 2"),
              "LOT7 2033-05-01");
    // 2*10 + 3*5 = 35 goods; VAT 19% of 20 + 9% of 15 = 3.80 + 1.35
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocStoc->fieldByName("val_mon_marfa").asFloat(), 35.0);
    // 35.00 of goods plus 5.15 of VAT gives 40.15. The header is refreshed without reopening the
    // list.
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocStoc->fieldByName("val_mon").asFloat(), 40.15);
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocPozStocSum->fieldByName("marfa_sum").asFloat(), 35.0);
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocPozStocSum->fieldByName("doc_sum").asFloat(), 40.15);

    // scv 1 is the S-A line, 2 × 10, at 19%.
    ASSERT_TRUE(lines->locate("scv", 1));
    lines->remove();
    // What remains is 3 × 5 = 15 plus 9% VAT of 1.35, giving 16.35.
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocStoc->fieldByName("val_mon").asFloat(), 16.35);
    EXPECT_DOUBLE_EQ(dmQiv_stoc->dsDocPozStocSum->fieldByName("doc_sum").asFloat(), 16.35);

    // a line without its article is refused before the server sees it
    const QString before = value("select count(*) from doc_poz");
    // The line is left without an article, so the post must fail before reaching the server.
    lines->append();
    EXPECT_FALSE(wqivtest::failureOf([&] { lines->post(); }).isEmpty());
    lines->cancel();
    EXPECT_EQ(value("select count(*) from doc_poz"), before);
}

// Computed sums of a supplier invoice: rounding per line, reverse charge apart, differences to
// the header's typed totals.
TEST_F(DmStocTest, SupplierInvoiceSums)
{
    doc("2032-02-01", "FactFI", "S-1");
    // This S-A line holds exactly 3 × 0.335.
    line("2032-02-01", "FactFI", "S-1", "S-A", 3, 0.335);          // 1.005 -> 1.01 (VAT 0.19)
    line("2032-02-01", "FactFI", "S-1", "S-B", 1, 100, "'TI'");    // reverse charge: 9.00 apart
    // the supplier's printed totals, typed in after the lines
    sql("update doc set val_mon = 110.00, val_mon_marfa = 101.00, val_mon_tva = 9.00"
        " where tip_doc = 'FactFI' and nr_doc = 'S-1'");
    openFrom(QDate(2032, 2, 1));
    dmQiv_stoc->dsDocPozStocSum->open();
    ASSERT_TRUE(at("FactFI", "S-1"));
    data::Query *s = dmQiv_stoc->dsDocPozStocSum;
    struct Case
    {
        const char *column;
        double expected;
    };
    // Goods are 1.01 + 100 = 101.01. Ordinary VAT is 0.19, while the 9.00 of reverse charge stays
    // apart and out of doc_sum: 101.01 + 0.19 = 101.20. Each difference is the header minus the
    // computed value: 110.00 − 101.20 = 8.80, 101.00 − 101.01 = −0.01, and 9.00 − 0.19 = 8.81.
    const Case cases[] = {{"marfa_sum", 101.01}, {"tva_sum", 0.19},        {"tva_sum_invers", 9.00},
                          {"doc_sum", 101.20},   {"dif_doc_sum", 8.80},    {"dif_marfa_sum", -0.01},
                          {"dif_tva_sum", 8.81}};
    // A tolerance is used because the sums arrive as floating-point values.
    for (const Case &c : cases)
        EXPECT_NEAR(s->fieldByName(QLatin1String(c.column)).asFloat(), c.expected, 1e-9) << c.column;

    // a header post refreshes the sums
    data::Query *ds = dmQiv_stoc->dsDocStoc;
    // Once the header's total matches the computed 101.20, the difference must read 0 without the
    // sums being reopened.
    ds->edit();
    ds->fieldByName("val_mon").setValue(101.20);
    ds->post();
    EXPECT_NEAR(s->fieldByName("dif_doc_sum").asFloat(), 0.0, 1e-9);
}

// Links both ways, and the browser's widgets following the current document.
TEST_F(DmStocTest, LinksAndScrollDrivenWidgets)
{
    BrowserStandIn browser;
    doc("2033-01-05", "AVZ_C", "W-C");
    doc("2033-01-05", "CmdWmsR", "W-R");
    doc("2033-01-06", "AVZ_F", "W-F");
    doc("2033-01-06", "AVZ_F", "W-G"); // no source
    doc("2033-01-06", "AVZ_F", "W-H"); // made from a client note, not from a warehouse order
    doc("2033-01-06", "FactFI", "W-I");
    doc("2033-01-06", "NIR", "W-N");
    // The links form the chain W-C → W-R → W-F, plus W-C → W-H directly, so W-H's source is a
    // client note and not a warehouse order.
    link("2033-01-05 AVZ_C W-C", "2033-01-05 CmdWmsR W-R");
    link("2033-01-05 CmdWmsR W-R", "2033-01-06 AVZ_F W-F");
    link("2033-01-05 AVZ_C W-C", "2033-01-06 AVZ_F W-H");
    // The link datasets are opened before the list so they follow its current record.
    dmQiv_stoc->dsDocCreareSurse->open();
    dmQiv_stoc->dsDocCreareDest->open();
    openFrom(QDate(2033, 1, 5));

    // W-R has exactly one source (W-C) and one destination (W-F). W-H hangs off W-C, not off W-R.
    ASSERT_TRUE(at("CmdWmsR", "W-R"));
    ASSERT_EQ(dmQiv_stoc->dsDocCreareSurse->recordCount(), 1);
    EXPECT_EQ(f(dmQiv_stoc->dsDocCreareSurse, "tip_doc_sursa"), "AVZ_C");
    ASSERT_EQ(dmQiv_stoc->dsDocCreareDest->recordCount(), 1);
    EXPECT_EQ(f(dmQiv_stoc->dsDocCreareDest, "nr_doc"), "W-F");
    EXPECT_TRUE(dmQiv_stoc->dsDocCreareDest->fieldByName("data_export").isNull());

    struct Case
    {
        const char *kind, *nr;
        bool group, button;
    };
    // The group is expected only for the supplier invoice. The button is expected only for a
    // supplier note made from a warehouse order, which is W-F. W-G has no source and W-H has the
    // client note as its source.
    const Case cases[] = {{"FactFI", "W-I", true, false}, {"AVZ_F", "W-F", false, true},
                          {"AVZ_F", "W-G", false, false}, {"AVZ_F", "W-H", false, false},
                          {"NIR", "W-N", false, false},
                          {"CmdWmsR", "W-R", false, false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(at(c.kind, c.nr));
        // isHidden is used because the form is never shown. isVisible would be false for every
        // child of an unshown window, whatever the callback set.
        EXPECT_EQ(!browser.group->isHidden(), c.group) << c.nr;
        EXPECT_EQ(!browser.button->isHidden(), c.button) << c.nr;
    }
}

// Per-article differences between the client note behind a warehouse order and the supplier
// document made from that order.
TEST_F(DmStocTest, TransferDifferences)
{
    // The chain T-C → T-R → T-F is the client note behind the order and the supplier note made
    // from it.
    doc("2034-01-01", "AVZ_C", "T-C");
    doc("2034-01-02", "CmdWmsR", "T-R");
    doc("2034-01-03", "AVZ_F", "T-F");
    link("2034-01-01 AVZ_C T-C", "2034-01-02 CmdWmsR T-R");
    link("2034-01-02 CmdWmsR T-R", "2034-01-03 AVZ_F T-F");
    // S-A is 5 on both sides, so it yields no row in the result below.
    line("2034-01-01", "AVZ_C", "T-C", "S-A", 5, 1);
    line("2034-01-01", "AVZ_C", "T-C", "S-B", 2, 1);
    line("2034-01-01", "AVZ_C", "T-C", "S-B", 1, 1); // summed per article: 3
    line("2034-01-01", "AVZ_C", "T-C", "S-C", 2, 1);
    line("2034-01-03", "AVZ_F", "T-F", "S-A", 5, 1);
    line("2034-01-03", "AVZ_F", "T-F", "S-B", 4, 1);
    line("2034-01-03", "AVZ_F", "T-F", "S-D", 1, 1);
    // an order without a client note behind it
    doc("2034-01-02", "CmdWmsR", "T-R2");
    doc("2034-01-03", "AVZ_F", "T-F2");
    link("2034-01-02 CmdWmsR T-R2", "2034-01-03 AVZ_F T-F2");
    line("2034-01-03", "AVZ_F", "T-F2", "S-A", 1, 1);

    data::Query *q = dmQiv_stoc->dsDifTransferMarfa;
    // The query is closed first so the new parameters take effect on open. All six key values must
    // be set on each run.
    auto run = [q](const QString &nrF, const QString &nrR) {
        q->close();
        q->setParam("pDataDoc", QDate(2034, 1, 3));
        q->setParam("pTipDoc", QStringLiteral("AVZ_F"));
        q->setParam("pNrDoc", nrF);
        q->setParam("pDataDocSursa", QDate(2034, 1, 2));
        q->setParam("pTipDocSursa", QStringLiteral("CmdWmsR"));
        q->setParam("pNrDocSursa", nrR);
        q->open();
    };
    run("T-F", "T-R");
    // A null cell is shown as the word null, which tells a missing side apart from a zero.
    auto cell = [q](const char *c) {
        const data::Field &fld = q->fieldByName(QLatin1String(c));
        return fld.isNull() ? QStringLiteral("null") : fld.asString();
    };
    QStringList rows;
    for (q->first(); !q->eof(); q->next())
        rows << QStringList{cell("articol"), cell("nr_avzc"), cell("cant_client"), cell("nr_avzf"),
                            cell("cant_furn"), cell("diferenta")}
                    .join(u' ');
    // every row names both documents, also for an article on one side only
    EXPECT_EQ(rows, (QStringList{"S-B T-C 3 T-F 4 -1",      // both sides, different
                                 "S-C T-C 2 T-F null 2",    // only on the client note
                                 "S-D T-C null T-F 1 -1"})); // only on the supplier document
    EXPECT_TRUE(q->readOnly());

    // T-R2 has no client note behind it, so there is nothing to compare.
    run("T-F2", "T-R2");
    EXPECT_TRUE(q->isEmpty());
    run("T-F", "T-R2"); // not the order the document was made from
    EXPECT_TRUE(q->isEmpty());
}

// Warehouse order from a supplier order, supplier invoice from it, into stock and back; the
// server's refusals reach the caller with their text.
TEST_F(DmStocTest, GenerationAndStockCalls)
{
    // The order goes into SMX, the warehouse with a WMS service. Its two lines give one stockable
    // article and one service.
    doc("2035-01-01", "Cmd_F", "G-1", "magazie_dest|'SMX'");
    line("2035-01-01", "Cmd_F", "G-1", "S-A", 4, 2);
    line("2035-01-01", "Cmd_F", "G-1", "S-Serviciu", 1, 50); // not stockable: not received
    // G-2 keeps the defaults, so its warehouse is SM1, which the refusal below names.
    doc("2035-01-01", "Cmd_F", "G-2"); // into a warehouse that is not outsourced

    data::StoredProc *gen = dmQiv_stoc->o_gen_cmdWmsR_din_cmdF;
    // The destination number is passed as null so the server assigns it. Parameter names appear in
    // mixed case throughout, and the calls rely on lookups accepting that.
    auto setGen = [gen](const QString &nr) {
        gen->setParam("PEMITENT", QStringLiteral("stoc-user"));
        gen->setParam("pDataDocSursa", QDate(2035, 1, 1));
        gen->setParam("pTipDocSursa", QStringLiteral("Cmd_F"));
        gen->setParam("pNrDocSursa", nr);
        gen->setParam("pDataDocDest", QDate(2035, 1, 2));
        gen->setParam("pTipDocDest", QStringLiteral("CmdWmsR"));
        gen->setParam("pNrDocDest", QVariant());
    };
    setGen("G-1");
    gen->execute();
    const QString nrWms = gen->outputByName("pnrdocdest").toString();
    ASSERT_FALSE(nrWms.isEmpty());
    EXPECT_EQ(gen->outputByName("PDATADOCDEST").toDate(), QDate(2035, 1, 2));
    // Only the stockable S-A line, quantity 4, is copied. The service line is dropped. The float8
    // cast writes 4 rather than 4.000.
    EXPECT_EQ(value(QStringLiteral("select string_agg(articol || ':' || cant::float8, ',') from doc_poz"
                                   " where tip_doc = 'CmdWmsR' and nr_doc = '%1'")
                        .arg(nrWms)),
              "S-A:4");
    // The parameters are unchanged, so the second call repeats the same source and is refused with
    // the number of the earlier result.
    EXPECT_EQ(wqivtest::failureOf([&] { gen->execute(); }),
              QStringLiteral("Din comanda Cmd_F nr. G-1 s-a generat deja documentul CmdWmsR nr. %1.").arg(nrWms));
    setGen("G-2");
    EXPECT_EQ(wqivtest::failureOf([&] { gen->execute(); }), "Magazia SM1 nu este o magazie externalizata.");

    data::StoredProc *fact = dmQiv_stoc->o_gen_factf_din_cmdWmsR;
    fact->setParam("pemitent", QStringLiteral("stoc-user"));
    fact->setParam("pdatadocsursa", QDate(2035, 1, 2));
    fact->setParam("ptipdocsursa", QStringLiteral("CmdWmsR"));
    fact->setParam("pnrdocsursa", nrWms);
    fact->setParam("pdatadocdest", QDate(2035, 1, 3));
    fact->setParam("ptipdocdest", QStringLiteral("FactFI"));
    // Unlike the warehouse order, the invoice is given an explicit number.
    fact->setParam("pnrdocdest", QStringLiteral("FF-77"));
    fact->setParam("pmonedadest", QStringLiteral("EUR"));
    fact->execute();
    // The partner is the order's, the currency is the one passed in, and the warehouse is SMX. The
    // goods value is 4 × 2 = 8.00.
    EXPECT_EQ(value("select partener || ' ' || moneda || ' ' || magazie_sursa || ' ' || val_mon_marfa from doc"
                    " where tip_doc = 'FactFI' and nr_doc = 'FF-77'"),
              "S-FURNIZOR SRL EUR SMX 8.00");
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc_creare where tip_doc_sursa = 'CmdWmsR' and nr_doc_sursa = '%1'"
                                   " and tip_doc = 'FactFI' and nr_doc = 'FF-77'")
                        .arg(nrWms)),
              "1");
    // Only the destination kind changes, so the refusal is about the kind alone.
    fact->setParam("ptipdocdest", QStringLiteral("AVZ_C"));
    EXPECT_EQ(wqivtest::failureOf([&] { fact->execute(); }), "Tipul AVZ_C nu este un document furnizor.");

    // into stock, twice (refused), out again
    data::StoredProc *scad = dmQiv_stoc->o_stoc_scad;
    scad->setParam("vdata_doc", QDate(2035, 1, 3));
    scad->setParam("vtip_doc", QStringLiteral("FactFI"));
    scad->setParam("vnr_doc", QStringLiteral("FF-77"));
    scad->execute();
    // Posting the invoice into stock raises SMX's S-A quantity to 4.
    EXPECT_EQ(value("select cant::float8 from stoc_curent_ma where magazie_sursa = 'SMX' and articol = 'S-A'"), "4");
    EXPECT_EQ(wqivtest::failureOf([&] { scad->execute(); }), "Documentul FactFI nr. FF-77 este deja operat in stoc.");
    data::StoredProc *anul = dmQiv_stoc->o_stoc_scad_anul;
    anul->setParam("pemitent", QStringLiteral("stoc-user"));
    anul->setParam("pdatadoc", QDate(2035, 1, 3));
    anul->setParam("ptipdoc", QStringLiteral("FactFI"));
    anul->setParam("pnrdoc", QStringLiteral("FF-77"));
    // Cancelling the stock operation clears data_stoc and brings the quantity back to 0. A second
    // cancel is refused.
    anul->execute();
    EXPECT_EQ(value("select coalesce(data_stoc::text, 'null') from doc where tip_doc = 'FactFI' and nr_doc = 'FF-77'"),
              "null");
    EXPECT_EQ(value("select cant::float8 from stoc_curent_ma where magazie_sursa = 'SMX' and articol = 'S-A'"), "0");
    EXPECT_EQ(wqivtest::failureOf([&] { anul->execute(); }), "Documentul FactFI nr. FF-77 nu este operat in stoc.");
}

TEST_F(DmStocTest, StateStatements)
{
    // The value part is raw SQL, so the listing time is set by the server's clock.
    doc("2036-01-01", "NIR", "Q-1", "data_listare|clock_timestamp()");
    // Two scans belong to Q-1 and one to Q-9, so the delete below must remove exactly two.
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare) values"
        " ('2036-01-01', 'NIR', 'Q-1', 'B-A'), ('2036-01-01', 'NIR', 'Q-1', 'B-B'), ('2036-01-01', 'NIR', 'Q-9', 'B-A')");
    // Every statement below is keyed the same way, again with parameter names in varying case.
    auto key = [](data::Sql *s) {
        s->setParam("pdatadoc", QDate(2036, 1, 1));
        s->setParam("PTIPDOC", QStringLiteral("NIR"));
        s->setParam("pNrDoc", QStringLiteral("Q-1"));
    };
    auto column = [](const char *c) {
        return value(QStringLiteral("select coalesce(%1::text, 'null') from doc where tip_doc = 'NIR' and nr_doc = 'Q-1'")
                         .arg(QLatin1String(c)));
    };
    key(dmQiv_stoc->PgSQLAnularePrint);
    // execute returns the number of rows affected: one document here.
    EXPECT_EQ(dmQiv_stoc->PgSQLAnularePrint->execute(), 1);
    EXPECT_EQ(column("data_listare"), "null");

    key(dmQiv_stoc->PgSQLIncepeScanarea);
    // The server's own clock is used so the comparison does not depend on the test machine's time.
    const QString before = value("select clock_timestamp()::text");
    EXPECT_EQ(dmQiv_stoc->PgSQLIncepeScanarea->execute(), 1);
    // The comparison is on text, which orders correctly for this date-time layout. A value written
    // in the same second still compares greater, since its text is longer than the 19-character
    // prefix.
    EXPECT_GT(column("data_incepe_scanare"), before.left(19));

    key(dmQiv_stoc->PgSQLDocStocExternINS);
    dmQiv_stoc->PgSQLDocStocExternINS->setParam("pFirmaWMS", QStringLiteral("Crosspoint"));
    EXPECT_EQ(dmQiv_stoc->PgSQLDocStocExternINS->execute(), 1);
    EXPECT_EQ(value("select firma_externalizare_stoc from doc_stoc_extern where tip_doc = 'NIR' and nr_doc = 'Q-1'"),
              "Crosspoint");
    // the key's constraint named, in whatever language the server writes
    EXPECT_NE(wqivtest::failureOf([&] { dmQiv_stoc->PgSQLDocStocExternINS->execute(); }).indexOf("doc_stoc_extern_pkey"), -1);
    // Deleting the external row leaves the key free again.
    key(dmQiv_stoc->PgSQLDocStocExternDEL);
    EXPECT_EQ(dmQiv_stoc->PgSQLDocStocExternDEL->execute(), 1);

    key(dmQiv_stoc->PgSQLDocPozMarfaTmDel);
    EXPECT_EQ(dmQiv_stoc->PgSQLDocPozMarfaTmDel->execute(), 2);
    EXPECT_EQ(value("select count(*) from doc_poz_marfa_tm where nr_doc = 'Q-9'"), "1"); // other documents' scans stay
}

// A filter typed in lower case matches text stored in upper case, and stays across a re-query.
TEST_F(DmStocTest, FilterIgnoresCaseAndSurvivesRefresh)
{
    doc("2037-01-01", "NIR", "F-1", "partener|'S-Client'");
    doc("2037-01-01", "NIR", "F-2");
    openFrom(QDate(2037, 1, 1));
    data::Query *ds = dmQiv_stoc->dsDocStoc;
    // The filter is typed in lower case, while the partner is stored as 'S-FURNIZOR SRL'.
    ds->setFilter(QStringLiteral("partener = 's-furnizor srl'"));
    ds->setFiltered(true);
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(f(ds, "nr_doc"), "F-2");
    // F-3 is dated after the opening date, so a re-query picks it up.
    doc("2037-01-02", "NIR", "F-3");
    ds->refresh();
    // Two rows means F-3 was added and F-1 is still filtered out, so the filter survived the
    // refresh.
    EXPECT_EQ(ds->recordCount(), 2);
}

} // namespace

namespace {

// A delete through the list removes the document with its lines; the server's refusal of a
// document operated in stock reaches the caller and the row stays.
TEST_F(DmStocTest, DeleteThroughTheList)
{
    doc("2038-01-01", "NIR", "D-1");
    doc("2038-01-01", "NIR", "D-2");
    line("2038-01-01", "NIR", "D-1", "S-A", 1, 1);
    // Setting data_stoc marks D-2 as operated in stock, which makes the server refuse to delete
    // it.
    sql("update doc set data_stoc = clock_timestamp() where tip_doc = 'NIR' and nr_doc = 'D-2'");
    openFrom(QDate(2038, 1, 1));
    data::Query *ds = dmQiv_stoc->dsDocStoc;
    ASSERT_TRUE(at("NIR", "D-1"));
    ds->remove();
    // D-1's line is gone too, not only its header.
    EXPECT_EQ(value("select count(*) from doc_poz where tip_doc = 'NIR' and nr_doc = 'D-1'"), "0");
    EXPECT_EQ(ds->recordCount(), 1);
    ASSERT_TRUE(at("NIR", "D-2"));
    EXPECT_EQ(wqivtest::failureOf([&] { ds->remove(); }),
              "Documentul este operat in stoc, anulati operarea ca sa-l puteti sterge.");
    // After the refusal, the document remains both in the database and in the list.
    EXPECT_EQ(value("select count(*) from doc where tip_doc = 'NIR' and nr_doc = 'D-2'"), "1");
    EXPECT_EQ(ds->recordCount(), 1);
}

} // namespace
