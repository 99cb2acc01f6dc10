#pragma once

#include "platform/data/DatasetModel.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// How a document's lines were consumed, lot by lot, with a preview of the delivery order the
// warehouse system would receive.
class TwVeziScadereStoc : public QWidget
{
    Q_OBJECT
public:
    explicit TwVeziScadereStoc(QWidget *parent = nullptr);

    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    QString pWmsServiciu; // warehouse system of the document's source warehouse

    QLabel *LabelTitlu;
    QPushButton *ButtonVeziJsonCrosspoint; // "Vezi Json Crosspoint"
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // dmQiv_cl->dsViewStocScadereAvzFactDet

    void FormShow();
    void ButtonVeziJsonCrosspointClick();
};

extern TwVeziScadereStoc *wVeziScadereStoc;
