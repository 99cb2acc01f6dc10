/*
 * Registers benchmark figures, prints each result as a ratio, builds the bench::Env from WQIV_*
 * environment variables, and runs either the named figures or all of them in registration order. A
 * --rss-probe argument pair instead runs a single memory probe and exits.
 */
#include "Bench.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

namespace bench {

// Built on the first call, so registerFigure can append whenever it is first reached.
static std::vector<std::pair<const char *, FigureFn>> &figures()
{
    static std::vector<std::pair<const char *, FigureFn>> all;
    return all;
}

int registerFigure(const char *name, FigureFn fn)
{
    figures().emplace_back(name, std::move(fn));
    // Returns the new count, e.g. 3 after the third registration.
    return int(figures().size());
}

void report(const char *name, double oursMs, double referenceMs)
{
    reportUnit(name, oursMs, referenceMs, "ms");
}

void reportUnit(const char *name, double ours, double reference, const char *unit)
{
    // ours / reference, e.g. 150 ms vs 100 ms prints 1.50x; a ratio above 1 means ours took more.
    // Flushing shows each line as soon as its figure finishes, even when output is piped.
    std::printf("%s: %.1f %s vs %.1f %s = %.2fx\n", name, ours, unit, reference, unit, ours / reference);
    std::fflush(stdout);
}

QByteArray Env::conninfo() const
{
    // Unlike the psql arguments in the CSV figure, this string carries the password itself.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5 sslmode=require")
        .arg(host).arg(port).arg(database, user, password).toUtf8();
}

} // namespace bench

// Usage: wqiv_bench [--smoke] [figure-name ...]   (all figures when none is named)
int main(int argc, char *argv[])
{
    // With TZ unset, glibc re-reads /etc/localtime on every local-time conversion (one stat per
    // date-time value read from the server); naming the same zone file makes it read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    const auto env = QProcessEnvironment::systemEnvironment();
    bench::Env e;
    e.host = env.value("WQIV_PGHOST", "127.0.0.1");
    // An unset or non-numeric port gives 0, which the check below treats as missing.
    e.port = env.value("WQIV_PGPORT").toInt();
    e.user = env.value("WQIV_PGUSER", "qiv");
    e.password = env.value("WQIV_PGPASSWORD");
    e.database = env.value("WQIV_BENCH_DB", "wqiv_bench");
    if (!e.port) {
        std::fprintf(stderr, "WQIV_PGPORT not set: run scripts/bench\n");
        return 2;
    }
    QStringList wanted = app.arguments().mid(1);
    // removeAll returns how many were removed, so --smoke may appear anywhere, even more than
    // once.
    e.smoke = wanted.removeAll(QStringLiteral("--smoke")) > 0;
    // The child mode the memory figure starts; it runs before name checking because these two
    // words are not figure names.
    if (wanted.size() == 2 && wanted[0] == QLatin1String("--rss-probe"))
        return bench::rssProbe(wanted[1], e);
    // Every name is checked before any figure runs, so a typo costs no benchmark time.
    for (const QString &w : wanted) {
        const auto &all = bench::figures();
        if (std::none_of(all.begin(), all.end(), [&](const auto &f) { return w == QLatin1String(f.first); })) {
            std::fprintf(stderr, "no figure named %s\n", qPrintable(w));
            return 2;
        }
    }
    int failed = 0;
    for (auto &[name, fn] : bench::figures()) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(name)))
            continue;
        // A throwing figure is logged and counted while the rest still run; any failure makes the
        // exit code 1.
        try {
            fn(e);
        } catch (const std::exception &ex) {
            std::fprintf(stderr, "%s: failed: %s\n", name, ex.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
