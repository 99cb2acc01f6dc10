#include "Shell.h"

#include "Seams.h"

namespace ui {

bool openUrlOrFile(const QString &target) { return shellSeam().open(target); }

} // namespace ui
