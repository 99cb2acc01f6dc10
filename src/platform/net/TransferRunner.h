#pragma once

// Every transfer of this folder (HTTP, mail, FTP/SFTP) blocks its caller until the peer has
// answered. A program with windows installs a runner that keeps them alive meanwhile (a wait
// cursor, the blocking part on another thread, a notice naming the service); without one, and
// on threads other than the one that installed it, transfers run inline.
//
//   net::setTransferRunner([](const QString &service, const std::function<void()> &transfer) {
//       ...run transfer() somewhere, wait for it, rethrow what it threw...
//   });

#include <QString>

#include <functional>

namespace net {

// Runs `transfer` to its end and rethrows what it threw; `service` names the peer ("DPD", may be
// empty). `transfer` touches only the transfer's own state, so it may run on any thread.
using TransferRunner = std::function<void(const QString &service, const std::function<void()> &transfer)>;

// Installs the runner (an empty one: transfers run inline). Installed once, at start, before any
// transfer; not meant to change while a transfer runs.
void setTransferRunner(TransferRunner runner);

// Runs `transfer` through the installed runner, or inline when there is none.
void runTransfer(const QString &service, const std::function<void()> &transfer);

} // namespace net
