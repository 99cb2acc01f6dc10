#include "PickerDialog.h"

#include "ui/Messages.h"

#include <QShowEvent>

void PickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // a window restored from minimised is not a new showing
    if (!event->spontaneous())
        ui::runGuarded([this] { FormShow(); });
}
