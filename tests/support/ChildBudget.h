#pragma once

// Runs a piece of a test in a child process under a memory and time budget, for inputs that
// once cost memory or time without end: the child either finishes with what it reports, or
// the budget ends it and the parent sees how.
//
//   const wqivtest::ChildOutcome o = wqivtest::runInBudget({.memoryMiB = 256, .seconds = 20}, [&] {
//       try { SoapClient::call(...); return std::string("no error"); }
//       catch (const NetError &e) { return e.message().toStdString(); }
//   });
//   EXPECT_TRUE(o.finished) << o.describe();
//   EXPECT_EQ(o.output, "...");
//
// The child is a fork of the test process: it may use what the test set up (a server running on
// another thread of the parent is reached over loopback). Its memory bound is what it already
// maps plus `memoryMiB` (RLIMIT_AS); a sanitizer build, which maps far more than it uses, gets the
// time bounds only.

#include <QString>

#include <functional>
#include <string>

namespace wqivtest {

struct ChildBudget
{
    int memoryMiB = 256; // address space beyond what the child maps at the start
    int seconds = 20;    // CPU time (RLIMIT_CPU) and, doubled, wall-clock time (alarm)
    int wallSeconds = 0; // wall-clock time instead, when set
};

struct ChildOutcome
{
    bool finished = false; // the body returned and the child exited normally
    int signal = 0;        // the signal that ended the child (SIGKILL, SIGXCPU, SIGALRM, SIGABRT, ...)
    int exitCode = -1;
    std::string output;    // what the body returned
    long maxRssKb = 0;     // the child's peak resident size
    long cpuMs = 0;        // its CPU time, user and system
    std::string describe() const;
};

ChildOutcome runInBudget(const ChildBudget &budget, const std::function<std::string()> &body);

// The same for a call giving text, as the readers' tests put it: the call's text when it
// finished, else why it was stopped ("stopped: ..."; an escaping exception, std::bad_alloc
// included, is a stop). The CPU time is four times as long under AddressSanitizer; the wall
// clock allows a minute.
struct BudgetRun
{
    bool finished = false;
    QString result;
    long maxRssKb = 0;
    long cpuMs = 0;
};
BudgetRun runWithinBudget(const std::function<QString()> &call, long memoryMiB, int cpuSeconds);

} // namespace wqivtest
