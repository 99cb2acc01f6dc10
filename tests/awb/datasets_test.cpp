// The lines still to ship of one document (dsAwbPoz), the documents still without an AWB
// (dsDocFaraAwb), the invoice-source query and the two statements that record an AWB by hand.

#include "AwbTestSupport.h"

using namespace awbtest;

namespace {

// The query is closed before its parameters change, so the new values take effect on the next open
// rather than being applied to a result already read.
void openPoz(const QString &date, const QString &kind, const QString &nr)
{
    data::Query *q = dmAWB->dsAwbPoz;
    q->close();
    // parameter names match whatever their letter case
    q->setParam(QStringLiteral("PDATADOC"), QDate::fromString(date, Qt::ISODate));
    q->setParam(QStringLiteral("ptipdoc"), kind);
    q->setParam(QStringLiteral("pNrDoc"), nr);
    q->open();
}

// The start date is fixed at 2030-01-01, so the documents of the listing tests (dated 2030) are
// seen and one dated 2029-12-31 is not. Each row comes back as "kind nr", e.g. "AVZ_C F-STOC",
// which the tests look up.
QStringList docFaraAwb()
{
    data::Query *q = dmAWB->dsDocFaraAwb;
    q->close();
    q->setParam(QStringLiteral("pDataIncep"), QDate(2030, 1, 1));
    q->open();
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(QStringLiteral("tip_doc")).asString() + u' ' + q->fieldByName(QStringLiteral("nr_doc")).asString();
    return out;
}

} // namespace

// Adds nothing to AwbTest; it only names the suite.
class AwbDatasetsTest : public AwbTest
{
};

TEST_F(AwbDatasetsTest, LinesStillToShipWithWeightAndCashOnDelivery)
{
    const QString d = QStringLiteral("2026-04-01");
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-1"));
    line(d, "AVZ_C", "POZ-1", 3, "A-Stocabil", 2, 10, 19);
    line(d, "AVZ_C", "POZ-1", 1, "A-Usor", -4, 5, 9);              // a return line
    line(d, "AVZ_C", "POZ-1", 2, "A-Stocabil", 1, 10, 19, "111"); // already shipped
    line(d, "AVZ_C", "POZ-1", 4, "A-Serviciu", 1, 100, 19);        // no weight known
    openPoz(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-1"));

    data::Query *q = dmAWB->dsAwbPoz;
    EXPECT_EQ(wqivtest::shown(q, QStringLiteral("scv")), (QStringList{"1", "3", "4"}));
    struct Row
    {
        int scv;
        QVariant greutate;
        double ramburs;
        QVariant denScurta;
    } rows[] = {
        {1, 2.0, -4 * 5 * 1.09, QVariant()}, // positive weight, negative cash on delivery
        {3, 5.0, 2 * 10 * 1.19, QStringLiteral("Stoc")},
        {4, QVariant(), 119.0, QStringLiteral("Serv")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.scv);
        ASSERT_TRUE(q->locate(QStringLiteral("scv"), r.scv));
        const data::Field &g = q->fieldByName(QStringLiteral("greutate_poz"));
        if (r.greutate.isValid())
            EXPECT_DOUBLE_EQ(g.asFloat(), r.greutate.toDouble());
        else
            EXPECT_TRUE(g.isNull());
        EXPECT_NEAR(q->fieldByName(QStringLiteral("ramburs")).asFloat(), r.ramburs, 1e-9);
        EXPECT_EQ(q->fieldByName(QStringLiteral("den_scurta")).isNull(), !r.denScurta.isValid());
        EXPECT_EQ(q->fieldByName(QStringLiteral("den_scurta")).asString(), r.denScurta.toString());
        // Every line arrives ticked, whatever its quantity or weight.
        EXPECT_TRUE(q->fieldByName(QStringLiteral("selectat")).asBoolean());
        EXPECT_EQ(q->fieldByName(QStringLiteral("da_nu_stocabil")).asBoolean(), r.scv != 4);
    }
    EXPECT_EQ(q->fieldByName(QStringLiteral("cant")).type(), data::FieldType::Float);

    // a document whose lines all carry an AWB has nothing left to ship
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-2"));
    line(d, "AVZ_C", "POZ-2", 1, "A-Stocabil", 1, 1, 19, "222");
    openPoz(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-2"));
    // The lines of POZ-2 are filtered out individually, so a fully shipped document yields an
    // empty result rather than an error.
    EXPECT_TRUE(q->isEmpty());
}

// The tick lives only in the open result: posting it writes nothing, reopening ticks every line
// again, and the lines themselves can be neither changed, added nor deleted through the list.
// 10 pieces at 10 with a 50% discount and 19% VAT: 59.50 to collect, as the document is worth.
TEST_F(AwbDatasetsTest, CashOnDeliveryOfALineCountsItsDiscount)
{
    const QString d = QStringLiteral("2026-04-01");
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-DISC"));
    line(d, "AVZ_C", "POZ-DISC", 1, "A-Stocabil", 10, 10, 19);
    // line() has no discount column, so the discount is set afterwards with a direct update.
    sql(QStringLiteral("update doc_poz set proc_discont_emitent = 50 where nr_doc = 'POZ-DISC'"));
    openPoz(d, QStringLiteral("AVZ_C"), QStringLiteral("POZ-DISC"));
    ASSERT_TRUE(dmAWB->dsAwbPoz->locate(QStringLiteral("scv"), 1));
    EXPECT_NEAR(dmAWB->dsAwbPoz->fieldByName(QStringLiteral("ramburs")).asFloat(), 59.5, 1e-9);
}

TEST_F(AwbDatasetsTest, TicksStayInMemory)
{
    const QString d = QStringLiteral("2026-04-02");
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("TICK-1"));
    line(d, "AVZ_C", "TICK-1", 1, "A-Stocabil", 2, 10);
    line(d, "AVZ_C", "TICK-1", 2, "A-Usor", 1, 10);
    openPoz(d, QStringLiteral("AVZ_C"), QStringLiteral("TICK-1"));
    data::Query *q = dmAWB->dsAwbPoz;
    // A text snapshot of the rows, taken before any edit and compared again at the end, proves
    // that nothing done through the query reached doc_poz.
    const QString before = value(QStringLiteral("select string_agg(doc_poz::text, ';' order by scv) from doc_poz"
                                                " where nr_doc = 'TICK-1'"));

    ASSERT_TRUE(q->locate(QStringLiteral("scv"), 2));
    q->edit();
    q->fieldByName(QStringLiteral("selectat")).setValue(false);
    q->post();
    q->first();
    ASSERT_TRUE(q->locate(QStringLiteral("scv"), 2));
    EXPECT_FALSE(q->fieldByName(QStringLiteral("selectat")).asBoolean());
    ASSERT_TRUE(q->locate(QStringLiteral("scv"), 1));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("selectat")).asBoolean());

    q->edit();
    // failureOf returns the error text, so a non-empty result means the change to cant was
    // refused.
    EXPECT_FALSE(wqivtest::failureOf([q] { q->fieldByName(QStringLiteral("cant")).setValue(99); }).isEmpty());
    // The edit is cancelled first, so the delete is tried from browse state, not while the record
    // is still being edited.
    q->cancel();
    EXPECT_FALSE(wqivtest::failureOf([q] { q->remove(); }).isEmpty());
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_FALSE(wqivtest::failureOf([q] {
                     q->append();
                     q->post();
                 }).isEmpty());
    // A refused post may leave the query in insert state; cancelling it keeps the later steps from
    // running on a half-made row.
    if (q->isEditing())
        q->cancel();
    EXPECT_EQ(value(QStringLiteral("select string_agg(doc_poz::text, ';' order by scv) from doc_poz"
                                   " where nr_doc = 'TICK-1'")),
              before);

    q->refresh();
    EXPECT_EQ(wqivtest::shown(q, QStringLiteral("selectat")), (QStringList{"true", "true"}));
}

// Each case states whether its document is listed. F-STOC is listed even though its service line
// carries an AWB, while F-UNA is left out because one of its lines already has an AWB. F-SERV has
// only a non-stockable service line, F-GOL has no lines, and Cmd_C is not among the listed kinds.
TEST_F(AwbDatasetsTest, DocumentsStillWithoutAwb)
{
    const QString d = QStringLiteral("2030-02-01");
    struct Case
    {
        const char *kind;
        const char *nr;
        std::vector<std::pair<const char *, const char *>> lines; // article, awb
        bool listed;
    } cases[] = {
        {"AVZ_C", "F-STOC", {{"A-Stocabil", nullptr}, {"A-Serviciu", "9"}}, true},
        {"FactCI", "F-FINIT", {{"A-Produs finit", nullptr}}, true},
        {"RepServ", "F-REP", {{"A-Usor", nullptr}}, true},
        {"AVZ_C", "F-TOATE", {{"A-Stocabil", "1"}, {"A-Usor", "1"}}, false},
        {"AVZ_C", "F-UNA", {{"A-Stocabil", "2"}, {"A-Usor", nullptr}}, false},
        {"AVZ_C", "F-SERV", {{"A-Serviciu", nullptr}}, false},
        {"AVZ_C", "F-GOL", {}, false},
        {"Cmd_C", "F-CMD", {{"A-Stocabil", nullptr}}, false},
    };
    // RepServ is added as a document kind before its document is inserted. "on conflict do
    // nothing" keeps this from failing when the kind is already there.
    sql(QStringLiteral("insert into tip_doc (tip_doc) values ('RepServ') on conflict do nothing"));
    for (const Case &c : cases) {
        doc(d, QString::fromLatin1(c.kind), QString::fromLatin1(c.nr));
        // Line numbers restart at 1 for each document. A null awb in a case becomes an empty
        // QString, which line() writes as null.
        int scv = 0;
        for (auto [art, awb] : c.lines)
            line(d, c.kind, c.nr, ++scv, art, 1, 1, 19, awb ? QString::fromLatin1(awb) : QString());
    }
    // a cancelled note stays; an invoice made from a note never shows; one before the start date neither
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("F-ANULAT"), QStringLiteral("data_anulare"), QStringLiteral("now()"));
    line(d, "AVZ_C", "F-ANULAT", 1, "A-Stocabil", 1, 1);
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("F-SURSA"));
    line(d, "AVZ_C", "F-SURSA", 1, "A-Stocabil", 1, 1);
    doc(d, QStringLiteral("FactCI"), QStringLiteral("F-DIN-AVIZ"));
    line(d, "FactCI", "F-DIN-AVIZ", 1, "A-Stocabil", 1, 1);
    // The doc_creare row links F-SURSA as the source of F-DIN-AVIZ. The invoice then drops out of
    // the list while its source stays.
    sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)"
                       " values ('%1', 'AVZ_C', 'F-SURSA', '%1', 'FactCI', 'F-DIN-AVIZ')")
            .arg(d));
    // One day before the 2030-01-01 start date that docFaraAwb passes, so the document must not be
    // listed.
    doc(QStringLiteral("2029-12-31"), QStringLiteral("AVZ_C"), QStringLiteral("F-VECHI"));
    line(QStringLiteral("2029-12-31"), "AVZ_C", "F-VECHI", 1, "A-Stocabil", 1, 1);

    const QStringList listed = docFaraAwb();
    for (const Case &c : cases)
        EXPECT_EQ(listed.contains(QStringLiteral("%1 %2").arg(c.kind, c.nr)), c.listed) << c.kind << " " << c.nr;
    EXPECT_TRUE(listed.contains(QStringLiteral("AVZ_C F-ANULAT")));
    EXPECT_TRUE(listed.contains(QStringLiteral("AVZ_C F-SURSA")));
    EXPECT_FALSE(listed.contains(QStringLiteral("FactCI F-DIN-AVIZ")));
    EXPECT_FALSE(listed.contains(QStringLiteral("AVZ_C F-VECHI")));
}

// C-2 names order C-BAZA as its base, while C-1 names C-2, a note, so only C-2 gets order columns.
// C-2's warehouse is moved to 'AM2' so that magazie_punct_lucru can be checked against that
// warehouse's 'Punct 2'.
TEST_F(AwbDatasetsTest, DocumentsWithoutAwbColumnsOrderTickAndFilter)
{
    const QString d = QStringLiteral("2030-03-01");
    doc(d, QStringLiteral("Cmd_C"), QStringLiteral("C-BAZA"));
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("C-2"),
        QStringLiteral("data_doc_baza,tip_doc_baza,nr_doc_baza,mod_livrare_marfa"),
        QStringLiteral("'%1','Cmd_C','C-BAZA','Curier'").arg(d));
    sql(QStringLiteral("update doc set partener = 'a-mic client', magazie_sursa = 'AM2' where nr_doc = 'C-2'"));
    line(d, "AVZ_C", "C-2", 1, "A-Stocabil", 1, 1);
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("C-1"), QStringLiteral("data_doc_baza,tip_doc_baza,nr_doc_baza"),
        QStringLiteral("'%1','AVZ_C','C-2'").arg(d));
    line(d, "AVZ_C", "C-1", 1, "A-Stocabil", 1, 1);

    // Called only to open dsDocFaraAwb with its start date; the list it returns is not used.
    docFaraAwb();
    data::Query *q = dmAWB->dsDocFaraAwb;
    // partner first: "A-Client SRL" sorts before "a-mic client"
    q->setFilter(QStringLiteral("nr_doc like 'c-%'")); // text filtering ignores case
    q->setFiltered(true);
    EXPECT_EQ(wqivtest::shown(q, QStringLiteral("nr_doc")), (QStringList{"C-1", "C-2"}));
    ASSERT_TRUE(q->locate(QStringLiteral("nr_doc"), QStringLiteral("C-2")));
    EXPECT_EQ(q->fieldByName(QStringLiteral("tip_cmdc")).asString(), QStringLiteral("Cmd_C"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("nr_cmdc")).asString(), QStringLiteral("C-BAZA"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("data_cmdc")).asDate(), QDate(2030, 3, 1));
    EXPECT_EQ(q->fieldByName(QStringLiteral("magazie_punct_lucru")).asString(), QStringLiteral("Punct 2"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("mod_livrare_marfa")).asString(), QStringLiteral("Curier"));
    EXPECT_FALSE(q->fieldByName(QStringLiteral("doc_id")).isNull());
    ASSERT_TRUE(q->locate(QStringLiteral("nr_doc"), QStringLiteral("C-1")));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("tip_cmdc")).isNull()); // base is not an order
    EXPECT_TRUE(q->fieldByName(QStringLiteral("nr_cmdc")).isNull());

    // Unlike dsAwbPoz, whose lines start ticked, documents here start unticked.
    EXPECT_FALSE(q->fieldByName(QStringLiteral("selected")).asBoolean());
    q->edit();
    q->fieldByName(QStringLiteral("selected")).setValue(true);
    q->post();
    EXPECT_TRUE(q->fieldByName(QStringLiteral("selected")).asBoolean());
    q->edit();
    // Columns other than the tick are read-only, so setting partener fails while the row is in
    // edit state.
    EXPECT_FALSE(wqivtest::failureOf([q] { q->fieldByName(QStringLiteral("partener")).setValue("x"); }).isEmpty());
    q->cancel();
    // the filter stays in force across a re-query
    q->refresh();
    EXPECT_EQ(wqivtest::shown(q, QStringLiteral("nr_doc")), (QStringList{"C-1", "C-2"}));
}

// Given the invoice's key in the parameters, the query returns the source document recorded for it
// in doc_creare.
TEST_F(AwbDatasetsTest, InvoiceSourceQuery)
{
    const QString d = QStringLiteral("2026-04-05");
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("VF-AVZ"));
    doc(d, QStringLiteral("FactCI"), QStringLiteral("VF-FACT"));
    sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)"
                       " values ('%1', 'AVZ_C', 'VF-AVZ', '%1', 'FactCI', 'VF-FACT')")
            .arg(d));
    data::Query *q = dmAWB->dsVerifFactGenerata;
    q->setParam(QStringLiteral("PDATA_DOC"), QDate(2026, 4, 5));
    q->setParam(QStringLiteral("ptip_doc"), QStringLiteral("FactCI"));
    q->setParam(QStringLiteral("pnr_doc"), QStringLiteral("VF-FACT"));
    q->open();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("tip_doc")).asString(), QStringLiteral("AVZ_C"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("nr_doc")).asString(), QStringLiteral("VF-AVZ"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("data_doc")).asDate(), QDate(2026, 4, 5));
}

// The one-document FAN Courier write: the AWB row, then the chosen lines "1, 3" and no other,
// not even the same line numbers of another document.
TEST_F(AwbDatasetsTest, ClientWritesAwbAndMarksChosenLines)
{
    const QString d = QStringLiteral("2026-04-06");
    for (const char *nr : {"W-1", "W-2"}) {
        doc(d, QStringLiteral("AVZ_C"), QString::fromLatin1(nr));
        for (int scv = 1; scv <= 4; ++scv)
            line(d, "AVZ_C", nr, scv, "A-Stocabil", 1, 1);
    }
    data::Sql *w = dmAWB->cmdScrieAWB;
    w->setParam(QStringLiteral("pawb"), QStringLiteral("FAN-555"));
    w->setParam(QStringLiteral("pfirma_curier"), QStringLiteral("Fan Courier"));
    w->setParam(QStringLiteral("pdata_doc"), QDate(2026, 4, 6));
    w->setParam(QStringLiteral("ptip_doc"), QStringLiteral("AVZ_C"));
    w->setParam(QStringLiteral("pnr_doc"), QStringLiteral("W-1"));
    w->setParam(QStringLiteral("pdata_awb"), QDate::currentDate());
    w->setParam(QStringLiteral("ptip_flux_awb"), QStringLiteral("trimitere"));
    w->setParam(QStringLiteral("ptip_awb"), QStringLiteral("Standard"));
    w->setParam(QStringLiteral("ploc_emitere_awb"), QStringLiteral("A-Cont Fan"));
    // The write is expected to insert exactly one AWB row.
    EXPECT_EQ(w->execute(), 1);

    data::Sql *u = dmAWB->cmdActualizeazaDoc_poz;
    u->setParam(QStringLiteral("pAwb"), QStringLiteral("FAN-555"));
    u->setParam(QStringLiteral("pfirma_curier"), QStringLiteral("Fan Courier"));
    u->setParam(QStringLiteral("pdatadoc"), QDate(2026, 4, 6));
    u->setParam(QStringLiteral("pTipDoc"), QStringLiteral("AVZ_C"));
    u->setParam(QStringLiteral("pNrDoc"), QStringLiteral("W-1"));
    // The line numbers are passed as one text list, "1, 3", not one parameter per line; two lines
    // change as a result.
    u->setParam(QStringLiteral("pScv"), QStringLiteral("1, 3"));
    EXPECT_EQ(u->execute(), 2);
    EXPECT_EQ(value(QStringLiteral("select string_agg(nr_doc || ':' || scv || '=' || coalesce(awb || '/' || firma_curier, '-'),"
                                   " ' ' order by nr_doc, scv) from doc_poz where nr_doc in ('W-1', 'W-2')")),
              QStringLiteral("W-1:1=FAN-555/Fan Courier W-1:2=- W-1:3=FAN-555/Fan Courier W-1:4=- "
                             "W-2:1=- W-2:2=- W-2:3=- W-2:4=-"));
    // the document's AWB list shows it with the account that issued it
    EXPECT_EQ(value(QStringLiteral("select tip_flux_awb || '|' || tip_awb || '|' || client_id || '|' || adresa_ip"
                                   " from view_awb where awb = 'FAN-555'")),
              QStringLiteral("trimitere|Standard|7001|127.0.0.1:1"));

    // the same AWB twice on one document is a server error that reaches the caller with its text
    const QString err = wqivtest::failureOf([w] { w->execute(); });
    // Re-running w with unchanged parameters inserts the same AWB for the same document. The
    // server rejects it, and its error text, naming awb_pkey, comes back through failureOf.
    EXPECT_TRUE(err.contains(QStringLiteral("awb_pkey"))) << err.toStdString(); // in the server's language
}

// A user whose lines were read before another user shipped them records his own AWB in one
// transaction: it is refused, the lines keep the first AWB and nothing of the second stays. Once
// the first AWB is deleted the lines can go with another.
TEST_F(AwbDatasetsTest, LinesShippedMeanwhileKeepTheirAwb)
{
    const QString d = QStringLiteral("2026-04-07");
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("W-3"));
    for (int scv = 1; scv <= 4; ++scv)
        line(d, "AVZ_C", "W-3", scv, "A-Stocabil", 1, 1);
    // The AWB insert and the line update run in one transaction on conQiv. When the update is
    // refused, the AWB row written just before is rolled back with it, which the state check below
    // relies on.
    auto record = [](const QString &awb, const QString &firma, const QString &scv) {
        data::inTransaction(*dmCon->conQiv, [&] {
            data::Sql *w = dmAWB->cmdScrieAWB;
            w->setParam(QStringLiteral("pawb"), awb);
            w->setParam(QStringLiteral("pfirma_curier"), firma);
            w->setParam(QStringLiteral("pdata_doc"), QDate(2026, 4, 7));
            w->setParam(QStringLiteral("ptip_doc"), QStringLiteral("AVZ_C"));
            w->setParam(QStringLiteral("pnr_doc"), QStringLiteral("W-3"));
            w->setParam(QStringLiteral("pdata_awb"), QDate::currentDate());
            w->setParam(QStringLiteral("ptip_flux_awb"), QStringLiteral("trimitere"));
            w->setParam(QStringLiteral("ptip_awb"), QStringLiteral("Standard"));
            w->setParam(QStringLiteral("ploc_emitere_awb"), QStringLiteral("A-Cont Fan"));
            w->execute();
            data::Sql *u = dmAWB->cmdActualizeazaDoc_poz;
            u->setParam(QStringLiteral("pawb"), awb);
            u->setParam(QStringLiteral("pfirma_curier"), firma);
            u->setParam(QStringLiteral("pDataDoc"), QDate(2026, 4, 7));
            u->setParam(QStringLiteral("pTipDoc"), QStringLiteral("AVZ_C"));
            u->setParam(QStringLiteral("pNrDoc"), QStringLiteral("W-3"));
            u->setParam(QStringLiteral("pScv"), scv);
            u->execute();
        });
    };
    // Reads the lines of W-3 as "scv=awb/courier" (with '-' when there is no AWB), then " | ",
    // then the AWB rows of W-3 sorted by number.
    auto state = [] {
        return value(QStringLiteral("select (select string_agg(scv || '=' || coalesce(awb || '/' || firma_curier, '-'),"
                                    " ' ' order by scv) from doc_poz where nr_doc = 'W-3') || ' | ' ||"
                                    " (select coalesce(string_agg(awb || '/' || firma_curier, ' ' order by awb), '')"
                                    " from awb where nr_doc = 'W-3')"));
    };
    record(QStringLiteral("FAN-701"), QStringLiteral("Fan Courier"), QStringLiteral("1, 3"));

    const struct
    {
        const char *awb, *firma, *scv, *refusal;
    } refused[] = {
        {"FAN-702", "Fan Courier", "3, 4",
         "Pozitia 3 a documentului AVZ_C nr. W-3 are deja AWB-ul FAN-701 (Fan Courier); AWB FAN-702 nu s-a"
         " inregistrat."},
        // the same number at another courier is another AWB
        {"FAN-701", "DPD", "1",
         "Pozitia 1 a documentului AVZ_C nr. W-3 are deja AWB-ul FAN-701 (Fan Courier); AWB FAN-701 nu s-a"
         " inregistrat."},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.awb + std::string(" ") + c.firma);
        const QString err = wqivtest::failureOf([&] {
            record(QString::fromLatin1(c.awb), QString::fromLatin1(c.firma), QString::fromLatin1(c.scv));
        });
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.refusal))) << err.toStdString();
        EXPECT_EQ(state(), QStringLiteral("1=FAN-701/Fan Courier 2=- 3=FAN-701/Fan Courier 4=- | FAN-701/Fan Courier"));
    }

    // the lines still free go with another AWB; deleted, the first AWB frees its lines for a new one
    record(QStringLiteral("FAN-703"), QStringLiteral("Fan Courier"), QStringLiteral("2, 4"));
    dmAWB->stergeAwbStersLaCurier(QStringLiteral("FAN-701"), QStringLiteral("Fan Courier"));
    record(QStringLiteral("DPD-704"), QStringLiteral("DPD"), QStringLiteral("1, 3"));
    EXPECT_EQ(state(), QStringLiteral("1=DPD-704/DPD 2=FAN-703/Fan Courier 3=DPD-704/DPD 4=FAN-703/Fan Courier |"
                                      " DPD-704/DPD FAN-703/Fan Courier"));

    // an AWB typed on a line by hand, with no AWB row behind it, can still be corrected
    doc(d, QStringLiteral("AVZ_C"), QStringLiteral("W-4"));
    // This line gets an AWB but no row in awb, and a plain update of it is still accepted.
    line(d, "AVZ_C", "W-4", 1, "A-Stocabil", 1, 1, 19, QStringLiteral("TASTAT-1"));
    sql(QStringLiteral("update doc_poz set awb = 'TASTAT-2' where nr_doc = 'W-4'"));
    EXPECT_EQ(value(QStringLiteral("select awb from doc_poz where nr_doc = 'W-4'")), QStringLiteral("TASTAT-2"));
}
