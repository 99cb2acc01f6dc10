#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
namespace ui {
class Grid;
}
namespace data {
class DatasetModel;
}

// The per-article quantity differences between a supplier document made from a warehouse
// order and the client delivery note that warehouse order was made from.
class TwDifTransferMarfa : public QDialog
{
    Q_OBJECT
public:
    explicit TwDifTransferMarfa(QWidget *parent = nullptr);

    // the supplier document
    QDate paramDataDoc;
    QString paramTipDoc, paramNrDoc;
    // the warehouse order it was generated from
    QDate paramDataDocSursa;
    QString paramTipDocSursa, paramNrDocSursa;

    QLabel *Label1, *LabelDocSursa, *LabelDocDest;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dmQiv_stoc->dsDifTransferMarfa

    // handlers
    void FormShow();
};

extern TwDifTransferMarfa *wDifTransferMarfa;
