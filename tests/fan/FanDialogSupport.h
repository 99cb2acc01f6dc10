#pragma once

namespace fantest {

// The rows the shipment dialog's tests use (partners, warehouse, accounts, services, banks, payers,
// remarks, FAN Courier localities); called once by the binary's environment.
void createDialogReference();

} // namespace fantest
