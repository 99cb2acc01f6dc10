// The whole cost of a large list: reading every value, the memory it holds while open, and a
// filter over all of it, each against what the server or raw libpq does for the same result.

#include "platform/data/Query.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>

#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <vector>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

// About twenty columns of the mixed types a partner list carries.
const char *kListSql =
    "select id, partener, cod_fiscal, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data, "
    "da_nu_persoana_juridica, moneda_default, mod_livrare_marfa_default, telefon, email_adr, persoana_contact, "
    "adr_judet, adr_localitate, adr_strada, adr_nr_strada, adr_cod_postal, sold, plafon, data_ins, discontinued "
    "from bench_parteneri order by id";

void ensureList(PGconn *c, int rows)
{
    using bench::rawExec;
    if (bench::rawCount(c, "select count(*) from bench_parteneri") == rows)
        return;
    rawExec(c, "create table if not exists bench_parteneri (like partener including defaults, id int not null, "
               "sold numeric(15,2), plafon double precision, data_ins timestamp)");
    rawExec(c, "insert into bench_parteneri select 'Partener ' || i || case when i % 3 = 0 then ' SRL' else ' SA' end, "
               "'RO' || (1000000 + i), 'J' || (i % 40), 'CJ', (i % 9999)::text, date '2010-01-01' + (i % 4000), "
               "i % 5 <> 0, 'RON', 'Curier', '07' || lpad((i * 7919 % 100000000)::text, 8, '0'), "
               "'contact' || i || '@exemplu.ro', 'Persoana ' || i, 'RO', 'RO-CJ', 'Cluj', 'Cluj-Napoca', "
               "'Strada Lunga', (i % 200)::text, 'Str. Lunga ' || (i % 200), '400' || lpad((i % 1000)::text, 3, '0'), "
               "i % 17 = 0, i, (i % 100000) / 7.0, i * 3.25, timestamp '2020-01-01' + i * interval '17 minutes' "
               "from generate_series(1, " + QByteArray::number(rows) + ") i");
    rawExec(c, "analyze bench_parteneri");
}

data::Connection *connect(const bench::Env &env)
{
    static data::Connection conn;
    bench::pointAt(conn, env);
    return &conn;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Every value of a result converted as a caller wanting typed values would, by the column's type:
// a NULL test, whole and decimal numbers through std::from_chars, a date into a QDate, a time
// stamp into a local QDateTime, booleans from their letter, anything else QString::fromUtf8.
long long readTyped(const PGresult *r)
{
    enum Kind { Text, Whole, Real, Boolean, Date, Stamp };
    const int rows = PQntuples(r), cols = PQnfields(r);
    std::vector<Kind> kinds;
    for (int c = 0; c < cols; ++c) {
        switch (PQftype(r, c)) {
        case 20: case 21: case 23: kinds.push_back(Whole); break;
        case 700: case 701: case 1700: kinds.push_back(Real); break;
        case 16: kinds.push_back(Boolean); break;
        case 1082: kinds.push_back(Date); break;
        case 1114: kinds.push_back(Stamp); break;
        default: kinds.push_back(Text); break;
        }
    }
    auto digits = [](const char *p, int n) {
        int v = 0;
        std::from_chars(p, p + n, v);
        return v;
    };
    long long sink = 0;
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(r, i, c))
                continue;
            const char *v = PQgetvalue(r, i, c);
            const int len = PQgetlength(r, i, c);
            switch (kinds[size_t(c)]) {
            case Whole: {
                long long n = 0;
                std::from_chars(v, v + len, n);
                sink += n;
                break;
            }
            case Real: {
                double d = 0;
                std::from_chars(v, v + len, d);
                sink += d > 0;
                break;
            }
            case Boolean:
                sink += v[0] == 't';
                break;
            case Date:
                sink += QDate(digits(v, 4), digits(v + 5, 2), digits(v + 8, 2)).day();
                break;
            case Stamp: {
                const QDateTime t(QDate(digits(v, 4), digits(v + 5, 2), digits(v + 8, 2)),
                                  QTime(digits(v + 11, 2), digits(v + 14, 2), digits(v + 17, 2)));
                sink += t.isValid();
                break;
            }
            case Text:
                sink += QString::fromUtf8(v, len).size();
                break;
            }
        }
    }
    return sink;
}

// Median wall times of three sides timed in turns after two untimed rounds each (as
// bench::medianPairMs does for two).
std::array<double, 3> medianTripleMs(int runs, const std::array<std::function<void()>, 3> &sides)
{
    for (int i = 0; i < 2; ++i)
        for (const auto &side : sides)
            side();
    std::array<std::vector<double>, 3> times;
    for (int i = 0; i < runs; ++i)
        for (size_t s = 0; s < sides.size(); ++s)
            times[s].push_back(bench::elapsedMs(sides[s]));
    return {bench::median(times[0]), bench::median(times[1]), bench::median(times[2])};
}

} // namespace

// Reading every field of every row through the dataset's field API (as export, sums and locate
// do: each value decoded into a typed QVariant), against raw libpq receiving the same result and
// converting every value as a typed caller would (readTyped). The floor: the same against libpq
// receiving the result and only touching each value's first byte, no NULL test, no conversion:
// what receiving costs by itself, for information.
WQIV_FIGURE("query-read-all")
{
    bench::RawConnection raw(env);
    ensureList(raw, env.rows(100000));
    data::Query q(connect(env));
    q.setSQL(kListSql);
    long long sink = 0;
    auto oursRound = [&] {
        q.close();
        q.open();
        const int fields = q.fieldCount();
        q.disableControls();
        for (q.first(); !q.eof(); q.next())
            for (int c = 0; c < fields; ++c)
                sink += q.field(c).value().isNull() ? 0 : 1;
        q.enableControls();
    };
    auto typedRound = [&] {
        PGresult *r = PQexec(raw, kListSql);
        sink += readTyped(r);
        PQclear(r);
    };
    auto floorRound = [&] {
        PGresult *r = PQexec(raw, kListSql);
        sink += bench::readAll(r);
        PQclear(r);
    };
    const auto [ours, typed, floor] = medianTripleMs(env.rounds(11), {oursRound, typedRound, floorRound});
    bench::report("query-read-all", ours, typed);
    bench::report("query-read-all-floor", ours, floor);
    if (sink == 42)
        std::puts("");
}

namespace bench {

// Run in a process of its own (--rss-probe ours|raw) so that neither side finds memory the
// other one freed: prints the kilobytes the open result added to the resident size.
int rssProbe(const QString &side, const Env &env)
{
    RawConnection raw(env);
    ensureList(raw, env.rows(100000));
    data::Query q(connect(env));
    q.setSQL("select 1 as warm");
    q.open(); // the session and the first-use costs are not the list's
    q.close();
    q.setSQL(kListSql);
    malloc_trim(0);
    const long before = residentKb();
    PGresult *r = nullptr;
    if (side == QLatin1String("ours"))
        q.open();
    else
        r = PQexec(raw, kListSql);
    const long after = residentKb();
    std::printf("%ld\n", after - before);
    if (r)
        PQclear(r);
    return 0;
}

} // namespace bench

// The memory an open 100,000-row list holds, against the raw libpq result of the same query.
WQIV_FIGURE("query-memory")
{
    {
        bench::RawConnection raw(env);
        ensureList(raw, env.rows(100000));
    }
    auto probe = [&](const char *side) {
        QProcess p;
        QStringList args{QStringLiteral("--rss-probe"), QString::fromLatin1(side)};
        if (env.smoke)
            args << QStringLiteral("--smoke");
        p.start(QCoreApplication::applicationFilePath(), args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw std::runtime_error("memory probe failed: " + p.readAllStandardError().toStdString());
        return p.readAllStandardOutput().trimmed().toLong();
    };
    std::vector<double> ours, ref;
    for (int i = 0; i < env.rounds(3); ++i) {
        ours.push_back(double(probe("ours")));
        ref.push_back(double(probe("raw")));
    }
    bench::reportUnit("query-memory", bench::median(std::move(ours)), bench::median(std::move(ref)), "KB");
}

// A case-insensitive prefix filter over the open 100,000 rows (as the pickers and the filter
// dialog set it), against the same filter done by the server with ilike.
WQIV_FIGURE("filter-100k")
{
    bench::RawConnection raw(env);
    ensureList(raw, env.rows(100000));
    data::Query q(connect(env));
    q.setSQL(kListSql);
    q.open();
    long long sink = 0;
    const double ours = bench::medianMs(env.rounds(7), [&] {
        q.setFiltered(false);
        q.setFilterCaseInsensitive(true);
        q.setFilter(QStringLiteral("partener = 'partener 12*'"));
        q.setFiltered(true);
        sink += q.recordCount();
    });
    const char *serverSql =
        "select id, partener, cod_fiscal, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data, "
        "da_nu_persoana_juridica, moneda_default, mod_livrare_marfa_default, telefon, email_adr, persoana_contact, "
        "adr_judet, adr_localitate, adr_strada, adr_nr_strada, adr_cod_postal, sold, plafon, data_ins, discontinued "
        "from bench_parteneri where partener ilike 'partener 12%' order by id";
    int serverRows = -1;
    const double ref = bench::medianMs(env.rounds(7), [&] {
        PGresult *r = PQexec(raw, serverSql);
        serverRows = PQntuples(r);
        PQclear(r);
    });
    if (q.recordCount() != serverRows || serverRows <= 0)
        throw std::runtime_error("the filter kept " + std::to_string(q.recordCount()) + " rows, the server " +
                                 std::to_string(serverRows));
    bench::report("filter-100k", ours, ref);
    if (sink == 42)
        std::puts("");
}
