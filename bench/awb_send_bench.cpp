#include "BenchSupport.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

namespace {

// A company database of its own, made from the template and dropped with this object: the
// figure compares two companies that differ only in their history, whatever the other figures
// added to the bench database.
class CompanyCopy
{
public:
    CompanyCopy(const bench::Env &env, const QString &name) : m_env(env), m_admin(env)
    {
        m_env.database = name;
        bench::rawExec(m_admin, "set client_min_messages = warning");
        drop();
        bench::rawExec(m_admin, "create database " + name.toUtf8() + " template tpl_company");
    }
    ~CompanyCopy()
    {
        try {
            drop();
        } catch (...) {
        }
    }
    CompanyCopy(const CompanyCopy &) = delete;
    CompanyCopy &operator=(const CompanyCopy &) = delete;
    const bench::Env &env() const { return m_env; }

private:
    void drop() { bench::rawExec(m_admin, "drop database if exists " + m_env.database.toUtf8() + " with (force)"); }
    bench::Env m_env;
    bench::RawConnection m_admin;
};

// `lines` document lines, three per delivery note, as a company's history: every other note
// already shipped (its lines carry an AWB).
void history(PGconn *c, int lines)
{
    const QByteArray notes = QByteArray::number(lines / 3);
    bench::rawExec(c, R"sql(
        set client_min_messages = warning;
        insert into partener (partener) values ('BENCH SRL') on conflict do nothing;
        insert into articol (articol, greutate_bruta) values ('Bench articol 1', 1.5), ('Bench articol 2', 0.25),
            ('Bench articol 3', 4) on conflict do nothing;
    )sql");
    bench::rawExec(c, "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, mod_livrare_marfa) "
                      "select date '2024-01-01' + (i % 365), 'AVZ_C', 'L' || i, 'bench', 'bench', 'BENCH SRL', "
                      "case when i % 5 = 0 then 'Curier' end from generate_series(1, " + notes + ") i");
    bench::insertLinesWithoutTriggers(c, R"sql(
        insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, awb, firma_curier)
        select d.data_doc, d.tip_doc, d.nr_doc, s, 'Bench articol ' || s, s, 10.5, 19,
               case when substr(d.nr_doc, 2)::int % 2 = 0 then 'LA' || d.nr_doc end,
               case when substr(d.nr_doc, 2)::int % 2 = 0 then 'Fan Courier' end
          from doc d, generate_series(1, 3) s
         where d.tip_doc = 'AVZ_C' and d.nr_doc like 'L%'
    )sql");
    bench::rawExec(c, "analyze doc; analyze doc_poz");
}

QByteArray valueOf(PGconn *c, const char *sql, const QByteArray &p1, const QByteArray &p2 = {})
{
    const char *params[] = {p1.constData(), p2.isNull() ? nullptr : p2.constData()};
    PGresult *r = PQexecParams(c, sql, p2.isNull() ? 1 : 2, nullptr, params, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    const QByteArray out = ok ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string("awb-send-lines: ") + sql + ": " + err);
    return out;
}

// What an AWB's send and recording ask the database of a note's lines: its lines pinned, the
// courier's weight and cash on delivery for them, whether any left with another AWB or changed
// meanwhile, and which of them did not get the AWB. The note is one not yet shipped.
void lineChecks(PGconn *c, int lines)
{
    const QByteArray note = "L" + QByteArray::number((lines / 3) / 2 | 1);
    const QByteArray list = valueOf(c, "select json_build_array(json_build_object('dataDoc', data_doc, 'tipDoc', "
                                       "tip_doc, 'nrDoc', nr_doc))::text from doc where tip_doc = 'AVZ_C' and nr_doc = $1",
                                    note);
    const QByteArray pinned = valueOf(c, "select o_awb_docs_fixeaza_linii($1)", list);
    valueOf(c, "select pvalramburs from o_awb_multi_doc_get_info_curier($1)", pinned);
    if (valueOf(c, "select o_awb_linii_luate($1) || o_awb_linii_schimbate($1)", pinned) != "")
        throw std::runtime_error("awb-send-lines: the note's lines read as taken or changed");
    valueOf(c, "select o_awb_linii_fara_awb($1, $2)", pinned, "LA-NOU");
}

} // namespace

// An AWB's line checks (above) for one delivery note, in a company of 150,000 document lines,
// against the same in a company of 15,000: what a send asks of the database must not grow with
// the company's history.
WQIV_FIGURE("awb-send-lines")
{
    const int lines = env.rows(150000);
    CompanyCopy large(env, QStringLiteral("wqiv_bench_lines_large")), small(env, QStringLiteral("wqiv_bench_lines_small"));
    bench::RawConnection onLarge(large.env()), onSmall(small.env());
    history(onLarge, lines);
    history(onSmall, lines / 10);
    const auto [ours, reference] = bench::medianPairMs(env.rounds(15), [&] { lineChecks(onLarge, lines); },
                                                       [&] { lineChecks(onSmall, lines / 10); });
    bench::report("awb-send-lines", ours, reference);
}
