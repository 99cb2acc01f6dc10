#pragma once

#include <functional>

class QWidget;

namespace ui {

// Gives a form its show handler: handler runs (guarded: an error is shown, not thrown) each time
// the program shows the form, never when the window system shows it again (restored from
// minimised, back from another workspace). A show handler re-reads and rebuilds what the form
// shows, so running it on a restore would throw away what the user has typed.
void onFormShow(QWidget *form, std::function<void()> handler);

} // namespace ui
