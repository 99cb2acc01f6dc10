#include "ChildBudget.h"

#include <QFile>

#include <csignal>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define WQIV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WQIV_ASAN 1
#endif
#endif

namespace wqivtest {

namespace {

// The address space the process holds now, in bytes.
rlim_t addressSpaceNow()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

void writeAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

BudgetRun runWithinBudget(const std::function<QString()> &call, long memoryMiB, int cpuSeconds)
{
#ifdef WQIV_ASAN
    cpuSeconds *= 4;
#endif
    int out[2];
    if (pipe(out) != 0)
        return {false, QStringLiteral("pipe failed")};
    const pid_t pid = fork();
    if (pid < 0)
        return {false, QStringLiteral("fork failed")};
    if (pid == 0) {
        close(out[0]);
#ifndef WQIV_ASAN
        const rlim_t as = addressSpaceNow() + rlim_t(memoryMiB) * 1024 * 1024;
        const rlimit asLimit{as, as};
        setrlimit(RLIMIT_AS, &asLimit);
#else
        (void)memoryMiB;
#endif
        const rlimit cpuLimit{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        alarm(60);
        QByteArray text;
        try {
            text = call().toUtf8();
        } catch (const std::bad_alloc &) {
            text = "stopped: out of memory (std::bad_alloc)";
        } catch (const std::exception &e) {
            text = QByteArray("stopped: exception: ") + e.what();
        }
        writeAll(out[1], text);
        close(out[1]);
        _exit(0); // the parent's databases and files stay its own
    }
    close(out[1]);
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    BudgetRun run;
    run.maxRssKb = usage.ru_maxrss;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.finished = !text.startsWith("stopped: ");
        run.result = QString::fromUtf8(text);
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        run.result = sig == SIGXCPU || sig == SIGKILL ? QStringLiteral("stopped: CPU time limit (signal %1)").arg(sig)
                     : sig == SIGALRM             ? QStringLiteral("stopped: a minute of wall-clock time")
                                                  : QStringLiteral("stopped: signal %1 (memory exhausted?)").arg(sig);
    } else {
        run.result = QStringLiteral("stopped: exit status %1").arg(WEXITSTATUS(status));
    }
    return run;
}

} // namespace wqivtest
