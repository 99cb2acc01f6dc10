#pragma once

class QLineEdit;
class QWidget;
namespace ui {
class DateEdit;
}

namespace docfields {

// The date and number of a document about to be generated: "DateEdit1" and "EditNrDoc"; an
// empty number lets the database number it.
void newDateAndNumber(QWidget *parent, ui::DateEdit *&date, QLineEdit *&nr);

} // namespace docfields
