/*
 * Keeps one process-wide message handler in a function-local static; reportUserError calls it when
 * set and otherwise logs the message as a warning.
 */
#include "platform/data/ErrorReport.h"

#include <QDebug>

namespace data {

static std::function<void(const QString &)> &handlerSlot()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

void reportUserError(const QString &message)
{
    if (handlerSlot())
        handlerSlot()(message);
    else
        qWarning().noquote() << message;
}

// An empty function brings back logging.
void setUserErrorHandler(std::function<void(const QString &)> handler) { handlerSlot() = std::move(handler); }

} // namespace data
