#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace ui {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Shows dlg modally; onClose runs with the modal result before showModal returns, so code
// written after the call runs after the callback.
void showModal(QDialog *dlg, const std::function<void(int modalResult)> &onClose = {});
// Shows dlg modally and returns its modal result.
int execModal(QDialog *dlg);

// A confirm button's click: runs handler guarded; only when it finished without error does
// the dialog close with modalResult. A failing handler shows its message and the dialog
// stays open with its result unchanged. Returns whether the dialog was closed.
bool acceptWith(QDialog *dlg, const std::function<void()> &handler, int modalResult = mrOk);
// Closes dlg with modalResult at once (a Cancel button).
void closeWith(QDialog *dlg, int modalResult);

// Shows a window non-modally in front of the others (shown again when already open).
void showNonModal(QWidget *window);

} // namespace ui
