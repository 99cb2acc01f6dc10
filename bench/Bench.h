#pragma once

// Figures printed by the benchmark program, one line each:
//   NAME: OURS ms vs REFERENCE ms = RATIOx
// Each figure registers itself with WQIV_FIGURE(name) { ... } and reports through report().
// The database comes from WQIV_PGHOST/PORT/USER/PASSWORD and WQIV_BENCH_DB (scripts/bench
// creates it from the company template).
//
// The smoke run (--smoke) makes each figure on a few thousand rows, timed once: it shows that
// every figure still runs, and its ratios mean nothing.

#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

struct Env
{
    QString host, user, password, database;
    int port = 0;
    bool smoke = false;
    // libpq connection string for the reference measurements
    QByteArray conninfo() const;
    // How many rows a figure makes, and how many timed rounds it runs, given the full run's.
    int rows(int full) const { return smoke ? std::min(full, kSmokeRows) : full; }
    int rounds(int full) const { return smoke ? 1 : full; }

    static constexpr int kSmokeRows = 3000;
};

using FigureFn = std::function<void(const Env &)>;
int registerFigure(const char *name, FigureFn fn);

// Wall time in milliseconds of one call of fn.
template<typename Fn> double elapsedMs(Fn &fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall time in milliseconds of `runs` calls of fn.
template<typename Fn> double medianMs(int runs, Fn &&fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(fn));
    return median(std::move(times));
}

// Median wall times in milliseconds of ours and reference, each called `runs` times in turns
// after two untimed calls: whatever else the machine does at a moment weighs on both sides alike,
// and neither pays a first-use cost (a session made, the first release of a large result) in
// its figure.
template<typename Ours, typename Reference>
std::pair<double, double> medianPairMs(int runs, Ours &&ours, Reference &&reference)
{
    for (int i = 0; i < 2; ++i) {
        ours();
        reference();
    }
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(elapsedMs(ours));
        b.push_back(elapsedMs(reference));
    }
    return {median(std::move(a)), median(std::move(b))};
}

void report(const char *name, double oursMs, double referenceMs);
// The same line in another unit ("KB").
void reportUnit(const char *name, double ours, double reference, const char *unit);

// Helper mode of the program (--rss-probe ours|raw): measures one side's memory in a process
// of its own and prints it.
int rssProbe(const QString &side, const Env &env);

} // namespace bench

#define WQIV_FIGURE_CAT2(a, b) a##b
#define WQIV_FIGURE_CAT(a, b) WQIV_FIGURE_CAT2(a, b)
#define WQIV_FIGURE(name)                                                                              \
    static void WQIV_FIGURE_CAT(figure_, __LINE__)(const bench::Env &);                                \
    static int WQIV_FIGURE_CAT(figure_reg_, __LINE__) =                                                \
        bench::registerFigure(name, WQIV_FIGURE_CAT(figure_, __LINE__));                                \
    static void WQIV_FIGURE_CAT(figure_, __LINE__)(const bench::Env &env)
