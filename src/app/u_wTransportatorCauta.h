#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QPushButton;
class QTableView;

// Transport picker, retired transports included (shown by their flag); the caller reads
// transport of the current row.
class TwTransportatorCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwTransportatorCauta(QWidget *parent = nullptr);

    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsDiscountAlteTransp;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsDiscountAlteTransp

    // handlers
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwTransportatorCauta *wTransportatorCauta;
