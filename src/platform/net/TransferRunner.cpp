/*
 * Keeps one process-wide runner and hands each transfer to it, or runs the transfer inline when
 * none is installed.
 */
#include "platform/net/TransferRunner.h"

#include <utility>

namespace net {

namespace {
TransferRunner &installed()
{
    static TransferRunner runner;
    return runner;
}
} // namespace

void setTransferRunner(TransferRunner runner) { installed() = std::move(runner); }

void runTransfer(const QString &service, const std::function<void()> &transfer)
{
    const TransferRunner &runner = installed();
    // An empty std::function tests false.
    if (runner)
        runner(service, transfer);
    else
        transfer();
}

} // namespace net
