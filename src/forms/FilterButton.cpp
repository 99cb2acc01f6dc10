#include "forms/FilterButton.h"

#include "forms/u_mFilterDs.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QLabel>
#include <QWindow>

void showFilterDialog(const QString &caption, QWidget *button, data::DatasetModel *gridLink, QLabel *label,
                      bool requireOpen)
{
    data::Dataset *ds = gridLink ? gridLink->dataset() : nullptr;
    if (requireOpen && (!ds || !ds->active()))
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\""));
    if (!mFilterDs)
        mFilterDs = new TmFilterDs;
    TmFilterDs *dlg = mFilterDs;
    // Still the active window (the button was pressed from code, or by keyboard without the
    // dialog losing focus): keep the previous caller's state before switching callers.
    if (dlg->isVisible() && dlg->isActiveWindow())
        dlg->FormDeactivate();
    dlg->setWindowTitle(caption);
    // The window belongs to its caller's: a caller shown modally (a pick list) would otherwise
    // keep it from any input, as a modal window blocks every window that is not its own.
    if (QWindow *owner = button ? button->window()->windowHandle() : nullptr) {
        dlg->winId();
        dlg->windowHandle()->setTransientParent(owner);
    }
    dlg->b = button;
    dlg->lk = gridLink;
    dlg->LabelFilter = label;
    ui::showNonModal(dlg);
    // The window system may activate the dialog later, or not at all (already active, focus
    // rules): the dialog must act on this caller at once.
    dlg->FormActivate();
}
