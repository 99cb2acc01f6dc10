#include "database/u_dmQiv_cl.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include "BenchSupport.h"

#include <QDate>

#include <stdexcept>

// "Cauta" on the delivery-notes tab of the documents browser over 100,000 notes: the list
// re-read with its from-date, the lines refreshed, the details following the current note
// (lines, linked documents, AWBs, consumption documents) and the grid models reset and read
// for what a grid shows. The reference runs the same statements through PQexecParams on one
// open connection and reads every value.

namespace {

void ensureDocuments(PGconn *c, int count)
{
    using bench::rawExec;
    if (bench::rawCount(c, "select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc like 'BN-%'") >= count)
        return;
    rawExec(c, "insert into partener (partener, da_nu_persoana_juridica) values ('BN-CLIENT', true) on conflict do nothing");
    rawExec(c, "insert into magazie (magazie, den_magazie) values ('BN1', 'Bench') on conflict do nothing");
    rawExec(c, "insert into articol (articol, um, proc_tva) values ('BN-Articol 1', 'buc', 19), ('BN-Articol 2', 'buc', 9) "
               "on conflict do nothing");
    rawExec(c, "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, "
               "adr_livrare_localitate, adr_livrare_adresa, obs_txt, val_mon, val_mon_tva, val_mon_marfa) "
               "select current_date - (i % 300), 'AVZ_C', 'BN-' || i, 'bench', 'bench', 'BN-CLIENT', 'BN1', "
               "case when i % 5 = 0 then 'EUR' else 'Lei' end, 'Localitate ' || (i % 97), 'Strada ' || i, "
               "'Observatii pentru avizul ' || i, i * 1.19, i * 0.19, i "
               "from generate_series(1, " + QByteArray::number(count) + ") i on conflict do nothing");
    // two lines per note
    bench::insertLinesWithoutTriggers(
        c, "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um, proc_tva) "
           "select current_date - (i % 300), 'AVZ_C', 'BN-' || i, s, 'BN-Articol ' || s, s * 2, 10.5, 'buc', 19 "
           "from generate_series(1, " + QByteArray::number(count) + ") i, generate_series(1, 2) s on conflict do nothing");
    rawExec(c, "analyze doc; analyze doc_poz");
}

// Runs one statement of a query with its parameters and reads every value.
long long rawRun(PGconn *c, const data::ParsedSql &sql, const data::PgParams &params, PGresult **keep = nullptr)
{
    std::vector<const char *> values;
    for (const auto &p : params)
        values.push_back(p ? p->constData() : nullptr);
    PGresult *r = PQexecParams(c, sql.text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string err = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(err);
    }
    const long long sink = bench::readAll(r);
    if (keep)
        *keep = r;
    else
        PQclear(r);
    return sink;
}

// What a grid asks of its model after a reset: the row count and the cells of one screen.
long long readModel(data::DatasetModel &m)
{
    long long sink = m.rowCount();
    const int rows = std::min(m.rowCount(), 40), cols = m.columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            sink += m.data(m.index(r, c)).toString().size();
    return sink;
}

} // namespace

WQIV_FIGURE("avzc-search")
{
    const int count = env.rows(100000);
    bench::RawConnection raw(env);
    ensureDocuments(raw, count);

    bench::ClientModule module(env);

    data::Query *master = dmQiv_cl->dsDocClientiAvzC;
    data::Query *lines = dmQiv_cl->dsDocPozClientiAvzC;
    const QList<data::Query *> details{lines, dmQiv_cl->dsDocAsocAvzC, dmQiv_cl->dsAwbAvzC,
                                       dmQiv_cl->dsBcAsocScadStocOfAvzC};
    const QDate from = QDate::currentDate().addDays(-365);

    // the browser's state after it was shown and searched once
    for (data::Query *d : details)
        d->open();
    master->setParam(QStringLiteral("pDataDoc"), from);
    master->open();
    if (master->recordCount() < count)
        throw std::runtime_error("not enough delivery notes");
    data::DatasetModel gridMaster(master), gridLines(lines), gridAsoc(dmQiv_cl->dsDocAsocAvzC),
        gridAwb(dmQiv_cl->dsAwbAvzC);

    long long sink = 0;
    const double ours = bench::medianMs(env.rounds(7), [&] {
        // Button2CautaClick
        master->setParam(QStringLiteral("pDataDoc"), from);
        master->refresh();
        lines->refresh();
        sink += readModel(gridMaster) + readModel(gridLines) + readModel(gridAsoc) + readModel(gridAwb);
    });

    const data::ParsedSql masterSql = data::parseSql(master->sql());
    QList<data::ParsedSql> detailSql;
    for (data::Query *d : details)
        detailSql << data::parseSql(d->sql());
    const double ref = bench::medianMs(env.rounds(7), [&] {
        data::Params p;
        p.setValue(QStringLiteral("pDataDoc"), from);
        PGresult *m = nullptr;
        sink += rawRun(raw, masterSql, p.bind(masterSql.names), &m);
        p.setValue(QStringLiteral("data_doc"), QString::fromUtf8(PQgetvalue(m, 0, PQfnumber(m, "data_doc"))));
        p.setValue(QStringLiteral("tip_doc"), QString::fromUtf8(PQgetvalue(m, 0, PQfnumber(m, "tip_doc"))));
        p.setValue(QStringLiteral("nr_doc"), QString::fromUtf8(PQgetvalue(m, 0, PQfnumber(m, "nr_doc"))));
        PQclear(m);
        for (const auto &d : detailSql)
            sink += rawRun(raw, d, p.bind(d.names));
        sink += rawRun(raw, detailSql[0], p.bind(detailSql[0].names)); // the lines again, as "Cauta" does
    });

    bench::report("avzc-search", ours, ref);
    if (sink == 42)
        std::puts("");
}
