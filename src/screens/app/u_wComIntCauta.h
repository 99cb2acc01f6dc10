#pragma once

#include "platform/data/DatasetModel.h"

#include <QDialog>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// Internal-order picker over every internal order, retired ones too; "Select" leaves the code
// in dmCon->SelComInt.
class TwComIntCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwComIntCauta(QWidget *parent = nullptr);

    QPushButton *Button1; // "Cauta"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    ui::Grid *Grid1;
    QPushButton *Button2; // "Select"
    QPushButton *ButtonCancel;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dmQiv_cl->dsComInt

    // handlers
    void Button1Click();
    void Button2Click();
    void ButtonFilterClick();
};

extern TwComIntCauta *wComIntCauta;
