#pragma once

// Keeps the windows alive while the UI thread waits on a blocking call to an outside system.
//
//   net::setTransferRunner(&ui::runBusy);   // at start: every transfer shows it is busy
//
// For the call's whole duration the cursor is the wait cursor and no window takes input (a press,
// a key, an input method's text or a drop meant for a window is dropped, not queued, so nothing
// is pressed twice); windows still repaint, and timers and notifications are delivered. A request
// to quit the application waits until the call is over and the box of its outcome is closed. A call still running after
// busyNoticeDelayMs shows an application-modal notice naming the service. The call runs on a
// worker thread, so it must touch no widget; what it throws is rethrown here.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace ui {

inline constexpr int busyNoticeDelayMs = 500;
// The notice's object name (a QDialog).
inline constexpr const char *busyNoticeName = "busyNotice";

// "Se asteapta raspunsul de la <service>..." (of the server, without a service).
QString busyNoticeText(const QString &service);

// Runs `call` as described above. Inline (no cursor, no thread) when there is no QApplication,
// off the UI thread, or inside another busy call (a timer's handler calling out meanwhile).
void runBusy(const QString &service, const std::function<void()> &call);

// A long call's progress, reported from its worker thread: `done` of `total` steps.
using Progress = std::function<void(qint64 done, qint64 total)>;

// As runBusy, for long work of the program's own (a large file read, thousands of rows
// recorded): the notice says `notice`, and its bar shows the progress the call reports (it
// moves on its own until the first report). Inline, where runBusy runs inline, with a reporter
// that shows nothing.
void runBusyWork(const QString &notice, const std::function<void(const Progress &)> &call);

// The stop button's object name (a QPushButton on the notice, "Opreste").
inline constexpr const char *busyStopName = "busyStop";

// As runBusyWork, for work the user may stop: the notice has a button "Opreste", which (as
// Escape on the notice) calls `stop` on the UI thread, once; the call then ends at a point of
// its own choosing and says how far it went. The notice is the one window that takes input
// meanwhile. Inline, as runBusyWork, where nothing can be pressed.
void runBusyWork(const QString &notice, const std::function<void(const Progress &)> &call,
                 const std::function<void()> &stop);

} // namespace ui
