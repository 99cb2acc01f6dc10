#pragma once

#include <QString>

namespace data {
class Dataset;
}

namespace ui {

// The question asked for a row still being edited or inserted in the window called caption.
QString pendingEditQuestion(const QString &caption);

// The title of the window that shows dataset (through a linked box or a grid); its object
// name when no window shows it.
QString windowShowing(const data::Dataset *dataset);

// Before the process ends: what is still typed in a box is written into its row, then for each
// row being edited or inserted the user is asked whether to post it (Yes) or cancel it (No).
// False when a post failed: its message was shown, the row is still in edit, and the caller
// must not end.
bool settlePendingEdits();

} // namespace ui
