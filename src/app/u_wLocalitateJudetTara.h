#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// Locality picker: localities with their county and the active county code; the caller reads
// localitate, judet and cod_judet of the current row.
class TwLocalitateJudetTara : public QDialog
{
    Q_OBJECT
public:
    explicit TwLocalitateJudetTara(QWidget *parent = nullptr);

    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsLocalitateJudetTara;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsLocalitateJudetTara

    // handlers
    void FormShow();
    void ButtonFilterClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwLocalitateJudetTara *wLocalitateJudetTara;
