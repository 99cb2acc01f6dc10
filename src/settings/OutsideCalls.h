#pragma once

// Joins the transports to the windows: every transfer runs through ui::runBusy (wait cursor,
// notice naming the service, no input meanwhile), and the technical text of a transport failure
// is what a message box shows behind "Detalii". Installed once at start, before any window.
void installOutsideCallSupport();
