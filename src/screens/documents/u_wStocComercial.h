#pragma once

#include "platform/data/DatasetModel.h"

#include <QWidget>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// The commercial stock of every article in every warehouse, with filter and export.
class TwStocComercial : public QWidget
{
    Q_OBJECT
public:
    explicit TwStocComercial(QWidget *parent = nullptr);

    QLabel *LabelTitlu;
    QPushButton *Button1;       // "Cauta"
    QPushButton *ButtonExport;  // "Export"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // dmQiv_cl->dsStocComercial

    void Button1Click();
    void ButtonFilterClick();
    void ButtonExportClick();
};

extern TwStocComercial *wStocComercial;
