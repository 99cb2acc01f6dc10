#pragma once

#include "data/DatasetModel.h"

#include <QDialog>

class QPushButton;
class QTableView;

// Warehouse picker over the active warehouses; "Select" leaves the code in dmCon->SelMagazie.
class TwMagazieCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwMagazieCauta(QWidget *parent = nullptr);

    QTableView *Grid1;
    QPushButton *Button1; // "Select"
    QPushButton *ButtonCancel;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dmQiv_cl->dsMagazie

    // handlers
    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwMagazieCauta *wMagazieCauta;
