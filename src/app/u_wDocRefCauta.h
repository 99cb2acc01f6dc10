#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// Open client orders of one partner (pPartener), to reference from an invoice; the caller
// reads data_doc, tip_doc and nr_doc of the current row.
class TwDocRefCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwDocRefCauta(QWidget *parent = nullptr);

    QString pPartener; // the partner whose open orders are listed

    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsComenzi;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsComenzi

    // handlers
    void FormShow();
    void ButtonFilterClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwDocRefCauta *wDocRefCauta;
