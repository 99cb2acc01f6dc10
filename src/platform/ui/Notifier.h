#pragma once

#include <QString>

namespace ui {

// A desktop notification: freedesktop notifications over D-Bus, a tray message when no
// notification service runs, else a line on stderr.
void notify(const QString &name, const QString &title, const QString &text);

} // namespace ui
