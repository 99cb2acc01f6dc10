#pragma once

#include <QByteArray>

// How DPD says no: a reply to a shipment or cancellation request that is a JSON object whose
// first member is "error" (DPD answers such refusals with status 200).
namespace dpd {

// True for a JSON object whose first member is named "error", whatever comes before the brace
// (white space, a byte-order mark). A reply that is not JSON at all is a refusal only when its
// characters 2 to 8 read "error" in double quotes, as a truncated error object would.
bool isRefusal(const QByteArray &reply);

} // namespace dpd
