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

#include <functional>
#include <string>

namespace wqivtest {

struct ChildBudget
{
    int memoryMiB = 256; // address space beyond what the child maps at the start
    int seconds = 20;    // CPU time (RLIMIT_CPU) and, doubled, wall-clock time (alarm)
};

struct ChildOutcome
{
    bool finished = false; // the body returned and the child exited normally
    int signal = 0;        // the signal that ended the child (SIGKILL, SIGXCPU, SIGALRM, SIGABRT, ...)
    int exitCode = -1;
    std::string output;    // what the body returned
    std::string describe() const;
};

ChildOutcome runInBudget(const ChildBudget &budget, const std::function<std::string()> &body);

} // namespace wqivtest
