#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// Commission-agent picker: active users marked as agents; the caller reads emitent of the
// current row.
class TwComisionarCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwComisionarCauta(QWidget *parent = nullptr);

    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsComisionar;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsComisionar

    // handlers
    void FormShow();
    void ButtonFilterClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwComisionarCauta *wComisionarCauta;
