/*
 * Makes a generated document's date editor and number box under fixed object names; the number box
 * stays unlinked, and its prompt says an empty number is generated.
 */
#include "forms/DocNumberFields.h"

#include "platform/ui/DateEdit.h"

#include <QLineEdit>

namespace docfields {

void newDateAndNumber(QWidget *parent, ui::DateEdit *&date, QLineEdit *&nr)
{
    date = new ui::DateEdit(parent);
    date->setObjectName(QStringLiteral("DateEdit1"));
    nr = new QLineEdit(parent);
    nr->setObjectName(QStringLiteral("EditNrDoc"));
    nr->setPlaceholderText(QStringLiteral("null => se genereaza automat"));
}

} // namespace docfields
