#pragma once

#include <QString>

#include <functional>

namespace data {

// Where links and grid models send the message of a failed write: they run inside signal
// handlers and have no caller to throw to. The user interface installs a message box here;
// until then the message goes to the log.
void reportUserError(const QString &message);
void setUserErrorHandler(std::function<void(const QString &)> handler);

} // namespace data
