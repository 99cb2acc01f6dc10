/*
 * Runs a body in a forked child under address-space, CPU and wall-clock limits, then reports how
 * it ended. runInBudget sets the limits in the child and sends the body's text through a pipe; the
 * parent reads the pipe to its end, reaps the child with wait4 and turns its status and rusage
 * into a ChildOutcome. runWithinBudget wraps it for a call returning QString and turns every way
 * of being stopped into a result that starts with "stopped: ".
 */
#include "ChildBudget.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wqivtest {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Bytes of address space the process maps now.
unsigned long long mappedBytes()
{
    // The first field of statm is the whole program size in pages; 50000 pages of 4096 bytes, for
    // example, give 204800000 bytes.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace

std::string ChildOutcome::describe() const
{
    if (finished)
        return "finished: " + output;
    if (signal)
        return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "exited with " + std::to_string(exitCode) + ": " + output;
}

ChildOutcome runInBudget(const ChildBudget &budget, const std::function<std::string()> &body)
{
    int out[2];
    if (pipe(out) != 0)
        return {.output = "pipe failed"};
    // Stdio buffers are emptied before the fork so that text buffered in the parent is not written
    // a second time by the child.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return {.output = "fork failed"};
    if (pid == 0) {
        close(out[0]);
        if (!sanitized) {
            // The bound counts what the child already maps: with memoryMiB 256, 268435456 bytes
            // are added to the current size.
            const rlim_t limit = mappedBytes() + rlim_t(budget.memoryMiB) * 1024 * 1024;
            const rlimit as{limit, limit};
            setrlimit(RLIMIT_AS, &as);
        }
        // At the soft limit the kernel sends SIGXCPU; one second later the hard limit ends the
        // child with SIGKILL.
        const rlimit cpu{rlim_t(budget.seconds), rlim_t(budget.seconds) + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        // With wallSeconds 0 and seconds 20, SIGALRM ends the child after 40 seconds of wall-clock
        // time.
        alarm(unsigned(budget.wallSeconds > 0 ? budget.wallSeconds : budget.seconds * 2));
        int code = 0;
        std::string text;
        try {
            text = body();
        } catch (const std::exception &e) {
            text = std::string("exception: ") + e.what();
            code = 2;
        } catch (...) {
            text = "unknown exception";
            code = 2;
        }
        writeAll(out[1], text);
        close(out[1]);
        _exit(code); // no static destructors, no test framework teardown in the child
    }
    // The parent closes its write end, or read would never see end of file and would block on the
    // parent's own descriptor.
    close(out[1]);
    ChildOutcome o;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            o.output.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    o.maxRssKb = usage.ru_maxrss;
    o.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    if (WIFSIGNALED(status))
        o.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    o.finished = WIFEXITED(status) && o.exitCode == 0;
    return o;
}

BudgetRun runWithinBudget(const std::function<QString()> &call, long memoryMiB, int cpuSeconds)
{
    if (sanitized)
        cpuSeconds *= 4;
    // Exceptions are caught inside the child so that it exits 0 with text starting "stopped: ";
    // std::bad_alloc comes first, as it is also a std::exception.
    const ChildOutcome o = runInBudget({int(memoryMiB), cpuSeconds, 60}, [&]() -> std::string {
        try {
            return call().toStdString();
        } catch (const std::bad_alloc &) {
            return "stopped: out of memory (std::bad_alloc)";
        } catch (const std::exception &e) {
            return std::string("stopped: exception: ") + e.what();
        }
    });
    BudgetRun run;
    run.maxRssKb = o.maxRssKb;
    run.cpuMs = o.cpuMs;
    if (o.finished) {
        run.result = QString::fromStdString(o.output);
        run.finished = !run.result.startsWith(QStringLiteral("stopped: "));
    } else if (o.signal) {
        // SIGXCPU and SIGKILL come from the CPU limits and SIGALRM from the 60-second alarm; any
        // other signal is reported with a question about memory.
        run.result = o.signal == SIGXCPU || o.signal == SIGKILL
                         ? QStringLiteral("stopped: CPU time limit (signal %1)").arg(o.signal)
                     : o.signal == SIGALRM ? QStringLiteral("stopped: a minute of wall-clock time")
                                           : QStringLiteral("stopped: signal %1 (memory exhausted?)").arg(o.signal);
    } else {
        run.result = QStringLiteral("stopped: exit status %1").arg(o.exitCode);
    }
    return run;
}

} // namespace wqivtest
