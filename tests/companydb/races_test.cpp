// Two users at once on the company database: one holds its transaction open (its change made, not
// yet committed) while the other runs; the first commits once the second waits for it or is done.
// What both leave behind must be what one user after the other would have left.

#include "CompanyDbFixture.h"

using namespace companydb;

namespace {

class RacesTest : public CompanyDbTest
{
};

QString linesSum(const QString &nr)
{
    return value(QStringLiteral("select coalesce(round(sum(cant * pret), 2), 0)::text from doc_poz"
                                " where tip_doc = 'AVZ_C' and nr_doc = '%1'")
                     .arg(nr));
}

QString headerMarfa(const QString &nr)
{
    return value(QStringLiteral("select val_mon_marfa::text from doc where tip_doc = 'AVZ_C' and nr_doc = '%1'").arg(nr));
}

} // namespace

// Two users change different lines of one document: the header's totals follow both.
TEST_F(RacesTest, TotalsFollowTwoUsersEditingLinesOfOneDocument)
{
    const struct
    {
        const char *nr;
        const char *second;
    } cases[] = {
        {"RT-TOT-1", "update doc_poz set cant = 7 where tip_doc = 'AVZ_C' and nr_doc = 'RT-TOT-1' and scv = 2"},
        {"RT-TOT-2", "delete from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'RT-TOT-2' and scv = 2"},
    };
    article(QStringLiteral("RT-TOT-A"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        const QString nr = QString::fromLatin1(c.nr);
        doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), nr, QStringLiteral("CR1"));
        line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), nr, 1, QStringLiteral("RT-TOT-A"), "1", "10");
        line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), nr, 2, QStringLiteral("RT-TOT-A"), "1", "100");
        const Overlap o = overlap(
            QStringLiteral("update doc_poz set cant = 5 where tip_doc = 'AVZ_C' and nr_doc = '%1' and scv = 1").arg(nr),
            QString::fromLatin1(c.second));
        EXPECT_TRUE(o.state == Second::Blocked) << "the second user did not wait for the first";
        EXPECT_TRUE(o.secondError.isNull()) << o.secondError.toStdString();
        EXPECT_EQ(headerMarfa(nr), linesSum(nr));
    }
}

// A line changed while the document is being operated in stock waits for the operation and is
// then refused: the line keeps the quantity that left stock.
TEST_F(RacesTest, LineChangeWaitsForTheStockOperationAndIsRefused)
{
    article(QStringLiteral("RT-STOC-A"));
    receive(QStringLiteral("RT-STOC-NIR"), QStringLiteral("CR1"), QStringLiteral("RT-STOC-A"), QStringLiteral("100"));
    doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-STOC-1"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-STOC-1"), 1,
         QStringLiteral("RT-STOC-A"), "1", "10");

    const Overlap o = overlap(QStringLiteral("select o_stoc_scad('2026-03-02', 'AVZ_C', 'RT-STOC-1')"),
                              QStringLiteral("update doc_poz set cant = 60 where tip_doc = 'AVZ_C'"
                                             " and nr_doc = 'RT-STOC-1' and scv = 1"));
    EXPECT_TRUE(o.state == Second::Blocked) << "the second user did not wait for the first";
    EXPECT_EQ(o.secondError, QStringLiteral("Documentul AVZ_C nr. RT-STOC-1 este operat in stoc; anulati operarea ca "
                                            "sa-i modificati pozitiile."));
    EXPECT_EQ(value(QStringLiteral("select cant::text from doc_poz where nr_doc = 'RT-STOC-1'")), QStringLiteral("1.000"));
    EXPECT_EQ(stock(QStringLiteral("CR1"), QStringLiteral("RT-STOC-A")), QStringLiteral("99.000"));
}

// The same source turned twice into the same kind of target by two users at once: the second
// finds the work done and is refused, or (scans) finds nothing left to take.
TEST_F(RacesTest, OneSourceIsNotUsedTwiceByTwoUsers)
{
    article(QStringLiteral("RT-GEN-A"));
    receive(QStringLiteral("RT-GEN-NIR"), QStringLiteral("CR1"), QStringLiteral("RT-GEN-A"), QStringLiteral("100"));
    // an order of 10 pieces
    doc(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_C"), QStringLiteral("RT-CMD-1"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_C"), QStringLiteral("RT-CMD-1"), 1, QStringLiteral("RT-GEN-A"),
         "10", "20");
    // an order delivered by one note, not invoiced yet
    doc(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_C"), QStringLiteral("RT-CMD-2"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_C"), QStringLiteral("RT-CMD-2"), 1, QStringLiteral("RT-GEN-A"),
         "5", "20");
    doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-2"), QStringLiteral("CR1"),
        QStringLiteral(", data_doc_baza, tip_doc_baza, nr_doc_baza"), QStringLiteral(", '2026-03-01', 'Cmd_C', 'RT-CMD-2'"));
    line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-2"), 1, QStringLiteral("RT-GEN-A"),
         "5", "20");
    // a delivery note operated in stock, to be received in the shop
    doc(QStringLiteral("2026-03-04"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-3"), QStringLiteral("CR1"),
        QStringLiteral(", magazie_dest"), QStringLiteral(", 'CR2'"));
    line(QStringLiteral("2026-03-04"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-3"), 1, QStringLiteral("RT-GEN-A"),
         "4", "20");
    sql(QStringLiteral("select o_stoc_scad('2026-03-04', 'AVZ_C', 'RT-AVZ-3')"));
    // a supplier order for the outside warehouse
    doc(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_F"), QStringLiteral("RT-CMDF-4"), QStringLiteral("CRW"),
        QStringLiteral(", magazie_dest"), QStringLiteral(", 'CRW'"));
    line(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_F"), QStringLiteral("RT-CMDF-4"), 1,
         QStringLiteral("RT-GEN-A"), "3", "5");
    // an order with goods scanned on the terminals
    article(QStringLiteral("RT-GEN-S"), QStringLiteral("RT-GEN-CB"));
    doc(QStringLiteral("2026-03-01"), QStringLiteral("Cmd_C"), QStringLiteral("RT-SCAN-5"), QStringLiteral("CR1"));
    sql(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant) values"
                       " ('2026-03-01', 'Cmd_C', 'RT-SCAN-5', 'RT-GEN-CB', 2), ('2026-03-01', 'Cmd_C', 'RT-SCAN-5',"
                       " 'RT-GEN-CB', 1)"));
    // a partner's delivery note awaiting its invoice
    doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-7"), QStringLiteral("CR1"),
        QStringLiteral(", tip_doc_fel"), QStringLiteral(", 'Urmeaza factura'"));
    line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AVZ-7"), 1, QStringLiteral("RT-GEN-A"),
         "1", "20");
    // a note of two lines to ship
    doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AWB-6"), QStringLiteral("CR1"));
    line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AWB-6"), 1, QStringLiteral("RT-GEN-A"),
         "1", "20");
    line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AWB-6"), 2, QStringLiteral("RT-GEN-A"),
         "2", "20");
    // and one whose lines the FAN Courier dialog marks one by one
    doc(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AWB-8"), QStringLiteral("CR1"));
    for (int scv = 1; scv <= 3; ++scv)
        line(QStringLiteral("2026-03-02"), QStringLiteral("AVZ_C"), QStringLiteral("RT-AWB-8"), scv,
             QStringLiteral("RT-GEN-A"), "1", "20");

    const QString restCmd = QStringLiteral(
        "select * from o_gen_avz_fact_din_rest_livr_cmdc('rt-user', '2026-03-03', '%1', null, 'Lei', '2026-03-01',"
        " 'Cmd_C', 'RT-CMD-1', false, false)");
    const QString factCmd = QStringLiteral(
        "select * from o_gen_fact_din_avizele_cmdc('rt-user', '2026-03-01', 'Cmd_C', 'RT-CMD-2', 'Cumulat pe articol',"
        " '2026-03-05', 'FactCI', 'Lei', null, '', '')");
    const QString nir = QStringLiteral(
        "select o_gen_generare_NIR('2026-03-06', 'NIR', '%1', 'CR2', 'rt-user', 'rt-user', '2026-03-04', 'AVZ_C',"
        " 'RT-AVZ-3')");
    const QString wms = QStringLiteral(
        "select * from o_gen_cmdWmsR_din_cmdF('rt-user', '2026-03-01', 'Cmd_F', 'RT-CMDF-4', '2026-03-07', 'CmdWmsR', '')");
    // the one-partner dialog: the session's list of uninvoiced notes, this one ticked
    const QString factPartener = QStringLiteral(
        "create temp table temp_avize_nefacturate as select data_doc, tip_doc, nr_doc, true as selectat from doc"
        " where tip_doc = 'AVZ_C' and nr_doc = 'RT-AVZ-7';"
        " select * from o_generare_factc_din_avzc_cumulat('rt-user', '2026-03-05', 'FactCI', '')");
    const QString scans =
        QStringLiteral("select o_gen_doc_poz_scanate_terminale_mobile('2026-03-01', 'Cmd_C', 'RT-SCAN-5', true)");
    const QString awb = QStringLiteral(
        "select o_awb_multi_doc_scrie_awb('[{\"dataDoc\":\"2026-03-02\",\"tipDoc\":\"AVZ_C\",\"nrDoc\":\"RT-AWB-6\"}]',"
        " '%1', 'trimitere', 'Standard', 'Sediu')");
    // the one-document FAN Courier recording: its AWB row, then the chosen lines
    const QString awbLinii = QStringLiteral(
        "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb,"
        " loc_emitere_awb) values ('%1', 'Fan Courier', '2026-03-02', 'AVZ_C', 'RT-AWB-8', current_date,"
        " 'trimitere', 'Standard', 'Sediu');"
        " update doc_poz set awb = '%1', firma_curier = 'Fan Courier' where data_doc = '2026-03-02'"
        " and tip_doc = 'AVZ_C' and nr_doc = 'RT-AWB-8' and scv in (select unnest(string_to_array('%2', ','))::integer)");
    const struct
    {
        QString first, second, refusal, made, expected;
    } cases[] = {
        // a note and an invoice of what is left to deliver: 10 pieces delivered, not 20
        {restCmd.arg(QStringLiteral("AVZ_C")), restCmd.arg(QStringLiteral("FactCI")),
         QStringLiteral("Comanda RT-CMD-1 nu mai are cantitati de livrat."),
         QStringLiteral("select sum(cant_livrata)::text from view_cmdc_cant_rest_de_livrat_pl where nr_cmd = 'RT-CMD-1'"),
         QStringLiteral("10.000")},
        // the order's notes invoiced twice at once: one invoice
        {factCmd, factCmd, QStringLiteral("Comanda RT-CMD-2 nu are avize nefacturate."),
         QStringLiteral("select count(*)::text from doc_creare where nr_doc_sursa = 'RT-AVZ-2' and tip_doc = 'FactCI'"),
         QStringLiteral("1")},
        // one partner's note invoiced by two users at once: one invoice
        {factPartener, factPartener, QStringLiteral("Avizul RT-AVZ-7 a fost deja facturat."),
         QStringLiteral("select count(*)::text from doc_creare where nr_doc_sursa = 'RT-AVZ-7' and tip_doc = 'FactCI'"),
         QStringLiteral("1")},
        // two receipt notes of one delivery note: one
        {nir.arg(QStringLiteral("RT-NIR-3A")), nir.arg(QStringLiteral("RT-NIR-3B")),
         QStringLiteral("Avizul RT-AVZ-3 are deja NIR generat."),
         QStringLiteral("select count(*)::text from doc where tip_doc = 'NIR' and nr_doc_baza = 'RT-AVZ-3'"),
         QStringLiteral("1")},
        // two warehouse-reception orders of one supplier order: one
        {wms, wms, QStringLiteral("Din comanda Cmd_F nr. RT-CMDF-4 s-a generat deja documentul CmdWmsR nr. "),
         QStringLiteral("select count(*)::text from doc where tip_doc = 'CmdWmsR' and nr_doc_baza = 'RT-CMDF-4'"),
         QStringLiteral("1")},
        // the scans imported twice at once: their goods once
        {scans, scans, QString(),
         QStringLiteral("select string_agg(cant::text, ' ') from doc_poz where nr_doc = 'RT-SCAN-5'"),
         QStringLiteral("3.000")},
        // two AWBs for the same lines at once: the lines travel with the first
        {awb.arg(QStringLiteral("RT-AWB-6A")), awb.arg(QStringLiteral("RT-AWB-6B")),
         QStringLiteral("Documentul AVZ_C nr. RT-AWB-6 are deja AWB pe toate pozitiile; AWB RT-AWB-6B nu s-a inregistrat."),
         QStringLiteral("select (select string_agg(awb, ' ' order by scv) from doc_poz where nr_doc = 'RT-AWB-6')"
                        " || ' | ' || (select string_agg(awb, ' ') from awb where nr_doc = 'RT-AWB-6')"),
         QStringLiteral("RT-AWB-6A RT-AWB-6A | RT-AWB-6A")},
        // two users each chose lines 1 and 2 of one note: they travel with the first user's AWB, and
        // the second's AWB is recorded nowhere
        {awbLinii.arg(QStringLiteral("RT-AWB-8A"), QStringLiteral("1, 2")),
         awbLinii.arg(QStringLiteral("RT-AWB-8B"), QStringLiteral("2, 3")),
         QStringLiteral("Pozitia 2 a documentului AVZ_C nr. RT-AWB-8 are deja AWB-ul RT-AWB-8A (Fan Courier);"
                        " AWB RT-AWB-8B nu s-a inregistrat."),
         QStringLiteral("select (select string_agg(scv || '=' || coalesce(awb, '-'), ' ' order by scv) from doc_poz"
                        " where nr_doc = 'RT-AWB-8') || ' | ' || (select string_agg(awb, ' ') from awb"
                        " where nr_doc = 'RT-AWB-8')"),
         QStringLiteral("1=RT-AWB-8A 2=RT-AWB-8A 3=- | RT-AWB-8A")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        const Overlap o = overlap(c.first, c.second);
        EXPECT_TRUE(o.state == Second::Blocked) << "the second user did not wait for the first";
        if (c.refusal.isEmpty())
            EXPECT_TRUE(o.secondError.isNull()) << o.secondError.toStdString();
        else
            EXPECT_TRUE(o.secondError.startsWith(c.refusal)) << o.secondError.toStdString();
        EXPECT_EQ(value(c.made), c.expected);
    }
}

// Two users are shown the same next receipt number and both take it, on the same day or on
// different days: the second is told the number is taken.
TEST_F(RacesTest, TwoUsersTakingTheSameProposedNumber)
{
    article(QStringLiteral("RT-NR-A"));
    receive(QStringLiteral("RT-NR-NIR"), QStringLiteral("CR1"), QStringLiteral("RT-NR-A"), QStringLiteral("100"));
    // the shop's receipts have a series of their own
    sql(QStringLiteral("insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('NIR', 'CR2', 'RN', 5000)"));
    const struct
    {
        const char *name, *firstDate, *secondDate;
    } cases[] = {{"same day", "2026-03-10", "2026-03-10"}, {"another day", "2026-03-10", "2026-03-11"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList notes;
        for (int i = 0; i < 2; ++i) {
            const QString nr = QStringLiteral("RT-NR-AVZ-%1").arg(++n);
            doc(QStringLiteral("2026-03-09"), QStringLiteral("AVZ_C"), nr, QStringLiteral("CR1"),
                QStringLiteral(", magazie_dest"), QStringLiteral(", 'CR2'"));
            line(QStringLiteral("2026-03-09"), QStringLiteral("AVZ_C"), nr, 1, QStringLiteral("RT-NR-A"), "1", "20");
            sql(QStringLiteral("select o_stoc_scad('2026-03-09', 'AVZ_C', '%1')").arg(nr));
            notes << nr;
        }
        const QString proposed =
            value(QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('NIR', 'rt-user', 'CR2', '2026-03-09')"));
        const QString gen = QStringLiteral("select o_gen_generare_NIR('%1', 'NIR', '%2', 'CR2', 'rt-user', 'rt-user',"
                                           " '2026-03-09', 'AVZ_C', '%3')");
        const Overlap o = overlap(gen.arg(QLatin1String(c.firstDate), proposed, notes[0]),
                                  gen.arg(QLatin1String(c.secondDate), proposed, notes[1]));
        EXPECT_TRUE(o.state == Second::Blocked) << "the second user did not wait for the first";
        EXPECT_EQ(o.secondError, QStringLiteral("Documentul NIR nr. %1 exista deja.").arg(proposed));
        EXPECT_EQ(value(QStringLiteral("select count(*)::text from doc where tip_doc = 'NIR' and nr_doc = '%1'")
                            .arg(proposed)),
                  QStringLiteral("1"));
    }
}

// Two users numbering documents of one kind at once where no single series row is shared: the
// kind has no series, or each warehouse has its own series and both give the same numbers. The
// second waits for the first and then is told the typed number is taken, or takes the next one.
TEST_F(RacesTest, TwoUsersNumberingOneKindOutsideOneSeries)
{
    sql(QStringLiteral("insert into tip_doc (tip_doc, denumire) values ('RT-K1', 'fara serie'), ('RT-K2', 'doua serii');"
                       " insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values"
                       " ('RT-K2', 'CR1', 'RK', 100), ('RT-K2', 'CR2', 'RK', 100)"));
    const QString ins = QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values"
                                       " ('2026-03-12', '%1', '%2', '%3')");
    const struct
    {
        const char *name;
        QString first, second, refusal, secondNumber;
    } cases[] = {
        {"typed, no series", ins.arg("RT-K1", "RK-7", "CR1"), ins.arg("RT-K1", "RK-7", "CR2"),
         QStringLiteral("Documentul RT-K1 nr. RK-7 exista deja."), {}},
        {"typed, two series", ins.arg("RT-K2", "RK500", "CR1"), ins.arg("RT-K2", "RK500", "CR2"),
         QStringLiteral("Documentul RT-K2 nr. RK500 exista deja."), {}},
        {"typed and the other series' next", ins.arg("RT-K2", "RK101", "CR1"), ins.arg("RT-K2", "", "CR2"), {},
         QStringLiteral("RK102")},
        {"both series' next", ins.arg("RT-K2", "", "CR1"), ins.arg("RT-K2", "", "CR2"), {}, QStringLiteral("RK104")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = value(QStringLiteral("select coalesce(max(doc_id), 0)::text from doc"));
        const Overlap o = overlap(c.first, c.second);
        EXPECT_TRUE(o.firstError.isNull()) << o.firstError.toStdString();
        EXPECT_TRUE(o.state == Second::Blocked) << "the second user did not wait for the first";
        EXPECT_EQ(o.secondError, c.refusal);
        if (!c.secondNumber.isEmpty()) {
            EXPECT_EQ(value(QStringLiteral("select nr_doc from doc where doc_id > %1 and magazie_sursa = 'CR2'")
                                .arg(before)),
                      c.secondNumber);
        }
    }
}
