#include "PickerDialog.h"

#include "ui/Messages.h"

void PickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}
