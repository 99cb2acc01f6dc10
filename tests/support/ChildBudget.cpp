#include "ChildBudget.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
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
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return {.output = "fork failed"};
    if (pid == 0) {
        close(out[0]);
        if (!sanitized) {
            const rlim_t limit = mappedBytes() + rlim_t(budget.memoryMiB) * 1024 * 1024;
            const rlimit as{limit, limit};
            setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{rlim_t(budget.seconds), rlim_t(budget.seconds) + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        alarm(unsigned(budget.seconds) * 2);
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
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        o.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    o.finished = WIFEXITED(status) && o.exitCode == 0;
    return o;
}

} // namespace wqivtest
