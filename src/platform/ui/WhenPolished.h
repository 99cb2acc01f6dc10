#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs action once, when widget is first polished: at the latest just before it is first shown,
// or when it is first measured. What only shows (a style sheet, a size measured from the
// contents) can wait for that: a window the user may never open need not pay for it when it is
// made. Actions registered for one widget run in the order they were registered.
void whenPolished(QWidget *widget, std::function<void()> action);

// Gives window `width` and the height its contents ask for when it is first polished (measuring
// the contents polishes every child widget).
void sizeWhenPolished(QWidget *window, int width);

} // namespace ui
