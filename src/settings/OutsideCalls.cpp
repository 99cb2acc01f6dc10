/*
 * Sends every net transfer through ui::runBusy and lets message boxes show a net::NetError's
 * detail; other exceptions give none.
 */
#include "settings/OutsideCalls.h"

#include "platform/net/NetError.h"
#include "platform/net/TransferRunner.h"
#include "platform/ui/BusyCall.h"
#include "platform/ui/Messages.h"

void installOutsideCallSupport()
{
    net::setTransferRunner(&ui::runBusy);
    ui::setErrorDetailsReader([](const std::exception &e) {
        const auto *n = dynamic_cast<const net::NetError *>(&e);
        return n ? n->detail() : QString();
    });
}
