/*
 * Routes opening an address or file through the installed shell seam, so tests can record it.
 */
#include "platform/ui/Shell.h"

#include "platform/ui/Seams.h"

namespace ui {

bool openUrlOrFile(const QString &target) { return shellSeam().open(target); }

} // namespace ui
