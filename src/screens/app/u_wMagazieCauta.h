#pragma once

#include "forms/PickerDialog.h"

#include "platform/data/DatasetModel.h"

class QPushButton;
namespace ui {
class Grid;
}

// Warehouse picker over the active warehouses; "Select" leaves the code in dmCon->SelMagazie.
class TwMagazieCauta : public PickerDialog
{
    Q_OBJECT
public:
    explicit TwMagazieCauta(QWidget *parent = nullptr);

    ui::Grid *Grid1;
    QPushButton *Button1; // "Select"
    QPushButton *ButtonCancel;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dmQiv_cl->dsMagazie

    // handlers
    void FormShow() override;
    void Button1Click();
};

extern TwMagazieCauta *wMagazieCauta;
