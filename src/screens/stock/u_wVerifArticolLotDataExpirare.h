#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}
namespace ui {
class Navigator;
}

// Receipt lines still in stock whose lot-tracked article has the same lot with more than one
// expiry date; lot and expiry date are corrected in place.
class TwVerifArticolLotDataExpirare : public QWidget
{
    Q_OBJECT
public:
    explicit TwVerifArticolLotDataExpirare(QWidget *parent = nullptr);

    data::Query *dsArtLotDataExp;

    QPushButton *Button1; // "Cauta"
    ui::Navigator *Navigator1;
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    void Button1Click();
    void ButtonFilterClick();
};

extern TwVerifArticolLotDataExpirare *wVerifArticolLotDataExpirare;
