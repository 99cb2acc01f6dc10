#pragma once

#include <QString>

#include <functional>

namespace wqivtest {

// What a call run within a budget gave: its text when it finished, else why it was stopped.
struct BudgetRun
{
    bool finished = false;
    QString result;     // the call's text; when stopped, e.g. "stopped: CPU time limit (SIGXCPU)"
    long maxRssKb = 0;  // the child's peak resident size
    long cpuMs = 0;     // its CPU time, user and system
};

// Runs `call` in a forked child that may add at most `memoryMiB` to its address space and use
// `cpuSeconds` of CPU (RLIMIT_AS, RLIMIT_CPU; a minute of wall-clock time at most), for a fault
// that was time or memory: past the budget the child is stopped, and the test sees it. The
// address-space limit is left out under AddressSanitizer, whose shadow memory it would count,
// and the CPU time is four times as long there.
BudgetRun runWithinBudget(const std::function<QString()> &call, long memoryMiB, int cpuSeconds);

} // namespace wqivtest
