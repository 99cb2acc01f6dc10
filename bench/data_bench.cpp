/*
 * Two figures over a seeded bench_rows table. The first compares opening a Query with PQexec of
 * the same SQL followed by bench::readAll. The second compares 1000 parameterized updates through
 * data::Sql with 1000 PQexecParams calls. Both figures share one static Connection from connect(),
 * and the raw side uses bench::RawConnection.
 */
#include "platform/data/Query.h"

#include "BenchSupport.h"

namespace {

// The function-local static is built on the first call and kept for the rest of the run, so both
// figures share one session; pointAt runs on every call.
data::Connection *connect(const bench::Env &env)
{
    static data::Connection conn;
    bench::pointAt(conn, env);
    return &conn;
}

const char *kRowsSql = "select id, nume, cant, pret, data_doc, activ from bench_rows order by id";

// With on conflict do nothing, a larger row count adds only the new ids, and a repeated count
// inserts nothing.
void ensureRows(PGconn *c, int rows)
{
    using bench::rawExec;
    rawExec(c, "set client_min_messages = warning");
    rawExec(c, "create table if not exists bench_rows (id int primary key, nume varchar(100), cant numeric(15,3), "
               "pret double precision, data_doc date, activ boolean)");
    rawExec(c, QStringLiteral("insert into bench_rows select i, 'Articol ' || i, i % 1000 / 7.0, i * 1.5, "
                              "date '2024-01-01' + (i % 365), i % 2 = 0 from generate_series(1, %1) i"
                              " on conflict do nothing")
                   .arg(rows)
                   .toUtf8());
}

} // namespace

// Opening a Query over 100,000 rows against PQexec of the same SQL reading every value.
WQIV_FIGURE("query-open")
{
    bench::RawConnection raw(env);
    ensureRows(raw, env.rows(100000));
    data::Query q(connect(env));
    q.setSQL(kRowsSql);
    long long sink = 0;
    const auto [ours, ref] = bench::medianPairMs(
        env.rounds(11),
        [&] {
            // The Query stays open after each round, so it is closed first to make open() run the
            // query again.
            q.close();
            q.open();
            sink += q.recordCount();
        },
        [&] {
            PGresult *r = PQexec(raw, kRowsSql);
            sink += bench::readAll(r);
            PQclear(r);
        });
    bench::report("query-open", ours, ref);
    // Comparing the sum makes its value observable, so neither loop's work can be dropped.
    if (sink == 42)
        std::puts("");
}

// 1,000 small statements through Sql against 1,000 PQexecParams on one open connection.
WQIV_FIGURE("statements")
{
    bench::RawConnection raw(env);
    ensureRows(raw, env.rows(100000));
    data::Sql sql(connect(env));
    // Setting cant to itself changes no data, but each row still goes through a full update on the
    // server.
    sql.setSQL("update bench_rows set cant = cant where id = :pId");
    const double ours = bench::medianMs(env.rounds(5), [&] {
        for (int i = 1; i <= 1000; ++i) {
            sql.setParam("pId", i);
            sql.execute();
        }
    });
    const double ref = bench::medianMs(env.rounds(5), [&] {
        for (int i = 1; i <= 1000; ++i) {
            const QByteArray id = QByteArray::number(i);
            const char *values[] = {id.constData()};
            // One text parameter with no types given, so the server infers $1's type; the final 0
            // requests text results.
            PGresult *r = PQexecParams(raw, "update bench_rows set cant = cant where id = $1", 1, nullptr, values,
                                       nullptr, nullptr, 0);
            PQclear(r);
        }
    });
    bench::report("statements", ours, ref);
}
