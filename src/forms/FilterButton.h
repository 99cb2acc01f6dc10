#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace data {
class DatasetModel;
}

// What every "Filter" button of a list does: refuses with "Apasati butonul \"Cauta\"" while
// the grid's dataset is not open (unless requireOpen is false: lists that may be filtered
// closed), then points the filter dialog at this caller and shows it non-modally.
//
//   void TwLogCron::ButtonFilterClick()
//   {
//       showFilterDialog("Filtru - LogCron", ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
//   }
//
// Creates the dialog when the program has not created it yet.
void showFilterDialog(const QString &caption, QWidget *button, data::DatasetModel *gridLink, QLabel *label,
                      bool requireOpen = true);
