#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// Every delivery note that still awaits its invoice, for all partners.
class TwAvizeNefacturate : public QWidget
{
    Q_OBJECT
public:
    explicit TwAvizeNefacturate(QWidget *parent = nullptr);

    QLabel *LabelTitlu;
    QPushButton *ButtonRefresh;      // "Refresh"
    QPushButton *ButtonFilter;       // "Filter"
    QLabel *LabelFilterF;            // "No filtering..."
    QPushButton *ButtonGenereazaFact; // "Genereaza factura"
    ui::Grid *Grid1;
    data::Query *dsAvizeNefact;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    // handlers
    void FormShow();
    void ButtonRefreshClick();
    void ButtonFilterClick();
    void ButtonGenereazaFactClick();
};

extern TwAvizeNefacturate *wAvizeNefacturate;
