#pragma once

#include <QString>

namespace ui {

// Opens a web address or a file with the desktop's default handler (a path or an address
// without a scheme is accepted). Returns false when the desktop could not open it.
bool openUrlOrFile(const QString &target);

} // namespace ui
