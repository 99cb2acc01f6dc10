/*
 * Runs dialogs modally through dialogSeam() after resetting their result to mrNone, and gives a
 * confirm button's handler exception handling through runGuarded, so the dialog closes with the
 * given result only when the handler did not fail.
 */
#include "platform/ui/Modal.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Seams.h"

#include <QDialog>

namespace ui {

int execModal(QDialog *dlg)
{
    dlg->setResult(mrNone);
    return dialogSeam().runModal(dlg);
}

void showModal(QDialog *dlg, const std::function<void(int)> &onClose)
{
    const int result = execModal(dlg);
    if (onClose)
        onClose(result);
}

bool acceptWith(QDialog *dlg, const std::function<void()> &handler, int modalResult)
{
    if (!runGuarded(handler))
        return false;
    dlg->done(modalResult);
    return true;
}

void closeWith(QDialog *dlg, int modalResult) { dlg->done(modalResult); }

void showNonModal(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
