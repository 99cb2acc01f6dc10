/*
 * Forwards a desktop notification to whichever notifier seam is in force.
 */
#include "platform/ui/Notifier.h"

#include "platform/ui/Seams.h"

namespace ui {

void notify(const QString &name, const QString &title, const QString &text)
{
    notifierSeam().notify(name, title, text);
}

} // namespace ui
