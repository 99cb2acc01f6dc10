#include "Bench.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <stdexcept>

namespace {

// One start of a probe (bench/startup/): the milliseconds it reports from its start until the
// event loop's first turn after its window's first paint.
double startOnce(const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    const auto t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    environment.insert(QStringLiteral("WQIV_STARTUP_T0"), QString::number(t0));
    probe.setProcessEnvironment(environment);
    probe.start(program, {});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 did not report its start-up: %2")
                                     .arg(program, QString::fromLocal8Bit(probe.readAllStandardError()).right(2000))
                                     .toStdString());
    bool ok = false;
    const double ms = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("%1 printed no time").arg(program).toStdString());
    return ms;
}

} // namespace

// From process start to the main window painted: wQiv (every single instance made, the main
// window shown, as main() does) against an empty Qt Widgets window; each a child process started
// afresh, offscreen, the two in turns; the medians of the times the probes report.
WQIV_FIGURE("startup")
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString ours = dir + QStringLiteral("/wqiv_startup_probe");
    const QString reference = dir + QStringLiteral("/wqiv_empty_window_probe");
    if (!env.smoke)
        for (int i = 0; i < 2; ++i) {
            startOnce(ours);
            startOnce(reference);
        }
    std::vector<double> a, b;
    for (int i = 0, runs = env.rounds(21); i < runs; ++i) {
        a.push_back(startOnce(ours));
        b.push_back(startOnce(reference));
    }
    bench::report("startup", bench::median(std::move(a)), bench::median(std::move(b)));
}
