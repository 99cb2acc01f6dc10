#include "forms/PickerDialog.h"

#include "platform/ui/FormShow.h"

PickerDialog::PickerDialog(QWidget *parent) : QDialog(parent)
{
    // FormShow is virtual: the filter calls the picker's own one when the picker is shown
    ui::onFormShow(this, [this] { FormShow(); });
}
