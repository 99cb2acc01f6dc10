/*
 * Times opening the delivery-notes list over 100,000 notes, or 3,000 in a smoke run, with its
 * detail lines following the current row. The reference is the application's own master and lines
 * SQL run through PQexecParams. Named parameters in that SQL become positional ones, so both sides
 * run the same statements. The medians of both go to report.
 */
#include "database/u_dmQiv_cl.h"

#include "BenchSupport.h"

#include <stdexcept>

namespace {

// `count` (100,000) delivery notes with two lines each, a tenth sent to the outside warehouse, a
// tenth invoiced; bulk-loaded with the line triggers off, totals computed once. All or nothing.
void ensureNotes(PGconn *c, int count)
{
    // Returns at once when enough notes numbered "B…" exist, so later runs reuse them.
    if (bench::rawCount(c, "select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc like 'B%'") >= count)
        return;
    // Everything up to the commit is one transaction, so a failed set-up leaves no partial notes.
    bench::rawExec(c, "begin");
    bench::rawExec(c, QByteArray(R"sql(
        set client_min_messages = warning;
        insert into partener (partener) values ('BENCH SRL') on conflict do nothing;
        insert into magazie (magazie) values ('BM1') on conflict do nothing;
        insert into articol (articol) values ('Bench articol 1'), ('Bench articol 2') on conflict do nothing;
        insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, obs_txt,
                         adr_livrare_localitate, adr_livrare_adresa)
        select date '2024-01-01' + (i % 365), 'AVZ_C', 'B' || i, 'bench', 'bench', 'BENCH SRL', 'BM1',
               case when i % 3 = 0 then 'EUR' else 'Lei' end, 'Aviz de test ' || i, 'Bucuresti', 'Str. Test ' || i
          from generate_series(1, %1) i;
    )sql").replace("%1", QByteArray::number(count)));
    // Two lines per note, s = 1 and 2, each with quantity s.
    bench::insertLinesWithoutTriggers(c, R"sql(
        insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva)
        select d.data_doc, d.tip_doc, d.nr_doc, s, 'Bench articol ' || s, s, 10.5, 19
          from doc d, generate_series(1, 2) s
         where d.tip_doc = 'AVZ_C' and d.nr_doc like 'B%';
    )sql");
    // For every tenth note (B10, B20, …) a row goes to the outside warehouse. Notes B1, B11, … get
    // an invoice BF1, BF11, … linked back through doc_creare: substr(nr_doc, 3) of "BF11" is "11",
    // giving "B11". Analyze gives the planner statistics for the new rows.
    bench::rawExec(c, R"sql(
        update doc set val_mon_marfa = 52.5, val_mon_tva = 9.98, val_mon = 62.48
         where tip_doc = 'AVZ_C' and nr_doc like 'B%';
        insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc)
        select data_doc, tip_doc, nr_doc, 'Crosspoint' from doc
         where tip_doc = 'AVZ_C' and nr_doc like 'B%' and substr(nr_doc, 2)::int % 10 = 0;
        insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener)
        select data_doc, 'FactCI', 'BF' || substr(nr_doc, 2), 'bench', 'bench', 'BENCH SRL' from doc
         where tip_doc = 'AVZ_C' and nr_doc like 'B%' and substr(nr_doc, 2)::int % 10 = 1;
        insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)
        select data_doc, 'AVZ_C', 'B' || substr(nr_doc, 3), data_doc, 'FactCI', nr_doc from doc
         where tip_doc = 'FactCI' and nr_doc like 'BF%';
        analyze doc; analyze doc_poz; analyze doc_stoc_extern; analyze doc_creare;
    )sql");
    bench::rawExec(c, "commit");
}

} // namespace

// The delivery-notes list over 100,000 documents, its lines following the current row, against
// the same two statements through raw libpq reading every value.
WQIV_FIGURE("avzc-master-open")
{
    const int count = env.rows(100000);
    bench::RawConnection raw(env);
    ensureNotes(raw, count);

    bench::ClientModule module(env);
    data::Query *master = dmQiv_cl->dsDocClientiAvzC;
    data::Query *lines = dmQiv_cl->dsDocPozClientiAvzC;
    // The set-up dates its notes from 2024-01-01, one day after this value.
    master->setParam(QStringLiteral("pDataDoc"), QDate(2023, 12, 31));

    long long sink = 0;
    // Closing first makes every round read the list afresh. The recordCount calls add up what both
    // datasets hold.
    const double ours = bench::medianMs(env.rounds(5), [&] {
        master->close();
        master->open();
        sink += master->recordCount() + lines->recordCount();
    });
    // Checked after timing, on the last open.
    if (master->recordCount() < count)
        throw std::runtime_error("the list did not hold every note");

    // The reference reuses the application's SQL text, with :pDataDoc as $1 and the lines' key
    // parameters as $1 to $3.
    const QByteArray masterSql = master->sql().replace(QStringLiteral(":pDataDoc"), QStringLiteral("$1")).toUtf8();
    QString lineText = lines->sql();
    lineText.replace(QStringLiteral(":data_doc"), QStringLiteral("$1"))
        .replace(QStringLiteral(":tip_doc"), QStringLiteral("$2"))
        .replace(QStringLiteral(":nr_doc"), QStringLiteral("$3"));
    const QByteArray lineSql = lineText.toUtf8();
    const double ref = bench::medianMs(env.rounds(5), [&] {
        const char *p[] = {"2023-12-31"};
        PGresult *r = PQexecParams(raw, masterSql.constData(), 1, nullptr, p, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(raw));
        sink += bench::readAll(r);
        // The first row's first three columns are copied as the lines' key, the same lookup the
        // application makes for its current row.
        const QByteArray d = PQgetvalue(r, 0, 0), t = PQgetvalue(r, 0, 1), n = PQgetvalue(r, 0, 2);
        const char *k[] = {d.constData(), t.constData(), n.constData()};
        PGresult *l = PQexecParams(raw, lineSql.constData(), 3, nullptr, k, nullptr, nullptr, 0);
        sink += PQntuples(l);
        PQclear(l);
        PQclear(r);
    });
    bench::report("avzc-master-open", ours, ref);
    // Reading sink here keeps the timed work from being optimised away.
    if (sink == 42)
        std::puts("");
}
