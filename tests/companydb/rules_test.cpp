// Rules of the company database's server functions and triggers that hold for one user alone:
// line values after discount, lot choice on receipts, article references, scans taken once, AWBs
// of a shipped document and of two couriers, transfers, balances that never go below zero and
// the numbering of typed numbers.

#include "CompanyDbFixture.h"

using namespace companydb;

namespace {

class RulesTest : public CompanyDbTest
{
};

QString docList(const QString &date, const QString &tip, const QString &nr)
{
    return QStringLiteral(R"([{"dataDoc":"%1","tipDoc":"%2","nrDoc":"%3"}])").arg(date, tip, nr);
}

// One row of the lot-selection table in the dataset storage JSON.
QString lotRow(const QString &nr, int scv, const QString &art, const QString &necesar, const QString &nrI, int scvI,
               const QString &selectat)
{
    return QStringLiteral(R"({"RowID":%2,"Original":{"data_doc":"20260401","tip_doc":"NIR","nr_doc":"%1","scv":%2,)"
                          R"("articol":"%3","cant_necesara":%4,"data_doc_i":"20260201","tip_doc_i":"NIR",)"
                          R"("nr_doc_i":"%5","scv_i":%6,"cant_selectata":%7}})")
        .arg(nr, QString::number(scv), art, necesar, nrI, QString::number(scvI), selectat);
}

QString lotChoice(const QStringList &rows)
{
    return QStringLiteral(R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"FDMemTable1",)"
                          R"("RowList":[%1]}]}}})")
        .arg(rows.join(u','));
}

QString quoted(QString text) { return QLatin1Char('\'') + text.replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''); }

} // namespace

// 10 pieces at 10 with a 50% discount and 19% VAT: the document is worth 59.50, and so are the
// cash on delivery of its AWB, the EDI line amount before VAT (50.00) and a supplier invoice's
// sums.
TEST_F(RulesTest, CashOnDeliveryAndEdiAmountCountTheLineDiscount)
{
    article(QStringLiteral("RR-DISC-A"));
    doc(QStringLiteral("2026-04-01"), QStringLiteral("FactCI"), QStringLiteral("RR-DISC-1"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-04-01"), QStringLiteral("FactCI"), QStringLiteral("RR-DISC-1"), 1,
         QStringLiteral("RR-DISC-A"), "10", "10", "50");
    EXPECT_EQ(value(QStringLiteral("select val_mon::text from doc where nr_doc = 'RR-DISC-1'")), QStringLiteral("59.50"));
    EXPECT_EQ(value(QStringLiteral("select pvalramburs::text from o_awb_multi_doc_get_info_curier(%1)")
                        .arg(quoted(docList("2026-04-01", "FactCI", "RR-DISC-1")))),
              QStringLiteral("59.5"));
    const QString xml =
        value(QStringLiteral("select fact from o_doc_process_gen_xml_factci('2026-04-01', 'FactCI', 'RR-DISC-1')"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Amount>50.00</Amount>"))) << xml.toStdString();

    // a supplier invoice's sums from its lines count the discount too
    doc(QStringLiteral("2026-04-01"), QStringLiteral("FactFI"), QStringLiteral("RR-DISC-F"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-04-01"), QStringLiteral("FactFI"), QStringLiteral("RR-DISC-F"), 1,
         QStringLiteral("RR-DISC-A"), "10", "10", "50");
    EXPECT_EQ(value(QStringLiteral("select marfa_sum || ' ' || tva_sum || ' ' || doc_sum from view_factFI_calc_sum"
                                   " where nr_doc = 'RR-DISC-F'")),
              QStringLiteral("50 9.5 59.5"));
}

// A receipt with an incoming line and a line sent back to the supplier: lots are chosen for the
// line sent back only, and the incoming goods are counted once.
TEST_F(RulesTest, LotChoiceOnAReceiptTakesOnlyTheLinesThatTakeGoodsOut)
{
    const QString art = QStringLiteral("RR-LOT-A");
    article(art);
    receive(QStringLiteral("RR-LOT-IN"), QStringLiteral("CR1"), art, QStringLiteral("20"), QStringLiteral("5"),
            QStringLiteral("'L1'"));
    for (const QString &nr : {QStringLiteral("RR-LOT-R1"), QStringLiteral("RR-LOT-R2")}) {
        doc(QStringLiteral("2026-04-01"), QStringLiteral("NIR"), nr, QStringLiteral("CR1"));
        line(QStringLiteral("2026-04-01"), QStringLiteral("NIR"), nr, 1, art, "10", "6");
        line(QStringLiteral("2026-04-01"), QStringLiteral("NIR"), nr, 2, art, "-2", "5");
    }
    const QString call = QStringLiteral("select o_stoc_scad_oferta_json(%1)");

    EXPECT_EQ(errorOf(call.arg(quoted(lotChoice({lotRow("RR-LOT-R1", 2, art, "-2", "RR-LOT-IN", 1, "2")})))),
              QString());
    EXPECT_EQ(stock(QStringLiteral("CR1"), art), QStringLiteral("28.000"));
    EXPECT_EQ(value(QStringLiteral("select cant_sold::text from view_stoc_curent_doc_poz where nr_doc_i = 'RR-LOT-IN'")),
              QStringLiteral("18.000"));

    // a lot chosen for the incoming line too would count those goods twice
    EXPECT_EQ(errorOf(call.arg(quoted(lotChoice({lotRow("RR-LOT-R2", 1, art, "10", "RR-LOT-IN", 1, "10"),
                                                 lotRow("RR-LOT-R2", 2, art, "-2", "RR-LOT-IN", 1, "2")})))),
              QStringLiteral("Pozitia 1 intra in stoc; nu i se aleg loturi."));
    EXPECT_EQ(stock(QStringLiteral("CR1"), art), QStringLiteral("28.000"));
}

// A line names an article that exists: one with a trailing space is refused, so the stock
// operation never skips it.
TEST_F(RulesTest, LineWithAnUnknownArticleIsRefused)
{
    article(QStringLiteral("RR-ART-A"));
    doc(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-ART-1"), QStringLiteral("CR1"));
    EXPECT_EQ(errorOf(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                                     " values ('2026-04-01', 'AVZ_C', 'RR-ART-1', 'RR-ART-A ', 1, 1)")),
              QStringLiteral("Articolul \"RR-ART-A \" nu exista."));
    line(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-ART-1"), 1, QStringLiteral("RR-ART-A"),
         "1", "1");
    EXPECT_EQ(errorOf(QStringLiteral("update doc_poz set articol = 'RR-ART-B' where nr_doc = 'RR-ART-1'")),
              QStringLiteral("Articolul \"RR-ART-B\" nu exista."));
}

// Scans become lines once: importing again adds only what was scanned since.
TEST_F(RulesTest, ScansBecomeLinesOnce)
{
    article(QStringLiteral("RR-SCAN-A"), QStringLiteral("RR-SCAN-CB"));
    doc(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-SCAN-1"), QStringLiteral("CR1"));
    const QString scan = QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant)"
                                        " values ('2026-04-01', 'AVZ_C', 'RR-SCAN-1', 'RR-SCAN-CB', %1)");
    const QString import =
        QStringLiteral("select o_gen_doc_poz_scanate_terminale_mobile('2026-04-01', 'AVZ_C', 'RR-SCAN-1', true)");
    const QString lines = QStringLiteral("select string_agg(cant::text, ' ' order by scv) from doc_poz"
                                         " where nr_doc = 'RR-SCAN-1'");
    sql(scan.arg(3) + u';' + scan.arg(2));
    sql(import);
    EXPECT_EQ(value(lines), QStringLiteral("5.000"));
    sql(import);
    EXPECT_EQ(value(lines), QStringLiteral("5.000"));
    sql(scan.arg(4));
    sql(import);
    EXPECT_EQ(value(lines), QStringLiteral("5.000 4.000"));
}

// Every line already travels with an AWB: another AWB for the document is refused; the same AWB
// recorded again is not.
TEST_F(RulesTest, AnotherAwbForAShippedDocumentIsRefused)
{
    article(QStringLiteral("RR-AWB-A"));
    doc(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-AWB-D"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-AWB-D"), 1, QStringLiteral("RR-AWB-A"),
         "1", "1");
    line(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-AWB-D"), 2, QStringLiteral("RR-AWB-A"),
         "2", "1");
    const QString write = QStringLiteral("select o_awb_multi_doc_scrie_awb(%1, '%2', 'trimitere', 'Standard', 'Sediu')")
                              .arg(quoted(docList("2026-04-01", "AVZ_C", "RR-AWB-D")));
    sql(write.arg(QStringLiteral("RR-AWB-1")));
    EXPECT_EQ(errorOf(write.arg(QStringLiteral("RR-AWB-1"))), QString());
    EXPECT_EQ(errorOf(write.arg(QStringLiteral("RR-AWB-2"))),
              QStringLiteral("Documentul AVZ_C nr. RR-AWB-D are deja AWB pe toate pozitiile; AWB RR-AWB-2 nu s-a "
                             "inregistrat."));
    EXPECT_EQ(value(QStringLiteral("select count(*)::text from awb where awb = 'RR-AWB-2'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select string_agg(awb, ' ' order by scv) from doc_poz where nr_doc = 'RR-AWB-D'")),
              QStringLiteral("RR-AWB-1 RR-AWB-1"));
}

// Two couriers gave the same number: deleting one courier's AWB leaves the other's; without the
// courier the number is ambiguous and refused.
TEST_F(RulesTest, DeletingAnAwbKeepsAnotherCouriersSameNumber)
{
    article(QStringLiteral("RR-DEL-A"));
    for (const char *nr : {"RR-DEL-1", "RR-DEL-2"}) {
        doc(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QLatin1String(nr), QStringLiteral("CR1"));
        line(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QLatin1String(nr), 1, QStringLiteral("RR-DEL-A"),
             "1", "1");
    }
    sql(QStringLiteral("select o_awb_inregistreaza(%1, 'RR-777', 'Fan Courier', 'trimitere', 'Standard', 'Sediu', null);"
                       "select o_awb_inregistreaza(%2, 'RR-777', 'DPD', 'trimitere', '2505', 'Vanzari',"
                       " array['RR-777-2'])")
            .arg(quoted(docList("2026-04-01", "AVZ_C", "RR-DEL-1")), quoted(docList("2026-04-01", "AVZ_C", "RR-DEL-2"))));
    const QString state = QStringLiteral(
        "select (select string_agg(firma_curier || ':' || nr_doc, ' ' order by firma_curier) from awb where awb = 'RR-777')"
        " || ' | ' || (select string_agg(nr_doc || '=' || coalesce(awb, '-'), ' ' order by nr_doc) from doc_poz"
        "              where nr_doc like 'RR-DEL-%')"
        " || ' | ' || (select count(*) from awb_colete where awb = 'RR-777')");

    EXPECT_EQ(errorOf(QStringLiteral("select o_awb_sterge('RR-777')")),
              QStringLiteral("AWB RR-777 exista la mai multe firme de curierat (DPD, Fan Courier); precizati firma."));
    EXPECT_EQ(value(state), QStringLiteral("DPD:RR-DEL-2 Fan Courier:RR-DEL-1 | RR-DEL-1=RR-777 RR-DEL-2=RR-777 | 1"));
    sql(QStringLiteral("select o_awb_sterge('RR-777', 'DPD')"));
    EXPECT_EQ(value(state), QStringLiteral("Fan Courier:RR-DEL-1 | RR-DEL-1=RR-777 RR-DEL-2=- | 0"));
    // one courier left: the number alone is enough again
    sql(QStringLiteral("select o_awb_sterge('RR-777')"));
    EXPECT_EQ(value(QStringLiteral("select count(*)::text from awb where awb = 'RR-777'")), QStringLiteral("0"));
}

// A transfer takes the goods out of its source warehouse and into its destination; undoing it
// takes them back, unless the destination has used them meanwhile.
TEST_F(RulesTest, TransferMovesTheGoodsIntoTheDestination)
{
    const QString art = QStringLiteral("RR-BT-A");
    article(art);
    receive(QStringLiteral("RR-BT-NIR"), QStringLiteral("CR1"), art, QStringLiteral("10"));
    doc(QStringLiteral("2026-04-02"), QStringLiteral("BT"), QStringLiteral("RR-BT-1"), QStringLiteral("CR1"),
        QStringLiteral(", magazie_dest"), QStringLiteral(", 'CR2'"));
    line(QStringLiteral("2026-04-02"), QStringLiteral("BT"), QStringLiteral("RR-BT-1"), 1, art, "4", "5");
    const QString both = QStringLiteral("select (select cant from stoc_curent_ma where magazie_sursa = 'CR1' and articol = '%1')"
                                        " || ' ' || coalesce((select cant from stoc_curent_ma where magazie_sursa = 'CR2'"
                                        " and articol = '%1'), 0)")
                             .arg(art);

    sql(QStringLiteral("select o_stoc_scad('2026-04-02', 'BT', 'RR-BT-1')"));
    EXPECT_EQ(value(both), QStringLiteral("6.000 4.000"));
    sql(QStringLiteral("select o_stoc_scad_anul('rt-user', '2026-04-02', 'BT', 'RR-BT-1')"));
    EXPECT_EQ(value(both), QStringLiteral("10.000 0.000"));

    // the shop sells one of the four received: the transfer can no longer be undone
    sql(QStringLiteral("select o_stoc_scad('2026-04-02', 'BT', 'RR-BT-1')"));
    doc(QStringLiteral("2026-04-03"), QStringLiteral("AVZ_C"), QStringLiteral("RR-BT-AVZ"), QStringLiteral("CR2"));
    line(QStringLiteral("2026-04-03"), QStringLiteral("AVZ_C"), QStringLiteral("RR-BT-AVZ"), 1, art, "1", "9");
    sql(QStringLiteral("select o_stoc_scad('2026-04-03', 'AVZ_C', 'RR-BT-AVZ')"));
    EXPECT_EQ(errorOf(QStringLiteral("select o_stoc_scad_anul('rt-user', '2026-04-02', 'BT', 'RR-BT-1')")),
              QStringLiteral("Stoc insuficient pentru articolul RR-BT-A in magazia destinatie CR2: necesar 4.000."));
    EXPECT_EQ(value(both), QStringLiteral("6.000 3.000"));

    doc(QStringLiteral("2026-04-02"), QStringLiteral("BT"), QStringLiteral("RR-BT-2"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-04-02"), QStringLiteral("BT"), QStringLiteral("RR-BT-2"), 1, art, "1", "5");
    EXPECT_EQ(errorOf(QStringLiteral("select o_stoc_scad('2026-04-02', 'BT', 'RR-BT-2')")),
              QStringLiteral("Completati magazie destinatie!"));
}

// Neither a warehouse balance nor a lot goes below zero, whatever writes them.
TEST_F(RulesTest, StockAndLotBalancesNeverGoBelowZero)
{
    const QString art = QStringLiteral("RR-BAL-A");
    article(art);
    receive(QStringLiteral("RR-BAL-NIR"), QStringLiteral("CR1"), art, QStringLiteral("10"), QStringLiteral("5"),
            QStringLiteral("'B1'"));
    EXPECT_TRUE(errorOf(QStringLiteral("update stoc_curent_ma set cant = -1 where magazie_sursa = 'CR1' and articol = '%1'")
                            .arg(art))
                    .contains(QStringLiteral("stoc_curent_ma_cant_pozitiva")));

    doc(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-BAL-1"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-04-01"), QStringLiteral("AVZ_C"), QStringLiteral("RR-BAL-1"), 1, art, "11", "5");
    EXPECT_EQ(errorOf(QStringLiteral("insert into doc_poz_scad (data_doc, tip_doc, nr_doc, scv, magazie, articol,"
                                     " data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant) values ('2026-04-01', 'AVZ_C',"
                                     " 'RR-BAL-1', 1, 'CR1', '%1', '2026-02-01', 'NIR', 'RR-BAL-NIR', 1, 11)")
                          .arg(art)),
              QStringLiteral("Lotul documentului NIR nr. RR-BAL-NIR pozitia 1 ar iesi cu 11.000 din 10.000."));
    EXPECT_EQ(stock(QStringLiteral("CR1"), art), QStringLiteral("10.000"));
}

// A typed number is unique within its kind; when it is the one the series shows next, the series
// moves past it. Supplier documents keep the suppliers' numbers, which may coincide.
TEST_F(RulesTest, TypedNumbersAndTheSeries)
{
    sql(QStringLiteral("insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('NP', '', 'NP', 40)"));
    const QString counter = QStringLiteral("select nr_curent::text from doc_numerotare where tip_doc = 'NP'");
    const QString proposed = QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('NP', 'rt-user', 'CR1', '2026-04-01')");
    EXPECT_EQ(value(proposed), QStringLiteral("NP41"));

    doc(QStringLiteral("2026-04-01"), QStringLiteral("NP"), QStringLiteral("NP45"), QStringLiteral("CR1"));
    EXPECT_EQ(value(counter), QStringLiteral("40"));
    doc(QStringLiteral("2026-04-01"), QStringLiteral("NP"), QStringLiteral("NP41"), QStringLiteral("CR1"));
    EXPECT_EQ(value(counter), QStringLiteral("41"));
    EXPECT_EQ(value(proposed), QStringLiteral("NP42"));

    for (const char *date : {"2026-04-01", "2026-04-02"})
        EXPECT_EQ(errorOf(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc) values ('%1', 'NP', 'NP41')")
                              .arg(QLatin1String(date))),
                  QStringLiteral("Documentul NP nr. NP41 exista deja."));
    EXPECT_EQ(errorOf(QStringLiteral("update doc set nr_doc = 'NP41' where tip_doc = 'NP' and nr_doc = 'NP45'")),
              QStringLiteral("Documentul NP nr. NP41 exista deja."));

    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener) values"
                       " ('2026-04-01', 'FactFI', 'RR-F100', 'RT-Client SRL'),"
                       " ('2026-04-02', 'FactFI', 'RR-F100', 'RT-Furnizor SRL')"));
    EXPECT_EQ(value(QStringLiteral("select count(*)::text from doc where nr_doc = 'RR-F100'")), QStringLiteral("2"));
}

// One transaction numbering many documents (an import, a generation of many at once) holds no
// lock per number: 20,000 documents, half typed and half numbered by their series, keep the
// transaction's locks well within the 64 per connection of the server's default lock table.
TEST_F(RulesTest, OneTransactionNumbersManyDocuments)
{
    Session s;
    EXPECT_EQ(s.value(QStringLiteral("show max_locks_per_transaction")), QStringLiteral("64"));
    sql(QStringLiteral("insert into tip_doc (tip_doc, denumire) values ('RR-MANY', 'multe');"
                       " insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('RR-MANY', '', 'RM', 0)"));
    s.exec(QStringLiteral("begin"));
    const QString made = s.error(QStringLiteral(
        "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa)"
        " select date '2026-04-01' + i % 30, 'RR-MANY', 'RT' || i, 'CR1' from generate_series(1, 10000) i;"
        " insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa)"
        " select date '2026-04-01' + i % 30, 'RR-MANY', '', 'CR2' from generate_series(1, 10000) i"));
    EXPECT_TRUE(made.isNull()) << made.toStdString();
    EXPECT_EQ(s.value(QStringLiteral("select count(*)::text || ' ' || count(distinct nr_doc) || ' '"
                                     " || count(*) filter (where nr_doc like 'RM%') from doc where tip_doc = 'RR-MANY'")),
              QStringLiteral("20000 20000 10000"));
    EXPECT_EQ(s.value(QStringLiteral("select nr_curent::text from doc_numerotare where tip_doc = 'RR-MANY'")),
              QStringLiteral("10000"));
    EXPECT_LT(s.value(QStringLiteral("select count(*) from pg_locks where pid = pg_backend_pid()")).toInt(), 64);
    // the shared test database stays small
    s.exec(QStringLiteral("rollback"));
}
