#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QPushButton;
class QTableView;

// Delivery-mode picker, retired modes included (shown by their flag); the caller reads
// mod_livrare_marfa of the current row.
class TwModLivrareMarfaCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwModLivrareMarfaCauta(QWidget *parent = nullptr);

    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsModLivrMarfa;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsModLivrMarfa

    // handlers
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwModLivrareMarfaCauta *wModLivrareMarfaCauta;
